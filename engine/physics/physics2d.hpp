#pragma once

#include <limits>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/layer_mask.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

/// Result of a ray cast; false when nothing was hit.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  Transform* transform = nullptr;
  Vector2 point;
  Vector2 normal;
  float distance = 0;
  /// Distance as a fraction of the cast length.
  float fraction = 0;
  explicit operator bool() const { return collider != nullptr; }
};

/// Whether a query sees triggers.
enum class QueryTriggers { Ignore, Collide };

/// Queries against the active scene's physics world. Layer masks select colliders by their
/// object's layer. Queries never see shapes of disabled colliders or unsimulated bodies.
namespace Physics2D {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The collider (the oldest, when several) whose shape overlaps the circle exactly, or null.
/// Triggers are left out unless asked for.
Collider2D* OverlapCircle(Vector2 point, float radius, LayerMask layerMask = LayerMask::All(),
                          QueryTriggers triggers = QueryTriggers::Ignore);
/// Every collider overlapping the circle, oldest first.
std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius,
                                          LayerMask layerMask = LayerMask::All(),
                                          QueryTriggers triggers = QueryTriggers::Ignore);
Collider2D* OverlapPoint(Vector2 point, LayerMask layerMask = LayerMask::All(),
                         QueryTriggers triggers = QueryTriggers::Ignore);

/// The closest hit along the ray from `origin` in `direction` (any length) up to `distance`.
/// A ray that starts inside a shape does not hit that shape. Triggers are left out unless asked.
RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                     LayerMask layerMask = LayerMask::All(),
                     QueryTriggers triggers = QueryTriggers::Ignore);
/// Every hit along the ray, nearest first.
std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                     LayerMask layerMask = LayerMask::All(),
                                     QueryTriggers triggers = QueryTriggers::Ignore);

/// The layer collision matrix of the active scene's world (all pairs collide by default).
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

}  // namespace Physics2D

}  // namespace engine
