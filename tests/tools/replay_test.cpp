// Every shipped bot recording replayed through the battle scene, and golf sim --replay.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/content_loader.hpp"
#include "core/level_check.hpp"
#include "tests/support/test_app.hpp"
#include "tools/sim_replay.hpp"

namespace golf::testing {
namespace {

// Replays recorded matches on their levels and checks that each ends as its record claims.
// BattleLevels reads the level files into a map by id, and each test builds that map afresh. The
// first test calls sim::Replay directly on the recordings in each level's folder; the other two
// pass file paths and string streams to sim::ReplayMain and judge its exit code and text.
const std::filesystem::path kAssets = GOLF_SOURCE_ASSETS_DIR;

struct ShippedLevel {
  std::filesystem::path file;
  LevelData level;
  bool versus = false;
};

// Every versus and tutorial level, by id.
std::map<std::string, ShippedLevel> BattleLevels() {
  std::map<std::string, ShippedLevel> out;
  // A level that fails to parse is reported but left out, and a repeated id overwrites the earlier
  // entry, so either one also lowers the count the first test checks.
  auto add = [&out](const std::filesystem::path& file) {
    auto level = ReadLevel(*ReadTextFile(file));
    EXPECT_TRUE(level) << file << ": " << level.error;
    if (level) out[level.value->id] = {file, *level.value, true};
  };
  // Only paths shaped like versus_x/levels/a.json pass: the parent folder must be "levels" and the
  // one above it must start with "versus_".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets / "worlds"))
    if (entry.path().extension() == ".json" &&
        entry.path().parent_path().parent_path().filename().string().starts_with("versus_") &&
        entry.path().parent_path().filename() == "levels")
      add(entry.path());
  for (const char* t : {"T1.json", "T2.json"}) add(kAssets / "Levels" / "TutorialLevels" / t);
  return out;
}

TEST(BotRecordings, EveryBattleLevelHasThreeGradesThatHoleWithTheirStrokes) {
  const auto levels = BattleLevels();
  ASSERT_EQ(levels.size(), 32u);  // 30 arena courses and the two tutorial battles
  for (const auto& [id, shipped] : levels) {
    const std::filesystem::path folder = kAssets / "Levels" / "Bots" / id;
    // A set beside a plain count: recordings of 2, 3 and 3 strokes give a count of 3 but only two
    // distinct values, which fails the last check.
    std::set<int32_t> strokes;
    int count = 0;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << shipped.file;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      auto match = MatchTrackingData::FromJson(*ReadTextFile(entry.path()));
      ASSERT_TRUE(match) << entry.path() << ": " << match.error;
      EXPECT_EQ(match.value->levelId, id) << entry.path();
      // The stated strokes are checked twice: here against the recorded hits, below against what
      // the simulation counts.
      EXPECT_EQ(CountHits(*match.value), match.value->strokes) << entry.path();
      auto replay = sim::Replay(*match.value, shipped.level);
      ASSERT_TRUE(replay) << entry.path() << ": " << replay.error;
      EXPECT_TRUE(replay.value->holed) << entry.path();
      EXPECT_EQ(replay.value->strokes, match.value->strokes) << entry.path();
      strokes.insert(match.value->strokes);
      ++count;
    }
    EXPECT_GE(count, 3) << shipped.file;
    EXPECT_GE(strokes.size(), 3u) << shipped.file << ": the grades differ in strokes";
  }
}

TEST(SimReplay, PrintsTheSameBytesOnEveryRun) {
  const auto levels = BattleLevels();
  const ShippedLevel& shipped = levels.begin()->second;
  const std::filesystem::path folder = kAssets / "Levels" / "Bots" / shipped.level.id;
  // Directory order is unspecified, so this may be any of the level's recordings; taking the path
  // once makes both runs read the same one.
  const std::filesystem::path match = std::filesystem::directory_iterator(folder)->path();
  std::ostringstream first, second, err;
  ASSERT_EQ(sim::ReplayMain(match, shipped.file, first, err), 0) << err.str();
  ASSERT_EQ(sim::ReplayMain(match, shipped.file, second, err), 0) << err.str();
  EXPECT_EQ(first.str(), second.str());
  const auto json = nlohmann::json::parse(first.str());
  EXPECT_TRUE(json["holed"].get<bool>());
  EXPECT_EQ(json["strokes"], json["recordedStrokes"]);
  EXPECT_EQ(json["pathHash"].get<std::string>().size(), 16u);
  EXPECT_GT(json["steps"].get<int64_t>(), 50);
}

TEST(SimReplay, RefusesARecordItCannotReplay) {
  const auto levels = BattleLevels();
  const ShippedLevel& shipped = levels.begin()->second;
  // Map keys are unique, so the second entry surely has a different id from the first.
  const ShippedLevel& other = std::next(levels.begin())->second;
  TempDir dir;
  MatchTrackingData match;
  match.id = "m";
  match.levelId = other.level.id;
  match.states = {MatchChangeData::Position({1, 1}, true, 0),
                  MatchChangeData::Hit({1, 1}, {0, 3}, 1.5)};
  match.strokes = 1;
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // The copy gets the matching level id, so the first case's mismatch cannot be what is reported;
  // states[1] is the hit.
  MatchTrackingData broken = match;
  broken.levelId = shipped.level.id;
  broken.states[1].velX = "1,5";
  const std::vector<Case> cases = {
      {"another level's", match.ToJson(), "the match is of level"},
      {"a number with a comma", broken.ToJson(), "states[1].velX"},
      {"not a record", "[1, 2]", "is not a match record"},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / "match.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReplayMain reads it; each case overwrites the last.
    std::ofstream(file) << c.text;
    std::ostringstream out, err;
    EXPECT_EQ(sim::ReplayMain(file, shipped.file, out, err), 2) << c.what;
    EXPECT_EQ(out.str(), "") << c.what;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.what << ": " << err.str();
  }
}

}  // namespace
}  // namespace golf::testing
