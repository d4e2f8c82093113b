#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"
#include "engine/core/task.hpp"
#include "engine/core/worker_pool.hpp"
#include "online/db/error.hpp"

namespace golf {

// Cancels waits that observe its token.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool cancelled() const { return flag_ && *flag_; }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
  std::shared_ptr<const bool> flag_;
};

class CancellationSource {
 public:
  CancellationToken token() const { return CancellationToken(flag_); }
  void Cancel() { *flag_ = true; }

 private:
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

// The online layer's tasks of the running game: blocking work sent to the worker pool, waits
// on the real-time clock and on conditions, tested once per frame on the main thread. It also
// ends them: when the game shuts down every task still held is cancelled, so that no coroutine
// is left waiting for a frame that will not come.
class TaskHub final : public engine::System {
 public:
  static TaskHub& Get() { return engine::App::Get().GetSystem<TaskHub>(); }

  // Runs `work` on the worker pool; the task settles on the main thread with its value, or
  // fails with the error's text ("<code>: <message>", see db::Error::Parse).
  template <class T>
  engine::Task<T> Offload(std::function<db::Result<T>()> work);

  // Completes after `seconds` on the hub's clock (wall-clock time since the game started:
  // pauses and a headless run's fast frames do not change it). A cancelled token cancels it at
  // the next frame.
  engine::Task<void> Delay(double seconds, CancellationToken token = {});
  // Tests `predicate` now and then once per frame; completes when it holds. A cancelled token
  // cancels the task at the next test.
  engine::Task<void> WaitUntil(std::function<bool()> predicate, CancellationToken token = {});
  // Calls `tick` once per frame for as long as `owner` lives.
  void EveryFrame(std::weak_ptr<void> owner, std::function<void()> tick);

  // Replaces the clock of Delay (seconds); tests give a fake one. Empty: the wall clock.
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  double Now() const;
  // Work sent to the worker pool that has not come back yet.
  size_t inFlight() const { return held_.size(); }

  // Marks an operation of the game (a save, the user's creation, the start-up) as under way
  // for as long as the token lives, so that a closing game can let it land (Pending).
  using BusyToken = std::shared_ptr<void>;
  BusyToken Busy();
  // Operations or worker jobs under way.
  bool Pending() const { return !held_.empty() || *busy_ > 0; }

  // Cancels everything still held; later requests are cancelled at once.
  void Shutdown();
  bool shuttingDown() const { return shuttingDown_; }

  void EarlyUpdate() override;

 private:
  struct Wait {
    std::function<bool()> poll;  // settles its task and returns true when done
    std::function<void()> cancel;
  };
  uint64_t Hold(std::function<void()> cancel);
  void Release(uint64_t id) { held_.erase(id); }

  bool shuttingDown_ = false;
  std::function<double()> clock_;
  std::vector<Wait> waits_;
  std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> tickers_;
  std::map<uint64_t, std::function<void()>> held_;
  uint64_t nextId_ = 1;
  std::shared_ptr<int> busy_ = std::make_shared<int>(0);
  // Worker results check it: a hub that is gone has nothing left to release.
  std::shared_ptr<TaskHub*> self_ = std::make_shared<TaskHub*>(this);
};

template <class T>
engine::Task<T> TaskHub::Offload(std::function<db::Result<T>()> work) {
  auto source = std::make_shared<engine::TaskCompletionSource<T>>();
  engine::Task<T> task = source->task();
  if (shuttingDown_) {
    source->SetCancelled();
    return task;
  }
  const uint64_t id = Hold([source] { source->SetCancelled(); });
  engine::App& app = engine::App::Get();
  auto post = app.MainThreadPoster();
  std::weak_ptr<TaskHub*> hub = self_;
  app.workers().Submit([work = std::move(work), post, source, id, hub]() mutable {
    std::optional<db::Result<T>> result;
    try {
      result.emplace(work());
    } catch (const db::DbException& e) {
      result.emplace(e.error());
    } catch (const std::exception& e) {
      result.emplace(db::Unavailable(e.what()));
    }
    post([result = std::move(*result), source, id, hub]() mutable {
      if (auto h = hub.lock()) (*h)->Release(id);
      if (result.ok())
        source->SetResult(std::move(result).value());
      else
        source->SetError(result.error().ToString());
    });
  });
  return task;
}

}  // namespace golf
