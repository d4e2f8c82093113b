#pragma once

#include <cstdint>
#include <random>

#include "engine/core/math.hpp"

namespace engine {

/// Seedable random numbers for one game.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// Integer in [min, max); `min` when max <= min.
  int Range(int min, int maxExclusive);
  /// Float in [min, max].
  float Range(float min, float maxInclusive);
  /// Float in [0, 1].
  float value() { return Range(0.0f, 1.0f); }
  /// A point inside (or on) the unit sphere.
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  void Bytes(uint8_t* out, size_t count);
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

/// The current game's random numbers.
namespace Rng {
int Range(int min, int maxExclusive);
float Range(float min, float maxInclusive);
float value();
Vector3 insideUnitSphere();
}  // namespace Rng

}  // namespace engine
