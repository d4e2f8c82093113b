// Copies of the game's Box2D bodies in a plain b2World, for benchmarks that set the game's
// physics beside Box2D alone on the same world.
#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace bench {

// The bodies of `source` in the order they were made (Box2D lists the newest first).
inline std::vector<const b2Body*> BodiesOldestFirst(const b2World& source) {
  std::vector<const b2Body*> bodies;
  for (const b2Body* b = source.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
  return {bodies.rbegin(), bodies.rend()};
}

// A copy of `b` in `into`: its state, and its shapes made in the order the game made them, so
// that the copy's broad phase and contacts come out as the game's.
inline b2Body* CopyBody(b2World& into, const b2Body& b) {
  b2BodyDef def;
  def.type = b.GetType();
  def.position = b.GetPosition();
  def.angle = b.GetAngle();
  def.linearVelocity = b.GetLinearVelocity();
  def.angularVelocity = b.GetAngularVelocity();
  def.linearDamping = b.GetLinearDamping();
  def.angularDamping = b.GetAngularDamping();
  def.allowSleep = b.IsSleepingAllowed();
  def.awake = b.IsAwake();
  def.fixedRotation = b.IsFixedRotation();
  def.bullet = b.IsBullet();
  def.enabled = b.IsEnabled();
  def.gravityScale = b.GetGravityScale();
  b2Body* copy = into.CreateBody(&def);
  std::vector<const b2Fixture*> fixtures;
  for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
  for (auto f = fixtures.rbegin(); f != fixtures.rend(); ++f) {
    b2FixtureDef fd;
    fd.shape = (*f)->GetShape();
    fd.friction = (*f)->GetFriction();
    fd.restitution = (*f)->GetRestitution();
    fd.restitutionThreshold = (*f)->GetRestitutionThreshold();
    fd.density = (*f)->GetDensity();
    fd.isSensor = (*f)->IsSensor();
    fd.filter = (*f)->GetFilterData();
    copy->CreateFixture(&fd);
  }
  if (b.GetType() == b2_dynamicBody) {
    b2MassData md;
    b.GetMassData(&md);
    copy->SetMassData(&md);
  }
  return copy;
}

}  // namespace bench
