#pragma once

#include "play/objects/spikes.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// Water on a cell: a ball that enters splashes and goes back to where it was shot from (a
// hazard like spikes, with its own splash instead of the hurt).
class Water : public Spikes {
 public:
  // A water cell is drawn by the tilemap and has no sprite of its own to look for; a course
  // holds hundreds of them.
  void Awake() override {}
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
