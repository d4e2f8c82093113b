/*
 * Keeps a Box2D body in step with the settings of a component. Setters store their value in a
 * field first and pass it on only if body() returns a body, so EnsureBody can build one later from
 * the stored fields. Destruction, the other way round, takes the shapes off the body, destroys it,
 * then lets enabled colliders rebuild. Any change that makes Box2D recompute mass has to be
 * followed by ApplyMass, or the chosen mass is lost.
 */
#include "engine/physics/rigidbody2d.hpp"

#include <algorithm>

#include "engine/physics/box2d_convert.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {
b2BodyType ToBodyType(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}
}  // namespace

Rigidbody2D::Rigidbody2D() { wantsUpdate = false; }

Rigidbody2D::~Rigidbody2D() {
  if (body_ && !worldAlive_.expired()) DestroyBody();
}

// The world's token expires together with the world, which frees its bodies, so a stale body_ is
// never handed out. Callers must test for null.
b2Body* Rigidbody2D::body() const { return worldAlive_.expired() ? nullptr : body_; }

// Calling this again is harmless while the body lives. If its world is gone, a new body is made in
// the world the object belongs to now, starting from the last velocities that were set, not the
// last simulated ones.
b2Body* Rigidbody2D::EnsureBody() {
  if (body()) return body_;
  body_ = nullptr;
  world_ = &PhysicsWorld::Of(gameObject());
  worldAlive_ = world_->alive();
  b2BodyDef def;
  def.type = ToBodyType(bodyType_);
  Vector3 p = transform().position();
  def.position.Set(p.x, p.y);
  def.angle = transform().rotation() * kDeg2Rad;
  def.linearVelocity = engine::ToB2(pendingVelocity_);
  def.angularVelocity = pendingAngularVelocity_ * kDeg2Rad;
  def.linearDamping = linearDrag_;
  def.angularDamping = angularDrag_;
  def.bullet = bullet_;
  def.fixedRotation = freezeRotation_;
  def.enabled = simulated_ && gameObject().activeInHierarchy();
  body_ = world_->box2d().CreateBody(&def);
  world_->TrackBody(body_, transform(), this);
  ApplyMass();
  return body_;
}

void Rigidbody2D::Awake() {}

void Rigidbody2D::OnEnable() {
  EnsureBody();
  // OnDisable only switches the body off and keeps it, so EnsureBody may return an existing,
  // disabled one.
  if (body_ && simulated_) body_->SetEnabled(true);
  // Colliders below that joined another body (or made their own) before this one existed.
  for (Collider2D* c : gameObject().GetComponentsInChildren<Collider2D>())
    if (c->isActiveAndEnabled() && c->FindRigidbody() == this && c->attachedRigidbody() != this)
      c->Refresh();
}

void Rigidbody2D::OnDisable() {
  if (b2Body* b = body()) b->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() { DestroyBody(); }

void Rigidbody2D::DestroyBody() {
  b2Body* b = body();
  if (!b) {
    body_ = nullptr;
    return;
  }
  // The shapes go with the body; colliders that stay enabled rebuild on their own bodies.
  auto colliders = colliders_;
  for (Collider2D* c : colliders) c->DropFixtures();
  colliders_.clear();
  PhysicsWorld* world = world_;
  world->DestroyBody(b);
  // Cleared before the colliders refresh, so that body() no longer hands out the destroyed body.
  body_ = nullptr;
  for (Collider2D* c : colliders)
    if (c->isActiveAndEnabled()) c->Refresh();
  world->DispatchNow();
}

// Keeps each collider in the list once, so DestroyBody handles it once.
void Rigidbody2D::AttachCollider(Collider2D* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end())
    colliders_.push_back(c);
}

void Rigidbody2D::DetachCollider(Collider2D* c) { std::erase(colliders_, c); }

void Rigidbody2D::ApplyMass() {
  b2Body* b = body();
  if (!b || b->GetType() != b2_dynamicBody) return;
  // Starts again from the shapes' own mass; otherwise an earlier override would be scaled.
  b->ResetMassData();
  b2MassData md;
  b->GetMassData(&md);
  float m = std::max(mass_, 1e-4f);
  if (md.mass > 0) {
    // Scaling inertia with mass keeps the shapes' mass distribution: shapes of mass 4 and inertia
    // 8 with a chosen mass of 1 give ratio 0.25 and inertia 2.
    float ratio = m / md.mass;
    md.I *= ratio;
    md.mass = m;
  } else {
    md.mass = m;
    md.center.SetZero();
    md.I = 0.125f * m;  // a disc of radius 0.5
  }
  b->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  bodyType_ = type;
  if (b2Body* b = body()) {
    b->SetType(ToBodyType(type));
    // SetType makes Box2D recompute mass from the shapes, so the chosen mass must be put back.
    ApplyMass();
    world_->BodyKindChanged();
  }
}

void Rigidbody2D::SetDrag(float drag) {
  linearDrag_ = std::max(0.0f, drag);
  if (b2Body* b = body()) b->SetLinearDamping(linearDrag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  if (b2Body* b = body()) b->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::SetMass(float mass) {
  // Zero or negative input becomes 0.0001, so a dynamic body keeps a positive mass.
  mass_ = std::max(mass, 1e-4f);
  ApplyMass();
}

Vector2 Rigidbody2D::velocity() const {
  if (b2Body* b = body()) return FromB2(b->GetLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
  pendingVelocity_ = v;
  if (b2Body* b = body()) {
    // A static body has no velocity; the value just stays stored for a body made later.
    if (b->GetType() == b2_staticBody) return;
    b->SetLinearVelocity(engine::ToB2(v));
    if (v != Vector2{}) b->SetAwake(true);
  }
}

float Rigidbody2D::angularVelocity() const {
  if (b2Body* b = body()) return b->GetAngularVelocity() * kRad2Deg;
  return pendingAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  pendingAngularVelocity_ = degreesPerSecond;
  if (b2Body* b = body()) b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

Vector2 Rigidbody2D::position() const {
  Vector3 p = transform().position();
  return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 p) {
  Vector3 old = transform().position();
  // Physics is flat, so the transform keeps its old z.
  transform().SetPosition({p.x, p.y, old.z});
  if (b2Body* b = body()) world_->SyncBodyFromTransform(b);
}

float Rigidbody2D::rotation() const { return transform().rotation(); }

void Rigidbody2D::SetRotation(float degrees) {
  transform().SetRotation(degrees);
  if (b2Body* b = body()) world_->SyncBodyFromTransform(b);
}

void Rigidbody2D::MovePosition(Vector2 p) {
  if (b2Body* b = body())
    world_->QueueMove(b, p);
  else
    SetPosition(p);
}

// Unlike a velocity, a force is not stored: without a dynamic body it is dropped. On mass 2, an
// impulse of 6 changes the speed by 3 at once, while a force of 6 over a 0.02 s step changes it by
// 0.06.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  b2Body* b = body();
  if (!b || b->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Impulse)
    b->ApplyLinearImpulseToCenter(engine::ToB2(force), true);
  else
    b->ApplyForceToCenter(engine::ToB2(force), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  b2Body* b = body();
  if (!b || b->GetType() != b2_dynamicBody) return;
  if (mode == ForceMode2D::Impulse)
    b->ApplyAngularImpulse(torque, true);
  else
    b->ApplyTorque(torque, true);
}

void Rigidbody2D::SetSimulated(bool value) {
  simulated_ = value;
  if (b2Body* b = body()) {
    // Turning simulation on under an inactive object only stores the flag; OnEnable reads it
    // later.
    b->SetEnabled(value && gameObject().activeInHierarchy());
  }
}

void Rigidbody2D::SetBullet(bool value) {
  bullet_ = value;
  if (b2Body* b = body()) {
    b->SetBullet(value);
    world_->BodyKindChanged();
  }
}

void Rigidbody2D::SetFreezeRotation(bool value) {
  freezeRotation_ = value;
  if (b2Body* b = body()) {
    b->SetFixedRotation(value);
    // SetFixedRotation also resets the mass data to that of the shapes.
    ApplyMass();
  }
}

// False as well when there is no body.
bool Rigidbody2D::IsSleeping() const {
  b2Body* b = body();
  return b && !b->IsAwake();
}

void Rigidbody2D::WakeUp() {
  if (b2Body* b = body()) b->SetAwake(true);
}

void Rigidbody2D::Sleep() {
  if (b2Body* b = body()) b->SetAwake(false);
}

}  // namespace engine
