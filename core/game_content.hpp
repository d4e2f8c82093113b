#pragma once

#include <vector>

#include "core/character_data.hpp"
#include "core/club.hpp"
#include "core/game_modes.hpp"
#include "core/save_data.hpp"
#include "core/world_data.hpp"

namespace golf {

// The game object's content settings, as shipped under assets/.
struct GameContent {
  std::vector<WorldData> worlds;              // solo worlds
  std::vector<WorldData> versusWorlds;        // battle worlds
  std::vector<Club> clubs;                    // id == index
  std::vector<CharacterData> charactersData;  // id == index
  GameModes gameMode = GameModes::ExploreMode;
  bool developmentBuild = false;
  SaveData initialPlayerData;  // a brand-new player's record
};

}  // namespace golf
