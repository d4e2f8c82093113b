/*
 * Turns a world's level texts into its sorted list of levels and hands back the texts that failed,
 * each with a reason.
 */
#include "core/world_data.hpp"

#include <algorithm>

#include "core/level_check.hpp"

namespace golf {

std::vector<LevelLoadError> WorldData::Init() {
  std::erase_if(levelsAsset, [](const LevelAsset& asset) { return !asset.text.has_value(); });
  std::vector<LevelLoadError> errors;
  // Levels starts empty, so a second Init rebuilds the list instead of appending to it.
  Levels = {};
  Levels.reserve(levelsAsset.size());
  for (const LevelAsset& asset : levelsAsset) {
    auto parsed = ReadLevel(*asset.text);
    if (parsed) {
      Levels.push_back(std::move(*parsed.value));
    } else {
      errors.push_back({asset.name, std::move(parsed.error)});
    }
  }
  ReorderLevelList();
  return errors;
}

void WorldData::ReorderLevelList() {
  std::stable_sort(Levels.begin(), Levels.end(),
                   [](const LevelData& a, const LevelData& b) { return a.order < b.order; });
}

}  // namespace golf
