#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

enum class ForceMode2D {
  Force,    // mass × acceleration, applied over the next step
  Impulse,  // an instant change of momentum
};

/// A body of the scene's physics world. Colliders on this object and on its children (down to
/// the next Rigidbody2D) are its shapes. Every value may be set before the body exists (while
/// a template builds the object); it is applied when the body is made.
///
/// After each physics step the body moves its transform; moving the transform (or calling
/// SetPosition / SetRotation) moves the body before the next step, for every body type.
class Rigidbody2D final : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);

  /// Linear drag, as Box2D linear damping: each fixed step v *= 1 / (1 + dt × drag).
  float drag() const { return linearDrag_; }
  void SetDrag(float drag);
  float linearDrag() const { return linearDrag_; }
  void SetLinearDrag(float drag) { SetDrag(drag); }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  /// Mass in kilograms (default 1), kept whatever the colliders' area.
  float mass() const { return mass_; }
  void SetMass(float mass);

  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  /// World position of the body (its transform's position).
  Vector2 position() const;
  void SetPosition(Vector2 p);
  /// Degrees, counter-clockwise.
  float rotation() const;
  void SetRotation(float degrees);
  /// Moves the body to `p` during the next step, pushing what lies between (kinematic
  /// movers); the velocity it had before is kept afterwards. A move longer than Box2D allows in
  /// one step (2 units) jumps instead.
  void MovePosition(Vector2 p);

  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  /// A body that is not simulated takes no part in physics (no contacts, no queries).
  bool simulated() const { return simulated_; }
  void SetSimulated(bool value);

  /// Continuous collision against dynamic bodies too, and sweeps through triggers so that a
  /// fast body never skips one between two steps. Balls use it.
  bool isBullet() const { return bullet_; }
  void SetBullet(bool value);
  bool bullet() const { return bullet_; }

  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool value);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  /// Colliders currently attached to this body.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // --- engine side ---
  b2Body* body() const;
  /// Makes the body now if it does not exist yet (colliders ask for it while attaching).
  b2Body* EnsureBody();
  void AttachCollider(Collider2D* c);
  void DetachCollider(Collider2D* c);
  /// Re-applies the chosen mass after the shapes changed.
  void ApplyMass();

 private:
  friend class PhysicsWorld;
  void DestroyBody();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float linearDrag_ = 0;
  float angularDrag_ = 0.05f;
  float mass_ = 1;
  bool simulated_ = true;
  bool bullet_ = false;
  bool freezeRotation_ = false;
  Vector2 pendingVelocity_;
  float pendingAngularVelocity_ = 0;
  b2Body* body_ = nullptr;
  std::weak_ptr<int> worldAlive_;
  PhysicsWorld* world_ = nullptr;
  std::vector<Collider2D*> colliders_;
};

}  // namespace engine
