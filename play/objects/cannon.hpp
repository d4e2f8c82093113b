#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace golf {

// A cannon swallows a ball that rolls in and fires it, when the player taps, along the
// direction its barrel pointed at its last rest. With a speed step it turns 45 degrees at a
// time, pausing between turns.
class Cannon : public BaseObject, public ICannon {
 public:
  engine::Transform* cannon = nullptr;           // the barrel
  engine::Transform* spawnHolder = nullptr;      // takes the barrel's turn at each rest
  engine::Transform* spawnPoint = nullptr;       // where the ball comes out (child of the holder)
  engine::SpriteRenderer* ballSprite = nullptr;  // the ball seen inside the cannon
  engine::Animator* animator = nullptr;
  float bulletVel = 0;               // exit speed
  float lerfVelocity = 0;            // turning speed factor
  std::vector<int32_t> rotationVel;  // by speed step
  // The barrel's up direction at its last rest: the firing direction.
  engine::Vector2 currentEulerAngleRef{0, 1};

  Cannon() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  // The player pressed while the local ball is inside.
  void ShootBall() override;
  // Fires `ball` from `position` with `velocity` (the replay fires the opponent's ball so).
  void Shoot(Ball& ball, engine::Vector2 velocity, engine::Vector2 position);

  Ball* heldBall() const { return heldBall_.get(); }
  // Seconds to wait after a turn that took `elapsed`: 4 / (8 x step value) - elapsed.
  double PauseAfterTurn(double elapsed) const;

 private:
  engine::Routine TurningRoutine();
  engine::Weak<Ball> heldBall_;
};

}  // namespace golf
