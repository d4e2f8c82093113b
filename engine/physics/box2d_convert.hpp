#pragma once

// Conversions between the engine's math and Box2D's; only engine/physics and engine/tilemap
// include this (the game never sees Box2D).

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include "engine/core/math.hpp"

namespace engine {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

class Collider2D;
inline Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace engine
