#pragma once

#include "engine/physics/collider2d.hpp"

namespace engine {
class TrailRenderer;
class ParticleEffect;
}  // namespace engine

namespace golf {

class Ball;

// A sand patch on a cell: more drag while the ball is on it, a furrow behind it and a puff of
// sand where it enters. The furrow and the puff are made when a ball first enters: a course
// holds hundreds of sand cells and the ball visits few of them. The cell is its own trigger, on
// the world's shared static body.
class Sand : public engine::BoxCollider2D {
 public:
  float dragFactor = 4;
  engine::GameObject* trailObject = nullptr;
  engine::TrailRenderer* trail = nullptr;
  engine::GameObject* sandFx = nullptr;
  engine::Transform* lastBall = nullptr;
  bool hasBall = false;
  // The puff's particles, taken when the cell is made, in the order of the course's effects.
  uint64_t fxSeed = 0;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;

 private:
  void MakeFurrowAndPuff();
};

// The ball whose collider this is, or null.
Ball* BallOf(engine::Collider2D& collider);

}  // namespace golf
