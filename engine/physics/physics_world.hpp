#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/core/system.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/physics/physics2d.hpp"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

/// The Box2D world of one scene: zero gravity, stepped once per fixed step by PhysicsSystem.
/// Contacts found during a step are buffered and dispatched after it, so callbacks may create,
/// destroy, enable and disable anything.
class PhysicsWorld : public SceneService {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of the scene `object` lives in (made on first use).
  static PhysicsWorld& Of(const GameObject& object);
  /// The active scene's world, made on first use; null when no game runs on this thread.
  static PhysicsWorld* Active();

  /// One step: transforms that were moved push their bodies, Box2D steps, bullets sweep the
  /// triggers they crossed, bodies move their transforms, contacts are dispatched.
  void Step(float dt);

  // --- queries (Physics2D forwards here for the active scene) ---
  std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, LayerMask mask,
                                            QueryTriggers triggers) const;
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, LayerMask mask,
                                           QueryTriggers triggers) const;
  std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                       LayerMask mask, QueryTriggers triggers) const;

  // --- layer collision matrix ---
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  /// Layers that `layer` collides with.
  LayerMask CollisionMask(int layer) const;

  /// Impacts slower than this do not bounce (Box2D's restitution threshold, for new shapes).
  float velocityThreshold = 1.0f;
  int velocityIterations = 8;
  int positionIterations = 3;

  /// Counts for tests and benchmarks.
  int bodyCount() const;
  int shapeCount() const;
  long stepCount() const { return steps_; }

  // --- engine side (Rigidbody2D, Collider2D) ---
  b2World& box2d() { return *world_; }
  const std::shared_ptr<int>& alive() const { return alive_; }
  /// Registers a body whose pose follows `transform` (and moves it when dynamic/kinematic).
  void TrackBody(b2Body* body, Transform& transform, Rigidbody2D* rigidbody);
  void UntrackBody(b2Body* body);
  /// The static body at the world's origin that colliders on the shared body put their shapes
  /// on (made on first use, kept with the world). It follows no transform.
  b2Body* SharedStaticBody();
  /// Destroys a body; contacts it ends are reported after the next step.
  void DestroyBody(b2Body* body);
  void DestroyFixture(b2Fixture* fixture);
  /// Colliders with shapes in this world, watched for changes of scale or of their place on
  /// their body.
  void RegisterCollider(Collider2D* collider);
  void UnregisterCollider(Collider2D* collider);
  /// Re-applies the layer matrix to a collider's shapes; from then on a change of its object's
  /// layer is picked up before each step.
  void ApplyFilter(Collider2D& collider);
  /// The collider's shapes are gone: its layer is no longer watched.
  void ForgetLayer(Collider2D& collider);
  /// Starts or stops calling the collider's BeforeStep at the start of each step.
  void CallBeforeStep(Collider2D* collider, bool on);
  /// A body changed its type or bullet mode.
  void BodyKindChanged();
  uint64_t NextSerial() { return ++serial_; }
  /// Delivers contacts that ended outside a step (a collider going away) now, while both
  /// colliders still exist; no stays.
  void DispatchNow();
  /// Queues a MovePosition for the next step.
  void QueueMove(b2Body* body, Vector2 target);
  /// Reads the transform of a tracked body into the body now.
  void SyncBodyFromTransform(b2Body* body);

  struct Impl;

 private:
  void RebuildStaleColliders();
  void PushTransforms(float dt);
  void PullTransforms();
  void SweepBullets();
  void Dispatch(bool afterStep);
  void RefilterAll();
  void WatchLayer(Collider2D& collider);
  void WatchSensor(Collider2D& collider);
  void ForgetSensor(Collider2D& collider);
  bool LayersChanged() const;

  Scene& scene_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Impl> impl_;
  b2Body* sharedBody_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::array<uint16_t, kLayerCount> matrix_{};
  uint64_t serial_ = 0;
  long steps_ = 0;
  bool stepping_ = false;
  bool dispatching_ = false;
};

/// Steps the physics worlds of the persistent and the active scene once per fixed step.
class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  void FixedStep(float dt) override;
  /// Names of layers (LayerMask::NameToLayer) for this game.
  std::array<std::string, kLayerCount> layerNames;

 private:
  struct KnownWorld {
    const Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    std::weak_ptr<int> alive;
    uint64_t made = 0;  // worlds made when it was looked up
  };
  PhysicsWorld* WorldOf(Scene& scene, KnownWorld& known);
  KnownWorld persistent_;
  KnownWorld active_;
};

}  // namespace engine
