#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/routine.hpp"

namespace engine {

enum class TaskStatus { Running, Completed, Failed, Cancelled };

/// Thrown inside a coroutine that awaits a task which failed or was cancelled.
class TaskError : public std::runtime_error {
 public:
  TaskError(std::string message, bool cancelled)
      : std::runtime_error(std::move(message)), cancelled_(cancelled) {}
  bool cancelled() const { return cancelled_; }

 private:
  bool cancelled_;
};

namespace detail {
/// Posts work to the main thread of the game that is running on the calling thread.
/// Safe to call from any thread once captured with CaptureMainThread().
using MainThreadPost = std::function<void(std::function<void()>)>;
MainThreadPost CaptureMainThread();
/// Runs `work` on the worker pool of the current game.
void RunOnWorkerPool(std::function<void()> work);

template <class T>
struct TaskState {
  TaskStatus status = TaskStatus::Running;
  std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value{};
  std::string error;
  std::vector<std::function<void()>> continuations;

  bool done() const { return status != TaskStatus::Running; }
  void Settle(TaskStatus s) {
    if (done()) return;
    status = s;
    auto pending = std::move(continuations);
    continuations.clear();
    for (auto& c : pending) c();
  }
};
}  // namespace detail

template <class T>
class TaskCompletionSource;

/// The result of asynchronous work: running, completed, failed (with its error) or cancelled.
/// All state changes and continuations happen on the main thread. A function returning Task<T>
/// may be a coroutine that co_awaits other tasks; awaiting a failed task throws TaskError in the
/// awaiting coroutine, and an uncaught error fails the task.
template <class T = void>
class Task {
 public:
  using State = detail::TaskState<T>;

  Task() : state_(std::make_shared<State>()) {}
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  TaskStatus status() const { return state_->status; }
  bool IsDone() const { return state_->done(); }
  bool IsCompleted() const { return state_->status == TaskStatus::Completed; }
  bool IsFailed() const { return state_->status == TaskStatus::Failed; }
  bool IsCancelled() const { return state_->status == TaskStatus::Cancelled; }
  const std::string& Error() const { return state_->error; }

  template <class U = T>
  requires(!std::is_void_v<U>) const U& Result() const {
    if (!IsCompleted()) throw TaskError("task has no result: " + Describe(), IsCancelled());
    return *state_->value;
  }

  /// Cancels a running task; its awaiters see a cancelled task.
  void Cancel() { state_->Settle(TaskStatus::Cancelled); }

  /// Calls `fn` on the main thread when the task settles (at once when it already has).
  void OnDone(std::function<void()> fn) const {
    if (IsDone())
      fn();
    else
      state_->continuations.push_back(std::move(fn));
  }

  static Task FromResult(std::conditional_t<std::is_void_v<T>, std::monostate, T> v = {}) {
    Task t;
    if constexpr (!std::is_void_v<T>) t.state_->value = std::move(v);
    t.state_->Settle(TaskStatus::Completed);
    return t;
  }
  static Task FromError(std::string error) {
    Task t;
    t.state_->error = std::move(error);
    t.state_->Settle(TaskStatus::Failed);
    return t;
  }

  /// Runs `work` on the worker pool; the task settles on the main thread afterwards.
  /// An exception thrown by `work` fails the task with its message.
  template <class Fn>
  static Task Run(Fn work);

  // --- awaiting ---
  /// Awaiting a task: a routine waits for it frame by frame; a task coroutine resumes from its
  /// completion. A failed or cancelled task throws TaskError in the awaiting coroutine.
  struct Awaiter {
    std::shared_ptr<State> owned;  // set when the task was a temporary
    State* state;

    bool await_ready() const noexcept { return state->done(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
      // g++ 12 destroys the temporaries of a suspended co_await twice when the frame is
      // destroyed, so the routine's state holds the task and the awaiter only points at it.
      if (RoutineState* rs = h.promise().state; rs && owned) rs->awaitedTask = std::move(owned);
      State* raw = state;
      detail::WaitAwaiter w{
          RoutineWait{RoutineWait::Kind::Condition, 0, [raw] { return raw->done(); }, 0}};
      w.await_suspend(h);
    }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      state->continuations.push_back([h] { h.resume(); });
    }
    decltype(auto) await_resume() const {
      if (state->status == TaskStatus::Failed) throw TaskError(state->error, false);
      if (state->status == TaskStatus::Cancelled) throw TaskError("task was cancelled", true);
      if constexpr (!std::is_void_v<T>) return T(*state->value);
    }
  };
  Awaiter operator co_await() const& { return Awaiter{nullptr, state_.get()}; }
  Awaiter operator co_await() && {
    State* raw = state_.get();
    return Awaiter{std::move(state_), raw};
  }

  // --- coroutine support ---
  struct promise_base {
    std::shared_ptr<State> state = std::make_shared<State>();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
      try {
        std::rethrow_exception(std::current_exception());
      } catch (const TaskError& e) {
        state->error = e.what();
        state->Settle(e.cancelled() ? TaskStatus::Cancelled : TaskStatus::Failed);
      } catch (const std::exception& e) {
        state->error = e.what();
        state->Settle(TaskStatus::Failed);
      } catch (...) {
        state->error = "unknown error";
        state->Settle(TaskStatus::Failed);
      }
    }
  };
  struct promise_value : promise_base {
    Task get_return_object() { return Task(this->state); }
    template <class V>
    void return_value(V&& v) {
      this->state->value = std::forward<V>(v);
      this->state->Settle(TaskStatus::Completed);
    }
  };
  struct promise_void : promise_base {
    Task get_return_object() { return Task(this->state); }
    void return_void() { this->state->Settle(TaskStatus::Completed); }
  };
  using promise_type = std::conditional_t<std::is_void_v<T>, promise_void, promise_value>;

  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::string Describe() const {
    switch (status()) {
      case TaskStatus::Running: return "still running";
      case TaskStatus::Failed: return "failed: " + state_->error;
      case TaskStatus::Cancelled: return "cancelled";
      default: return "completed";
    }
  }
  std::shared_ptr<State> state_;
};

/// Settles a task by hand (from the main thread), e.g. from a callback-based service.
template <class T = void>
class TaskCompletionSource {
 public:
  Task<T> task() const { return task_; }
  template <class U = T>
  requires(!std::is_void_v<U>) void SetResult(U value) {
    if (task_.IsDone()) return;
    task_.state()->value = std::move(value);
    task_.state()->Settle(TaskStatus::Completed);
  }
  template <class U = T>
  requires(std::is_void_v<U>) void SetResult() { task_.state()->Settle(TaskStatus::Completed); }
  void SetError(std::string error) {
    if (task_.IsDone()) return;
    task_.state()->error = std::move(error);
    task_.state()->Settle(TaskStatus::Failed);
  }
  void SetCancelled() { task_.state()->Settle(TaskStatus::Cancelled); }

 private:
  Task<T> task_;
};

template <class T>
template <class Fn>
Task<T> Task<T>::Run(Fn work) {
  Task t;
  auto state = t.state_;
  auto post = detail::CaptureMainThread();
  detail::RunOnWorkerPool([state, post, work = std::move(work)]() mutable {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> result;
    std::string error;
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        result.emplace();
      } else {
        result.emplace(work());
      }
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    post([state, result = std::move(result), error = std::move(error)]() mutable {
      if (state->done()) return;  // cancelled meanwhile
      if (!result) {
        state->error = std::move(error);
        state->Settle(TaskStatus::Failed);
        return;
      }
      if constexpr (!std::is_void_v<T>) state->value = std::move(*result);
      state->Settle(TaskStatus::Completed);
    });
  });
  return t;
}

}  // namespace engine
