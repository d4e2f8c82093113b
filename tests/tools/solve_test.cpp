// golf solve: the search's fewest strokes, its line through golf sim, a course that cannot be
// holed, and graded recordings that replay as they were played.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/tilemap/tile_word.hpp"
#include "tests/support/test_app.hpp"
#include "tools/sim.hpp"
#include "tools/sim_replay.hpp"
#include "tools/solve.hpp"

namespace golf::testing {
namespace {

uint32_t Floor() { return engine::TileWord::Make(0, engine::TileWord::kFloorBrush); }
uint32_t Wall() { return engine::TileWord::Make(0, engine::TileWord::kBorderBrush); }

// A 5 x 8 course with a wall across row 4 but for its last cell: no straight line from the
// ball to the hole.
LevelData Dogleg() {
  LevelData level;
  level.name = "Dogleg";
  level.id = "dogleg0000000000000000";
  level.par = 2;
  level.strokes = 4;
  level.mapWidth = 5;
  level.mapHeight = 8;
  level.levelTileMapData.assign(40, Floor());
  for (int x = 0; x < 4; ++x)
    level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(x, 4, 8))] = Wall();
  level.objectsData = {{0, {1.5f, 1.5f}}, {1, {1.5f, 6.5f}}};
  return level;
}

// The dogleg's gap shut by a door whose key lies by the wall on the ball's side: no line
// reaches the hole before the key is taken.
LevelData LockedDogleg() {
  LevelData level = Dogleg();
  level.name = "Locked";
  level.id = "locked00000000000000000";
  level.par = 3;
  level.strokes = 5;
  ObjectData door;
  door._id = 6;
  door._position = {4.5f, 4.5f};
  ObjectData key;
  key._id = 7;
  key._position = {0.5f, 3.5f};
  level.objectsData.push_back(door);
  level.objectsData.push_back(key);
  return level;
}

// A short ladder of strengths keeps the searches small.
solve::Options Quick() {
  solve::Options o;
  o.threads = 4;
  o.strengths = {1.6f, 3.2f, 5.05f};
  return o;
}

// Plays a solver's line through golf sim, the level written to a file of its own.
ParseResult<sim::Result> PlayInSim(const LevelData& level,
                                   const std::vector<sim::DirectShot>& line) {
  TempDir dir;
  sim::Scenario scenario;
  scenario.levelFile = dir.path() / "level.json";
  std::ofstream(*scenario.levelFile) << *level.ToJson().value;
  scenario.steps.assign(line.begin(), line.end());
  return sim::Run(scenario);
}

TEST(Solve, FindsTheFewestStrokesAndGolfSimHolesItsLine) {
  const LevelData level = Dogleg();
  auto found = solve::Solve(level, Quick());
  ASSERT_TRUE(found) << found.error;
  // The wall rules out a hole in one by a straight shot; a bank may still find one.
  ASSERT_GE(found.value->best, 1);
  ASSERT_LE(found.value->best, 2);
  EXPECT_EQ(found.value->line.size(), static_cast<size_t>(found.value->best));
  EXPECT_GT(found.value->states, 1);

  auto played = PlayInSim(level, found.value->line);
  ASSERT_TRUE(played) << played.error;
  EXPECT_TRUE(played.value->holed);
  EXPECT_EQ(played.value->strokes, found.value->best);
}

TEST(Solve, ACourseThatCannotBeHoledExitsNonZeroAndSaysSo) {
  LevelData level = Dogleg();
  // Close the gap: the hole's half of the course cannot be reached.
  level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(4, 4, 8))] = Wall();
  level.strokes = 2;
  TempDir dir;
  solve::MainOptions options;
  options.levelFile = dir.path() / "closed.json";
  options.search = Quick();
  std::ofstream(options.levelFile) << *level.ToJson().value;
  std::ostringstream out, err;
  EXPECT_EQ(solve::Main(options, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("\"Dogleg\" cannot be holed within 2 strokes"), std::string::npos)
      << err.str();
}

TEST(Solve, BadInputIsRefusedWithItsReason) {
  TempDir dir;
  solve::MainOptions options;
  options.levelFile = dir.path() / "level.json";
  std::ofstream(options.levelFile) << *Dogleg().ToJson().value;
  struct Case {
    std::string grades;
    std::filesystem::path out;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {"best,par+0", dir.path(), "--record takes grades best, par or par+N"},
           {"fast", dir.path(), "(got 'fast')"},
           {"par", "", "--record needs --out DIR"},
       }) {
    options.grades = c.grades;
    options.outDir = c.out;
    std::ostringstream out, err;
    EXPECT_EQ(solve::Main(options, out, err), 2) << c.grades;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  options.levelFile = dir.path() / "missing.json";
  options.grades.clear();
  std::ostringstream out, err;
  EXPECT_EQ(solve::Main(options, out, err), 2);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
}

TEST(Solve, GradesAreRead) {
  struct Case {
    const char* text;
    bool valid;
    bool best;
    int32_t offset;
  };
  for (const Case& c :
       {Case{"best", true, true, 0}, Case{"par", true, false, 0}, Case{"par+1", true, false, 1},
        Case{"par+9", true, false, 9}, Case{"par+0", false, false, 0},
        Case{"par+10", false, false, 0}, Case{"par-1", false, false, 0}, Case{"", false, false, 0},
        Case{"Best", false, false, 0}}) {
    const auto grade = solve::ParseGrade(c.text);
    ASSERT_EQ(grade.has_value(), c.valid) << c.text;
    if (!grade) continue;
    EXPECT_EQ(grade->best, c.best) << c.text;
    EXPECT_EQ(grade->parOffset, c.offset) << c.text;
    EXPECT_EQ(grade->name, c.text);
  }
}

TEST(Solve, EachGradeIsARealAttemptThatReplaysToTheSameEnd) {
  const LevelData level = Dogleg();
  auto recorded =
      solve::Record(level, {*solve::ParseGrade("par"), *solve::ParseGrade("par+2")}, Quick(), 7);
  ASSERT_TRUE(recorded) << recorded.error;
  ASSERT_EQ(recorded.value->size(), 2u);
  for (const solve::Recording& r : *recorded.value) {
    const MatchTrackingData& match = r.match;
    const int32_t strokes = level.par + r.grade.parOffset;
    EXPECT_EQ(match.strokes, strokes) << r.grade.name;
    EXPECT_EQ(CountHits(match), strokes) << r.grade.name;
    EXPECT_EQ(match.levelId, level.id);
    EXPECT_TRUE(MatchProblems(match).empty());
    // A player's pauses: no two strokes in the same second of a quick bot.
    double last = -10;
    for (const MatchChangeData& e : match.states) {
      if (e.changeType != MatchChangeType::BallHit) continue;
      const double t = *ParseInvariant(e.playTime);
      EXPECT_GT(t - last, 0.9) << r.grade.name;
      last = t;
    }
    // What is stored is what is replayed.
    auto text = MatchTrackingData::FromJson(match.ToJson());
    ASSERT_TRUE(text) << text.error;
    auto replay = sim::Replay(*text.value, level);
    ASSERT_TRUE(replay) << replay.error;
    EXPECT_TRUE(replay.value->holed) << r.grade.name;
    EXPECT_EQ(replay.value->strokes, strokes) << r.grade.name;
    EXPECT_NEAR(replay.value->at.x, 1.5, 0.01);
    EXPECT_NEAR(replay.value->at.y, 6.5, 0.01);
  }
}

// The line and the recordings on a course whose objects change are attempts played from the
// start, not shots tried in a scene where the key had been taken by another line.
TEST(Solve, OnACourseWithADoorTheLineAndTheRecordingTakeTheKeyFirst) {
  const LevelData level = LockedDogleg();
  auto found = solve::Solve(level, Quick());
  ASSERT_TRUE(found) << found.error;
  ASSERT_GE(found.value->best, 2);
  auto played = PlayInSim(level, found.value->line);
  ASSERT_TRUE(played) << played.error;
  EXPECT_TRUE(played.value->holed);
  EXPECT_EQ(played.value->strokes, found.value->best);

  auto recorded = solve::Record(level, {*solve::ParseGrade("par")}, Quick(), 3);
  ASSERT_TRUE(recorded) << recorded.error;
  ASSERT_EQ(recorded.value->size(), 1u);
  const MatchTrackingData& match = recorded.value->front().match;
  EXPECT_EQ(match.strokes, 3);
  auto replay = sim::Replay(*MatchTrackingData::FromJson(match.ToJson()).value, level);
  ASSERT_TRUE(replay) << replay.error;
  EXPECT_TRUE(replay.value->holed);
  EXPECT_EQ(replay.value->strokes, 3);
}

// A map so coarse that golf sim's real rests lie far from the states they are merged into:
// each stroke is still tried in golf sim before it is taken, so the line printed holes there.
TEST(Solve, WithACoarseMapTheLineStillHolesInGolfSim) {
  for (const LevelData& level : {Dogleg(), LockedDogleg()}) {
    SCOPED_TRACE(level.name);
    std::ostringstream progress;
    solve::Options options = Quick();
    options.mergeRadius = 1.6f;
    // One game plays the fan's shots in order. With several, a shot may follow different
    // earlier shots in its game from run to run (they are handed out as games come free), and
    // on a map this coarse that can leave the search with nothing that leads on.
    options.threads = 1;
    options.progress = &progress;
    auto found = solve::Solve(level, options);
    ASSERT_TRUE(found) << found.error << "\n" << progress.str();
    ASSERT_GE(found.value->best, 1);
    EXPECT_LE(found.value->best, level.strokes);
    EXPECT_EQ(found.value->line.size(), static_cast<size_t>(found.value->best));
    auto played = PlayInSim(level, found.value->line);
    ASSERT_TRUE(played) << played.error;
    EXPECT_TRUE(played.value->holed);
    EXPECT_EQ(played.value->strokes, found.value->best);
  }
}

}  // namespace
}  // namespace golf::testing
