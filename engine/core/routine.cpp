/*
 * Implements how a routine suspends, hands control back and is cleaned up. A wait is recorded in
 * the shared RoutineState together with the frame to resume, and a finished nested routine passes
 * control to the one awaiting it.
 */
#include "engine/core/routine.hpp"

#include "engine/core/app.hpp"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    // An error stays in the nested promise, from where Routine::await_resume rethrows it into the
    // parent.
    if (p.state) p.state->leaf = p.parent;
    return p.parent;  // the awaiting routine goes on in the same step
  }
  if (p.state) {
    p.state->finished = true;
    p.state->error = p.error;
  }
  // An outermost routine has nobody to continue, so control returns to whoever resumed it.
  return std::noop_coroutine();
}

RoutineState::~RoutineState() {
  // Innermost first: each frame is destroyed before the frame that awaits it.
  for (auto it = nested.rbegin(); it != nested.rend(); ++it) it->destroy();
  if (root) root.destroy();
}

namespace detail {

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  auto& state = h.promise().state;
  // Stamped at suspension, not when the awaiter was built.
  wait.frame = FrameCount();
  if (state) {
    state->leaf = h;
    state->wait = std::move(wait);
  }
}

double ScaledClock() {
  App* app = App::Current();
  return app ? app->clock().time : 0.0;
}
double RealClock() {
  App* app = App::Current();
  return app ? app->clock().unscaledTime : 0.0;
}
long FrameCount() {
  App* app = App::Current();
  return app ? app->clock().frameCount : 0;
}

}  // namespace detail

using Kind = RoutineWait::Kind;

detail::WaitAwaiter Seconds(double seconds) {
  // Stores an absolute deadline: at clock 12.0, waiting 0.5 gives 12.5.
  return {RoutineWait{Kind::ScaledTime, detail::ScaledClock() + seconds, {}, 0}};
}
detail::WaitAwaiter RealSeconds(double seconds) {
  return {RoutineWait{Kind::RealTime, detail::RealClock() + seconds, {}, 0}};
}
detail::WaitAwaiter NextFrame() { return {RoutineWait{Kind::NextFrame, 0, {}, 0}}; }
detail::WaitAwaiter EndOfFrame() { return {RoutineWait{Kind::EndOfFrame, 0, {}, 0}}; }
detail::WaitAwaiter FixedStep() { return {RoutineWait{Kind::FixedStep, 0, {}, 0}}; }

}  // namespace engine
