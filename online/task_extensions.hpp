#pragma once

#include <functional>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/task.hpp"
#include "engine/platform/log.hpp"
#include "online/db/error.hpp"
#include "online/task_hub.hpp"

namespace golf {

// How the game's routines wait for, time out and fire off asynchronous tasks.
struct TaskExtensions {
  // Lets `task` run unobserved. A failure is logged with the context's name; success and
  // cancellation say nothing. Never rethrows.
  template <class T>
  static void Forget(engine::Task<T> task, const engine::Component* context = nullptr);

  // A routine that waits, frame by frame, until `task` has ended in any way, then hands a
  // failure's error to `exceptionHandler` (when given).
  template <class T>
  static engine::Routine ToRoutine(engine::Task<T> task,
                                   std::function<void(const std::string&)> exceptionHandler);
  // The same, logging a failure with the context's name.
  template <class T>
  static engine::Routine ToRoutine(engine::Task<T> task, const engine::Component* debugLogContext);

  // Races `task` against `timeout` seconds of real time (the delay observes `token`). When the
  // delay ends first, also through the token, the result fails with kDeadlineExceeded;
  // otherwise it ends as `task` did. Neither side is cancelled: after a time-out `task` runs on
  // unobserved.
  template <class T>
  static engine::Task<T> WithTimeout(engine::Task<T> task, double timeout,
                                     CancellationToken token = {});

  // Tests `predicate` now and then once per frame; completes when it holds, and is cancelled
  // at the first test after `token` was cancelled.
  static engine::Task<void> WaitUntil(std::function<bool()> predicate,
                                      CancellationToken token = {}) {
    return TaskHub::Get().WaitUntil(std::move(predicate), token);
  }

  static std::string ContextName(const engine::Component* context) {
    return context != nullptr ? context->gameObject().name : std::string("task");
  }
};

template <class T>
void TaskExtensions::Forget(engine::Task<T> task, const engine::Component* context) {
  std::string name = ContextName(context);
  auto* state = task.state().get();
  task.OnDone([state, name] {
    if (state->status == engine::TaskStatus::Failed)
      engine::Log::Error("{}: {}", name, state->error);
  });
}

template <class T>
engine::Routine TaskExtensions::ToRoutine(engine::Task<T> task,
                                          std::function<void(const std::string&)> handler) {
  auto* state = task.state().get();  // the frame's copy of `task` keeps it alive
  auto ended = [state] { return state->done(); };
  co_await engine::Until(ended);
  if (task.IsFailed() && handler) handler(task.Error());
}

template <class T>
engine::Routine TaskExtensions::ToRoutine(engine::Task<T> task,
                                          const engine::Component* debugLogContext) {
  std::string name = ContextName(debugLogContext);
  auto* state = task.state().get();
  auto ended = [state] { return state->done(); };
  co_await engine::Until(ended);
  if (task.IsFailed()) engine::Log::Error("{}: {}", name, task.Error());
}

template <class T>
engine::Task<T> TaskExtensions::WithTimeout(engine::Task<T> task, double timeout,
                                            CancellationToken token) {
  auto source = std::make_shared<engine::TaskCompletionSource<T>>();
  engine::Task<void> delay = TaskHub::Get().Delay(timeout, token);
  delay.OnDone([source, timeout] {
    source->SetError(
        db::DeadlineExceeded(fmt::format("the task did not finish within {} s", timeout))
            .ToString());
  });
  auto* state = task.state().get();
  task.OnDone([source, state] {
    switch (state->status) {
      case engine::TaskStatus::Completed:
        if constexpr (std::is_void_v<T>)
          source->SetResult();
        else
          source->SetResult(*state->value);
        break;
      case engine::TaskStatus::Failed: source->SetError(state->error); break;
      default:
        if (!source->task().IsDone()) source->SetCancelled();
        break;
    }
  });
  return source->task();
}

}  // namespace golf
