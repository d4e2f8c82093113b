#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Component;

/// What a suspended routine waits for before its next step.
struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, FixedStep, ScaledTime, RealTime, Condition };
  Kind kind = Kind::None;
  double until = 0;                 // clock value for the time kinds
  std::function<bool()> condition;  // resume when it returns true
  long frame = 0;                   // frame in which the wait began
};

struct RoutineState;

/// A resumable routine: a C++20 coroutine stepped once per frame by the game loop.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;   // owned by the scheduler; shared with every awaited routine
    std::coroutine_handle<> parent;  // routine that awaits this one
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a nested step of the awaiting routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting);
  void await_resume();

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
  Handle running_;  // the nested routine while it runs; owned by the routine state
};

/// Bookkeeping of one started routine: the innermost suspended frame and its wait.
struct RoutineState {
  std::coroutine_handle<> leaf;  // innermost frame to resume
  Routine::Handle root;
  // Nested routines being awaited, outermost first. The state owns them, not the awaiting
  // expression: g++ 12 destroys the temporaries of a suspended co_await expression twice
  // when its frame is destroyed, so nothing there may own anything.
  std::vector<Routine::Handle> nested;
  // Keeps a task awaited as a temporary alive while the routine waits on it (same reason).
  std::shared_ptr<void> awaitedTask;
  RoutineWait wait;
  std::string name;
  Component* owner = nullptr;
  bool finished = false;
  bool stopped = false;
  std::exception_ptr error;
  ~RoutineState();
};

/// Handle to a started routine; lets a caller stop it or ask whether it still runs.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool running() const {
    auto s = state_.lock();
    return s && !s->finished && !s->stopped;
  }
  std::shared_ptr<RoutineState> state() const { return state_.lock(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
/// Base for awaiters that park the routine on a wait condition.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const {
    return wait.kind == RoutineWait::Kind::Condition && wait.condition && wait.condition();
  }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
double ScaledClock();
double RealClock();
long FrameCount();
}  // namespace detail

/// Waits `seconds` of scaled game time (never ends while the time scale is 0).
detail::WaitAwaiter Seconds(double seconds);
/// Waits `seconds` of real time, whatever the time scale.
detail::WaitAwaiter RealSeconds(double seconds);
/// Resumes in the next frame's routine phase.
detail::WaitAwaiter NextFrame();
/// Resumes after this frame has been rendered.
detail::WaitAwaiter EndOfFrame();
/// Resumes after the next fixed physics step.
detail::WaitAwaiter FixedStep();
/// Goes on at once when `pred` is already true, else in the first routine phase where it is.
/// The predicate is moved into the routine's state, so its captures are owned once.
template <class Pred>
detail::WaitAwaiter Until(Pred&& pred) {
  return {RoutineWait{RoutineWait::Kind::Condition, 0,
                      std::function<bool()>(std::forward<Pred>(pred)), 0}};
}
/// Goes on at once when `pred` is already false, else in the first routine phase where it is.
template <class Pred>
detail::WaitAwaiter While(Pred&& pred) {
  return {RoutineWait{RoutineWait::Kind::Condition, 0,
                      [p = std::forward<Pred>(pred)]() mutable { return !p(); }, 0}};
}

template <class P>
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<P> awaiting) {
  auto& child = handle_.promise();
  child.parent = awaiting;
  child.state = awaiting.promise().state;
  child.state->leaf = handle_;
  child.state->nested.push_back(handle_);
  running_ = std::exchange(handle_, {});
  return running_;  // run the nested routine right away
}

inline void Routine::await_resume() {
  Handle done = std::exchange(running_, {});
  if (!done) done = handle_;  // finished without suspending (await_ready)
  if (!done) return;
  std::exception_ptr error = done.promise().error;
  if (done == handle_) {
    handle_ = {};
  } else if (RoutineState* state = done.promise().state) {
    if (!state->nested.empty() && state->nested.back() == done) state->nested.pop_back();
  }
  done.destroy();  // at its final suspend point
  if (error) std::rethrow_exception(error);
}

}  // namespace engine
