/*
 * Draws integers, floats, points and bytes from one seeded 64-bit engine, so a seed repeats its
 * results only while the calls keep their kind and order. The Rng functions forward to the current
 * game's generator.
 */
#include "engine/platform/random.hpp"

#include "engine/core/app.hpp"

namespace engine {

int Random::Range(int min, int maxExclusive) {
  // An empty or reversed range gives min without advancing the engine, so later draws are not
  // shifted.
  if (maxExclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(engine_);
}

float Random::Range(float min, float maxInclusive) {
  if (maxInclusive <= min) return min;
  // 24 random bits map onto [0, 1] with both ends reachable.
  uint64_t bits = engine_() >> 40;
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return min + (maxInclusive - min) * t;
}

Vector3 Random::insideUnitSphere() {
  // Points outside the sphere are drawn again, which keeps the density even; the number of engine
  // draws per call therefore varies.
  for (;;) {
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

void Random::Bytes(uint8_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(engine_() >> 56);
}

namespace Rng {
int Range(int min, int maxExclusive) { return App::Get().random().Range(min, maxExclusive); }
float Range(float min, float maxInclusive) { return App::Get().random().Range(min, maxInclusive); }
float value() { return App::Get().random().value(); }
Vector3 insideUnitSphere() { return App::Get().random().insideUnitSphere(); }
}  // namespace Rng

}  // namespace engine
