#pragma once

#include <string_view>

#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

class Ball;

// A hazard on the floor: a ball that touches it is sent back to where it was shot from.
// Laser beams carry one too.
class Spikes : public BaseObject {
 public:
  Spikes() { wantsUpdate = false; }

  void OnTriggerEnter2D(engine::Collider2D& other) override;

 protected:
  // The sound of the player's side when a ball is hurt here.
  virtual std::string_view HurtSound() const { return "ballDestroyed"; }
  void Hurt(Ball& ball);
};

}  // namespace golf
