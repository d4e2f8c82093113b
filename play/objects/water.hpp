#pragma once

#include "engine/physics/collider2d.hpp"

namespace golf {

// Water on a cell: a ball that enters splashes and goes back to where it was shot from. The
// cell is its own trigger (a course holds hundreds of them, and the tilemap draws them), on the
// world's shared static body.
class Water : public engine::BoxCollider2D {
 public:
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
