#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

/// One point of a contact, seen from the collider that receives the callback.
struct ContactPoint2D {
  Vector2 point;
  /// Unit normal pointing from the other collider towards the receiving one.
  Vector2 normal;
  /// Negative when the shapes overlap.
  float separation = 0;
  /// The receiving collider and the one it touched.
  Collider2D* otherCollider = nullptr;
  Collider2D* collider = nullptr;
};

/// What OnCollisionEnter2D receives. As in Unity, `collider` is the *other* collider and
/// `otherCollider` is the receiver's own.
struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;       // the other collider's body, null when static
  Rigidbody2D* otherRigidbody = nullptr;  // the receiver's body
  GameObject* gameObject = nullptr;       // the other collider's object
  Transform* transform = nullptr;
  /// Velocity of the receiver relative to the other body just before the step resolved the
  /// contact: the speed of the impact.
  Vector2 relativeVelocity;
  std::vector<ContactPoint2D> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint2D& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace engine
