#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "core/json_fields.hpp"
#include "core/level_data.hpp"
#include "core/match_tracking_data.hpp"
#include "engine/core/math.hpp"

namespace golf::sim {

// A match record replayed as the opponent of a battle on its level, through the in-game scene.
struct ReplayResult {
  std::string levelName;
  std::string levelId;
  std::string matchId;
  int32_t recordedStrokes = 0;
  bool holed = false;
  int32_t strokes = 0;    // strokes the replay played
  double time = 0;        // game time of the hole (or the end), seconds after the start
  engine::Vector2 at;     // where the ball is at the end, in the level's own coordinates
  int64_t steps = 0;      // physics steps recorded
  uint64_t pathHash = 0;  // FNV-1a of the ball's position bits after every physics step
};

struct ReplayOptions {
  std::filesystem::path assetsDir;  // empty: the game's default
  double timeLimit = 0;             // 0: the record's duration and 20 seconds
};

ParseResult<ReplayResult> Replay(const MatchTrackingData& match, const LevelData& level,
                                 const ReplayOptions& options = {});

std::string ReplayJson(const ReplayResult& result);

// golf sim --replay MATCH.json LEVEL.json: 0 when replayed (holed or not), 2 for bad input.
int ReplayMain(const std::filesystem::path& matchFile, const std::filesystem::path& levelFile,
               std::ostream& out, std::ostream& err);

}  // namespace golf::sim
