/*
 * Holds two hooks per thread, a clock and a connectivity check. Time is read through the clock
 * hook when one is set and from the device otherwise.
 */
#include "core/server_time.hpp"

#include <utility>

namespace golf {
namespace {

ServerClock& CurrentClock() {
  thread_local ServerClock clock;
  return clock;
}

std::function<void()>& CurrentCheck() {
  thread_local std::function<void()> check;
  return check;
}

}  // namespace

void SetConnectivityCheck(std::function<void()> check) { CurrentCheck() = std::move(check); }
const std::function<void()>& ConnectivityCheck() { return CurrentCheck(); }

DateTime ServerTime() {
  const ServerClock& clock = CurrentClock();
  return clock ? clock() : Now();
}

void SetServerClock(ServerClock clock) { CurrentClock() = std::move(clock); }

// The old clock is saved before the new one replaces it. Nested scopes must end in reverse order,
// or a clock from an ended scope is put back.
ScopedServerClock::ScopedServerClock(ServerClock clock) : previous_(std::move(CurrentClock())) {
  CurrentClock() = std::move(clock);
}

ScopedServerClock::~ScopedServerClock() { CurrentClock() = std::move(previous_); }

}  // namespace golf
