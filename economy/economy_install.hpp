#pragma once

#include "engine/core/app.hpp"

namespace golf {

// Starts the economy for `app`: its system (economy/economy_system.hpp), the shop and
// customise windows of the main menu, the quest rows of the explore window and the character
// box of the finish screen.
void RegisterEconomy(engine::App& app);

}  // namespace golf
