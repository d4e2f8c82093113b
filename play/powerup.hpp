#pragma once

#include <cstdint>

namespace golf {

// The two power-ups of a solo level: the aiming ghost and the stroke given back.
enum class Powerup : int32_t { Trajectory = 0, Rewinder = 1 };

// The name analytics and logs use ("Trajectory", "Rewinder").
constexpr const char* PowerupName(Powerup powerup) {
  return powerup == Powerup::Trajectory ? "Trajectory" : "Rewinder";
}

}  // namespace golf
