#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/json_fields.hpp"
#include "core/level_data.hpp"
#include "core/match_tracking_data.hpp"
#include "tools/sim.hpp"

namespace golf::solve {

struct Options {
  int threads = 0;         // games run at once, one per thread; 0: every core
  int32_t maxStrokes = 0;  // 0: the level's stroke limit
  // Rest positions closer than this (world units) are one state of the search.
  float mergeRadius = 0.3f;
  // Shot strengths tried in every direction of the 3-degree grid; empty: the default ladder.
  std::vector<float> strengths;
  // Explore every state up to the stroke limit, not only up to the first hole, with a sparser
  // fan (what recordings of slower grades need).
  bool full = false;
  std::ostream* progress = nullptr;  // a line per stroke of the search, when set
  std::filesystem::path assetsDir;   // empty: the game's default
};

// What the search found.
struct Search {
  // Strokes of the holing line: the search's fewest, or more when golf sim's ball left the
  // search's map and the line was searched again from there; 0 when none within the limit.
  int32_t best = 0;
  int32_t maxStrokes = 0;             // the limit searched to
  int32_t states = 0;                 // rest positions told apart
  int64_t shots = 0;                  // shots simulated
  std::vector<sim::DirectShot> line;  // a holing line of `best` strokes, confirmed by golf sim
};

// Searches the level's shots through the in-game scene. Fails when the level cannot be played.
ParseResult<Search> Solve(const LevelData& level, const Options& options);

// A bot's skill grade: "best", "par" or "par+N" (N from 1 to 9).
struct Grade {
  std::string name;
  int32_t parOffset = 0;  // strokes over par; for "best", unused
  bool best = false;
};
std::optional<Grade> ParseGrade(std::string_view text);

// One recorded attempt per grade: a battle played through the in-game scene with a player's
// pauses between strokes, recorded as the game records a match. A grade the level cannot be
// holed in is an error naming it; with `failures`, it is listed there instead and the other
// grades are still recorded.
struct Recording {
  Grade grade;
  MatchTrackingData match;
};
ParseResult<std::vector<Recording>> Record(const LevelData& level, const std::vector<Grade>& grades,
                                           const Options& options, uint64_t seed,
                                           std::vector<std::string>* failures = nullptr);

// golf solve LEVEL.json [--record GRADES --out DIR]: prints the fewest strokes and a holing
// line as a golf sim scenario; 0 when the level can be holed within its limit, 1 when it cannot,
// 2 for bad input.
struct MainOptions {
  std::filesystem::path levelFile;
  std::string grades;  // "best,par,par+1": record these
  std::filesystem::path outDir;
  Options search;
  uint64_t seed = 1;
};
int Main(const MainOptions& options, std::ostream& out, std::ostream& err);

}  // namespace golf::solve
