#pragma once

#include "engine/core/app.hpp"

namespace golf {

// Starts the rankings for `app`: the ranking manager (which begins reading once the player's
// user record is in step), the main menu's leaderboard window and its ranking reward popup.
void RegisterRanking(engine::App& app);

}  // namespace golf
