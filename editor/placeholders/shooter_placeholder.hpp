#pragma once

#include "editor/placeholders/turret_placeholder.hpp"

namespace golf {

// A shooter: fires bullets along its barrel in play.
class ShooterPlaceholder : public TurretPlaceholder {};

}  // namespace golf
