#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/json_fields.hpp"

namespace golf {

// Reads the game's content settings from `assetsRoot` (content/game.json and the world
// folders under worlds/). Level texts are read but not parsed: WorldData::Init does that at
// start-up. A world that cannot be read is left out and named in `problems`, as is a level
// file that is missing; a broken settings file fails the whole load.
ParseResult<GameContent> LoadGameContent(const std::filesystem::path& assetsRoot,
                                         std::vector<std::string>& problems);

// One world folder: world.json and the level files it lists.
ParseResult<WorldData> LoadWorld(const std::filesystem::path& worldFolder,
                                 std::vector<std::string>& problems);

// The whole file as text; none when it cannot be opened.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace golf
