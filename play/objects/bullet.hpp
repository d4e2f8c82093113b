#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Collider2D;
class Rigidbody2D;
}  // namespace engine

namespace golf {

// A shooter's bullet: it flies straight until it touches something solid or a ball, and is
// gone either way. It passes over floor triggers (sand, water, switches) and the aiming ghost.
class Bullet : public engine::Component {
 public:
  static constexpr double kLifetime = 20;  // seconds, in case it ever leaves the course

  engine::Rigidbody2D* body = nullptr;

  Bullet() { wantsUpdate = false; }

  void Start() override;
  void SetBulletDirection(engine::Vector2 velocity, engine::Vector2 position);
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  engine::Routine Expire();
  bool spent_ = false;
};

void BuildBullet(engine::GameObject& object);

}  // namespace golf
