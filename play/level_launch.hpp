#pragma once

#include <string>

#include "play/in_game_scene.hpp"

namespace golf {

// golf --level WORLD:LEVEL: starts the game manager and points it at level LEVEL of solo
// world WORLD (both from 0) in explore mode. Returns what is wrong with the text, or empty.
std::string PrepareLevelLaunch(const std::string& worldColonLevel);

}  // namespace golf
