#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/level_editor_file_data.hpp"
#include "core/save_data.hpp"
#include "engine/core/task.hpp"

namespace golf {

namespace db {
class Client;
struct Snapshot;
}  // namespace db

// The Community world: uploads the operators approved ("CommunityLevels"/{levelID}: "UserID",
// "AuthorName", "World", "LevelData", "ApprovedAt"), played as solo levels outside the worlds'
// progress. Each level's best result is kept on this device only.
namespace community {

// Levels asked for at a time; "More" asks for one more page, up to kMaxListed in all.
inline constexpr int64_t kPageSize = 20;
inline constexpr int64_t kMaxListed = 200;
// The device preference that holds every community level's best result.
inline constexpr const char* kResultsKey = "CommunityResults";

struct Level {
  std::string id;
  std::string author;  // the author's player name when approved, else their user id
  int32_t world = 0;   // the world the author made it for (its tiles' look)
  LevelEditorFileData file;
  LevelData level;
};

// One approved document as a playable level, or why it is not one.
std::optional<Level> Parse(const db::Snapshot& doc, std::string& error);

// The newest approved levels first, at most `limit`. A document that is not a playable level is
// left out with a warning naming it; a failed query fails the task.
engine::Task<std::vector<Level>> Load(db::Client& client, int64_t limit);

// The best result on this device: the level state (completed or not), par, every coin, and the
// fewest strokes (0 before the first finish).
struct Best {
  SavedLevelData goals;
  int32_t strokes = 0;
};
Best BestOf(const std::string& levelId);
// Keeps the better of the stored result and this finish; false when the device did not store it.
bool KeepBest(const std::string& levelId, const SavedLevelData& attempt, int32_t strokes);

}  // namespace community
}  // namespace golf
