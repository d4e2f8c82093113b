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
// file that is missing or too large; a broken settings file fails the whole load.
ParseResult<GameContent> LoadGameContent(const std::filesystem::path& assetsRoot,
                                         std::vector<std::string>& problems);

// One world folder: world.json and the level files it lists.
ParseResult<WorldData> LoadWorld(const std::filesystem::path& worldFolder,
                                 std::vector<std::string>& problems);

// The whole file as text, or why not: it cannot be read, or it is larger than `maxBytes`
// (checked before reading).
ParseResult<std::string> ReadFileText(const std::filesystem::path& path,
                                      size_t maxBytes = json_io::kMaxTextBytes);
// The same without the reason; none when the file cannot be read or is too large.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace golf
