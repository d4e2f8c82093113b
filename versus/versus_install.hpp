#pragma once

#include "engine/core/app.hpp"

namespace golf {

// Plugs the versus layer into play for `app`: the match recording of the local ball, the
// opponent's replay with its ghost (or the path bot for an opponent flagged as one) and the
// replay of the player's own attempt.
void InstallVersus(engine::App& app);

}  // namespace golf
