/*
 * Settles the waits of the game's coroutines from one poll per frame. Delay and WaitUntil turn a
 * request into a poll and cancel pair in waits_, EarlyUpdate polls those pairs and then runs the
 * tickers, and Shutdown cancels both the waits and the entries recorded through Hold. Once
 * shuttingDown_ is set, new waits come back already cancelled.
 */
#include "online/task_hub.hpp"

namespace golf {
double TaskHub::Now() const {
  return clock_ ? clock_() : engine::App::Get().realtimeSinceStartup();
}

TaskHub::BusyToken TaskHub::Busy() {
  // A shared_ptr to null still runs its deleter when the last copy goes, which takes the count
  // down again. The deleter holds the count weakly, so a token may outlive the hub.
  ++*busy_;
  std::weak_ptr<int> count = busy_;
  return std::shared_ptr<void>(nullptr, [count](void*) {
    if (auto c = count.lock()) --*c;
  });
}

uint64_t TaskHub::Hold(std::function<void()> cancel) {
  const uint64_t id = nextId_++;
  held_.emplace(id, std::move(cancel));
  return id;
}

engine::Task<void> TaskHub::Delay(double seconds, CancellationToken token) {
  auto source = std::make_shared<engine::TaskCompletionSource<void>>();
  engine::Task<void> task = source->task();
  if (shuttingDown_) {
    source->SetCancelled();
    return task;
  }
  const double until = Now() + seconds;
  waits_.push_back({[this, source, until, token] {
                      if (source->task().IsDone()) return true;
                      if (token.cancelled()) {
                        source->SetCancelled();
                        return true;
                      }
                      // The small tolerance keeps rounding in the sum above from costing one more
                      // frame.
                      if (Now() < until - 1e-9) return false;
                      source->SetResult();
                      return true;
                    },
                    [source] { source->SetCancelled(); }});
  return task;
}

engine::Task<void> TaskHub::WaitUntil(std::function<bool()> predicate, CancellationToken token) {
  auto source = std::make_shared<engine::TaskCompletionSource<void>>();
  engine::Task<void> task = source->task();
  auto test = [source, predicate = std::move(predicate), token] {
    if (source->task().IsDone()) return true;
    if (token.cancelled()) {
      source->SetCancelled();
      return true;
    }
    if (!predicate()) return false;
    source->SetResult();
    return true;
  };
  if (shuttingDown_) {
    source->SetCancelled();
    return task;
  }
  // Tested at once: a condition that already holds completes without waiting for a frame.
  if (test()) return task;
  waits_.push_back({std::move(test), [source] { source->SetCancelled(); }});
  return task;
}

void TaskHub::EveryFrame(std::weak_ptr<void> owner, std::function<void()> tick) {
  tickers_.emplace_back(std::move(owner), std::move(tick));
}

void TaskHub::EarlyUpdate() {
  // Settling a task resumes its awaiters at once; they may add waits while this runs.
  std::vector<Wait> current = std::move(waits_);
  // Waits added by resumed awaiters collect here, apart from the batch being polled; they join the
  // end of the kept ones and are first polled next frame.
  waits_.clear();
  std::vector<Wait> kept;
  kept.reserve(current.size());
  for (Wait& w : current)
    if (!w.poll()) kept.push_back(std::move(w));
  for (Wait& w : waits_) kept.push_back(std::move(w));
  waits_ = std::move(kept);

  std::erase_if(tickers_, [](const auto& t) { return t.first.expired(); });
  // A tick may call EveryFrame and so grow tickers_, hence the copy; owners are checked again
  // because an earlier tick may have ended a later owner.
  auto tickers = tickers_;
  for (auto& [owner, tick] : tickers)
    if (!owner.expired()) tick();
}

void TaskHub::Shutdown() {
  shuttingDown_ = true;
  tickers_.clear();
  // Cancelling resumes awaiters, which may ask for more; those are cancelled on the spot.
  while (!waits_.empty() || !held_.empty()) {
    std::vector<Wait> waits = std::move(waits_);
    waits_.clear();
    auto held = std::move(held_);
    held_.clear();
    for (Wait& w : waits) w.cancel();
    for (auto& [id, cancel] : held) cancel();
  }
}

}  // namespace golf
