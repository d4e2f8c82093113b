#pragma once

#include "editor/placeholders/turret_placeholder.hpp"

namespace golf {

// A cannon: swallows the ball in play and fires it along the barrel.
class CannonPlaceholder : public TurretPlaceholder {};

}  // namespace golf
