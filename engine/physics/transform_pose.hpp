#pragma once

#include <array>
#include <cmath>

#include "engine/core/object.hpp"

namespace engine::physics_detail {

// The cosine and sine of ±0 are exactly 1 and ±0, and most transforms are not turned: the
// same values without the calls.
inline float Cos(float radians) { return radians == 0 ? 1.0f : std::cos(radians); }
inline float Sin(float radians) { return radians == 0 ? radians : std::sin(radians); }

struct WorldPose {
  Vector2 position;
  float rotation = 0;
};

// What t.position() (x and y) and t.rotation() say, worked out operation for operation as
// Transform works them out, in one walk up the chain and without the cosine and sine of a
// parent that is not turned.
inline WorldPose WorldPoseOf(const Transform& t) {
  std::array<const Transform*, 16> chain;
  size_t n = 0;
  for (const Transform* c = &t; c; c = c->parent()) {
    if (n == chain.size()) {
      const Vector3 p = t.position();  // an unusually deep hierarchy: the transform's own way
      return {{p.x, p.y}, t.rotation()};
    }
    chain[n++] = c;
  }
  WorldPose pose;
  pose.position = {t.localPosition().x, t.localPosition().y};
  for (size_t i = 1; i < n; ++i) {
    const Transform& parent = *chain[i];
    const float r = parent.localRotation() * kDeg2Rad;
    const float c = Cos(r), s = Sin(r);
    const Vector2 scale = parent.localScale();
    const Vector2 scaled{pose.position.x * scale.x, pose.position.y * scale.y};
    pose.position = {scaled.x * c - scaled.y * s + parent.localPosition().x,
                     scaled.x * s + scaled.y * c + parent.localPosition().y};
  }
  // rotation() adds a transform's own angle to its parent's: from the root down.
  float degrees = chain[n - 1]->localRotation();
  for (size_t i = n - 1; i > 0; --i) degrees = degrees + chain[i - 1]->localRotation();
  pose.rotation = degrees;
  return pose;
}

}  // namespace engine::physics_detail
