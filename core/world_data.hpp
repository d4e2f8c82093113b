#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/math.hpp"

namespace golf {

// One level text as shipped with a world: where it came from (for error messages) and its
// text, or none when the asset is missing.
struct LevelAsset {
  std::string name;
  std::optional<std::string> text;
};

// A level text that could not be read as a level.
struct LevelLoadError {
  std::string asset;
  std::string reason;
};

// A world: its levels in play order and the look of its courses. Sprites, models and tile
// sets are named by their asset names.
struct WorldData {
  std::string worldName;
  std::string uId;      // key of the world's saved results
  int32_t worldId = 0;  // sort key
  std::string worldModel;
  engine::Color waterColor;
  bool unlocked = false;
  int32_t battlePrize = 0;
  std::string worldNameImage;
  std::string worldThumbnail;
  std::string tileset;
  bool isVersus = false;
  std::vector<LevelAsset> levelsAsset;
  std::vector<LevelData> Levels;

  // The authored fields, as world.json holds them (the level list is named there by file).
  static constexpr auto Fields() {
    using R = WorldData;
    using json_io::Field;
    return std::tuple{Field{"worldName", &R::worldName},
                      Field{"uId", &R::uId},
                      Field{"worldId", &R::worldId},
                      Field{"worldModel", &R::worldModel},
                      Field{"waterColor", &R::waterColor},
                      Field{"unlocked", &R::unlocked},
                      Field{"battlePrize", &R::battlePrize},
                      Field{"worldNameImage", &R::worldNameImage},
                      Field{"worldThumbnail", &R::worldThumbnail},
                      Field{"tileset", &R::tileset},
                      Field{"isVersus", &R::isVersus}};
  }

  // Builds Levels from levelsAsset: missing assets are dropped, each text is read as a
  // level, and the levels are ordered. A text that is not a level, or a level over the limits
  // of level_check, is left out and reported.
  std::vector<LevelLoadError> Init();
  // Stable sort by `order`: levels with the same order keep their asset order.
  void ReorderLevelList();
};

}  // namespace golf
