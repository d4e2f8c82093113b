#pragma once

#include "editor/placeholders/turret_placeholder.hpp"

namespace golf {

// A shooter: fires bullets along its barrel in play. Its base is solid there, so the laser
// preview stops at it (a cannon's mouth is a trigger the beam passes).
class ShooterPlaceholder : public TurretPlaceholder {
 public:
  ShooterPlaceholder() { stopsLaser = true; }
};

}  // namespace golf
