#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json_fields.hpp"
#include "core/level_data.hpp"
#include "core/save_data.hpp"
#include "engine/core/math.hpp"

namespace golf::sim {

// One step of a scenario, taken when the ball is next ready.
struct DirectShot {
  engine::Vector2 direction;
  float force = 0;  // strength, 0..the club's maximum
};
struct GestureShot {
  engine::Vector2 press;  // world units
  std::vector<engine::Vector2> drag;
  engine::Vector2 release;
};
struct PowerupUse {
  std::string powerup;  // "rewinder" or "trajectory"
};
using Step = std::variant<DirectShot, GestureShot, PowerupUse>;

enum class Mode { Explore, Versus, Test };

struct Scenario {
  // The level: a world and level index, or a level file (played as the one level of `world`).
  int32_t world = 0;
  int32_t levelIndex = 0;
  std::optional<std::filesystem::path> levelFile;
  Mode mode = Mode::Explore;
  std::optional<SaveData> save;
  std::optional<int32_t> club;  // club id to equip
  std::vector<Step> steps;
  double timeLimit = 120;  // seconds of game time
  bool recordPositions = false;
  bool fast = false;
  uint64_t seed = 1;
};

// Reads a scenario's text; paths in it are relative to `baseDir`. The error names the field.
ParseResult<Scenario> ParseScenario(std::string_view text, const std::filesystem::path& baseDir);

struct Event {
  std::string name;  // shot, stop, hazard, hole, endOfStrokes, powerup
  double time = 0;
  engine::Vector2 position;
  std::string kind;   // hazard: water or damage; powerup: rewinder or trajectory
  float force = 0;    // shot
  bool used = false;  // powerup: the power-up was there to use
};

struct Result {
  std::string levelName;
  std::string levelId;
  int32_t par = 0;
  int32_t maxStrokes = 0;
  bool holed = false;
  bool endOfStrokes = false;
  bool timedOut = false;
  int32_t strokes = 0;
  int32_t unusedSteps = 0;
  double time = 0;
  SavedLevelData performance;
  std::optional<SavedLevelData> saved;
  std::vector<Event> events;
  std::vector<engine::Vector2> positions;
  // Shots simulated (for the benchmark).
  int32_t shots = 0;
};

struct RunOptions {
  std::filesystem::path assetsDir;  // empty: the game's default
  // Told right after each step of the scenario is taken (a shot is on its way), with the
  // step's index, and once the attempt is over; the attempt's game is the one running on this
  // thread (engine::App::Current(), Ball::ball), for a benchmark or a tool to look at.
  std::function<void(size_t step)> stepTaken;
  std::function<void()> attemptOver;
  // Leaves out what only shows (engine::AppOptions::simulationOnly). An ordinary headless game
  // (false) plays every attempt to the same end.
  bool simulationOnly = true;
};

// Plays scenarios one after the other, each in a game of its own, sharing what does not change
// between them: the game's content is read once, and a level in full only when it is played.
class Session {
 public:
  explicit Session(RunOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Plays the scenario headless through the in-game scene. A problem found only once the game
  // runs (a level index past the world's end, an invalid level) is an error.
  ParseResult<Result> Run(const Scenario& scenario);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One scenario in a session of its own.
ParseResult<Result> Run(const Scenario& scenario, const RunOptions& options = {});

// The result as the JSON text golf sim prints.
std::string ResultJson(const Result& result);

struct MainOptions {
  std::vector<std::filesystem::path> scenarios;
  bool positions = false;  // every scenario also records the ball's positions
  int repeat = 1;          // plays of each scenario; every one must give the same result
};

// golf sim: reads the files, plays each `repeat` times in this process and prints the result:
// one scenario's result as it is, several as a JSON array in their order. 0 on success, 2 when a
// scenario is not usable (the others are still played), 1 when a repeat gave another result.
int Main(const MainOptions& options, std::ostream& out, std::ostream& err);
// One scenario file, played once.
int Main(const std::filesystem::path& scenarioFile, bool positions, std::ostream& out,
         std::ostream& err);

}  // namespace golf::sim
