#pragma once

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"

namespace golf {

// The in-game scene ("InGameScene"): camera, both tilemaps, the scene manager with its object
// templates and effect pools, then the in-game canvas that the menus install (PlaySeams).
void BuildInGameScene(engine::Scene& scene);
void RegisterInGameScene(engine::App& app);

// The opponent copy of a level stands this far to the right of the player's.
inline constexpr float kOpponentOffset = 50;

}  // namespace golf
