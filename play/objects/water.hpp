#pragma once

#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// Water on a cell: a ball that enters splashes and goes back to where it was shot from.
class Water : public BaseObject {
 public:
  Water() { wantsUpdate = false; }
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
