#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fields.hpp"
#include "core/level_data.hpp"

namespace golf {

// What a level may hold to be loaded, stored or played. Shipped worlds, the editor's files,
// its test play, golf sim and uploads all go through the same check.
struct LevelLimits {
  static constexpr int32_t kMaxMapSide = 256;    // cells, each way
  static constexpr size_t kMaxObjects = 1024;    // placed objects
  static constexpr size_t kMaxPathNodes = 4096;  // nodes of each bot path
  static constexpr size_t kMaxNameLength = 64;   // characters
  static constexpr float kPositionMargin = 8;    // cells around the map where things may sit
  static constexpr size_t kMaxTextBytes = json_io::kMaxTextBytes;  // of a level text or file
};

// Whether `id` names a kind of level object.
bool IsKnownObjectKind(int32_t id);

// Every reason the level may not be loaded or played (the first ones, when there are many);
// empty when it may. The reasons name the field: "objectsData[3] has kind 42, ...".
std::vector<std::string> LevelProblems(const LevelData& level);

// The problems as one line, "; " between them.
std::string JoinProblems(const std::vector<std::string>& problems);

// A level text read and checked: how every level from a file or the network is read.
ParseResult<LevelData> ReadLevel(std::string_view text);

}  // namespace golf
