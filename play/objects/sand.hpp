#pragma once

#include "engine/core/object.hpp"

namespace engine {
class Collider2D;
class TrailRenderer;
class ParticleEffect;
}  // namespace engine

namespace golf {

class Ball;

// A sand patch on a cell: more drag while the ball is on it, a furrow behind it and a puff of
// sand where it enters.
class Sand : public engine::Component {
 public:
  float dragFactor = 4;
  engine::GameObject* trailObject = nullptr;
  engine::TrailRenderer* trail = nullptr;
  engine::GameObject* sandFx = nullptr;
  engine::Transform* lastBall = nullptr;
  bool hasBall = false;

  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;
  void LateUpdate() override;
};

// The ball whose collider this is, or null.
Ball* BallOf(engine::Collider2D& collider);

}  // namespace golf
