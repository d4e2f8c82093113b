/*
 * Forwards each call to the physics world that is active at that moment; without one, queries come
 * back empty. The single-result forms take the front of the world's full list, so they cost as
 * much as a full query and depend on its order: oldest collider first for overlaps, nearest hit
 * first for rays.
 */
#include "engine/physics/physics2d.hpp"

#include "engine/physics/physics_world.hpp"

namespace engine::Physics2D {

Collider2D* OverlapCircle(Vector2 point, float radius, LayerMask layerMask,
                          QueryTriggers triggers) {
  auto all = OverlapCircleAll(point, radius, layerMask, triggers);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, LayerMask layerMask,
                                          QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::Active();
  return w ? w->OverlapCircleAll(point, radius, layerMask, triggers) : std::vector<Collider2D*>{};
}

Collider2D* OverlapPoint(Vector2 point, LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::Active();
  if (!w) return nullptr;
  auto all = w->OverlapPointAll(point, layerMask, triggers);
  return all.empty() ? nullptr : all.front();
}

RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask layerMask,
                     QueryTriggers triggers) {
  auto all = RaycastAll(origin, direction, distance, layerMask, triggers);
  // A default hit has a null collider, so it tests false.
  return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                     LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = PhysicsWorld::Active();
  return w ? w->RaycastAll(origin, direction, distance, layerMask, triggers)
           : std::vector<RaycastHit2D>{};
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // With no active world the call is dropped, not kept for a world that becomes active later.
  if (PhysicsWorld* w = PhysicsWorld::Active()) w->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsWorld* w = PhysicsWorld::Active();
  // Without a world this is false, the same answer as for a pair that collides.
  return w && w->GetIgnoreLayerCollision(layerA, layerB);
}

}  // namespace engine::Physics2D
