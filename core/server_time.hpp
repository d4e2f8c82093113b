#pragma once

#include <functional>

#include "core/packed_date.hpp"

namespace golf {

// The game's clock for everything time-limited (trophy pause, offers, rankings). Until the
// connectivity layer supplies the server's clock this reads the device's clock.
DateTime ServerTime();

using ServerClock = std::function<DateTime()>;

// Replaces the clock for the running game (one game per thread); an empty function puts
// the device's clock back.
void SetServerClock(ServerClock clock);

// One connectivity check, which also refreshes the server clock; the game manager runs it every
// 30 s. The online layer installs it for the running game; empty: no check.
void SetConnectivityCheck(std::function<void()> check);
const std::function<void()>& ConnectivityCheck();

// Installs a clock for a scope and puts the previous one back after it.
class ScopedServerClock {
 public:
  explicit ScopedServerClock(ServerClock clock);
  ~ScopedServerClock();
  ScopedServerClock(const ScopedServerClock&) = delete;
  ScopedServerClock& operator=(const ScopedServerClock&) = delete;

 private:
  ServerClock previous_;
};

}  // namespace golf
