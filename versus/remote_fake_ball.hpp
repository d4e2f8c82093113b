#pragma once

#include <cstdint>

#include "engine/core/object.hpp"

namespace engine {
class SpriteRenderer;
class TrailRenderer;
}  // namespace engine

namespace golf {

class Ball;

// The opponent's ghost on the player's course: it follows the opponent's ball in the other
// copy of the level, `diff` to the left, with a trail in the colours of the opponent's club.
class RemoteFakeBall : public engine::Component {
 public:
  engine::TrailRenderer* Trail = nullptr;
  engine::SpriteRenderer* sprite = nullptr;
  bool initialized = false;
  float diff = 0;

  // Follows `ball`; the trail takes the colours of club `clubId` (when it is known).
  void Initialize(Ball& ball, float diff, int32_t clubId);
  void ClearTrail();
  Ball* ball() const { return ball_.get(); }

  void LateUpdate() override;

 private:
  void Follow();
  engine::Weak<Ball> ball_;
};

// The ghost's template: a see-through ball with its trail.
void BuildRemoteFakeBall(engine::GameObject& object);

}  // namespace golf
