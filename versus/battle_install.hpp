#pragma once

#include "engine/core/app.hpp"

namespace golf {

// Plugs the battles into the running game: the lobby as the main menu's versus window, the
// countdown popup for the slower player, and the result screen.
void InstallBattle(engine::App& app);

}  // namespace golf
