#pragma once

#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A whirl in the floor: while a ball is over it, it is pulled towards the centre, harder the
// farther out it is.
class Vortex : public BaseObject {
 public:
  // Pull per unit of distance from the centre (content).
  float force = 0;
  // The swirl drawn on top, turned every frame.
  engine::Transform* swirl = nullptr;
  float swirlSpeed = 0;  // degrees per second

  void SetObjectState(const ObjectData& data) override;
  void Update() override;
  void OnTriggerStay2D(engine::Collider2D& other) override;
};

}  // namespace golf
