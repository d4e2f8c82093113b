// golf level check: what a designer's level file must be, over hand-made faults and every
// shipped level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/content_loader.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "tests/support/test_app.hpp"
#include "tools/level_check.hpp"

namespace golf::testing {
namespace {

// The folder is fixed when the test is built, so the shipped levels are found whatever directory
// the test is run from.
const std::filesystem::path kAssets = GOLF_SOURCE_ASSETS_DIR;

// An open 5 x 7 floor with a wall across row 3 (cells x 0..2), the ball at the bottom and
// the hole at the top.
LevelData Course() {
  LevelData level;
  level.name = "Check";
  level.mapWidth = 5;
  level.mapHeight = 7;
  // One word per cell: 5 x 7 is 35. The count has to match the map's size, as a level file where
  // it doesn't is reported.
  level.levelTileMapData.assign(35, engine::TileWord::Make(0, engine::TileWord::kFloorBrush));
  // Covers x 0, 1 and 2 of the row and leaves 3 and 4 as open floor.
  for (int x = 0; x < 3; ++x)
    level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(x, 3, 7))] =
        engine::TileWord::Make(0, engine::TileWord::kBorderBrush);
  // The only cell without floor, in the bottom right corner; the "hole on an empty cell" case
  // moves the hole here.
  level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(4, 0, 7))] =
      engine::TileWord::kEmpty;
  // The order matters: the cases below change the ball as objectsData[0] and the hole as [1], and
  // anything they add is reported from [2] on. Positions are cell centres, so (2.5, 1.5) is cell
  // (2, 1).
  level.objectsData = {{0, {2.5f, 1.5f}}, {1, {2.5f, 5.5f}}};
  return level;
}

// The default place is cell (3, 4), plain floor, so an added object brings no placement fault of
// its own. Several may share it, as the clean course below does with six.
ObjectData Thing(int32_t kind, int32_t color, engine::Vector2 at = {3.5f, 4.5f}) {
  ObjectData o;
  o._id = kind;
  o._position = at;
  o.color = color;
  return o;
}

TEST(LevelCheck, ACleanCourseAndItsPairedObjectsPass) {
  LevelData level = Course();
  level.objectsData.push_back(Thing(6, 1));   // door
  level.objectsData.push_back(Thing(7, 1));   // its key
  level.objectsData.push_back(Thing(8, 2));   // lever
  level.objectsData.push_back(Thing(11, 2));  // the laser it switches
  level.objectsData.push_back(Thing(10, 0));  // two portals
  level.objectsData.push_back(Thing(10, 0));
  // Comparing with an empty list, not asking for empty(), makes a failure print the problems
  // found.
  EXPECT_EQ(level_check::CourseProblems(level), std::vector<std::string>{});
}

TEST(LevelCheck, EachFaultIsNamed) {
  // A single change to a good course and the exact line it must produce.
  struct Case {
    const char* what;
    std::function<void(LevelData&)> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"two balls", [](LevelData& l) { l.objectsData.push_back(Thing(0, 0)); },
       "it has 2 balls; it needs exactly one"},
      {"no hole", [](LevelData& l) { l.objectsData.erase(l.objectsData.begin() + 1); },
       "it has 0 holes; it needs exactly one"},
      {"ball in a wall",
       [](LevelData& l) {
         // Cell (1, 3), part of the wall across row 3.
         l.objectsData[0]._position = {1.5f, 3.5f};
       },
       "objectsData[0] (Ball) is at (1.5, 3.5), inside a wall"},
      {"ball off the map",
       [](LevelData& l) {
         // Cell 5, one past the last: a width of 5 has cells 0 to 4.
         l.objectsData[0]._position = {5.5f, 1.5f};
       },
       "objectsData[0] (Ball) is at (5.5, 1.5), outside the 5 x 7 map"},
      {"hole on an empty cell",
       [](LevelData& l) {
         l.objectsData[1]._position = {4.5f, 0.5f};
       },
       "objectsData[1] (Hole) is at (4.5, 0.5), on an empty cell with no course"},
      {"a lone portal", [](LevelData& l) { l.objectsData.push_back(Thing(10, 3)); },
       "objectsData[2] (Portal, colour 3) is one of 1 portals of its colour; portals come in "
       "pairs"},
      {"a door without a key", [](LevelData& l) { l.objectsData.push_back(Thing(6, 2)); },
       "objectsData[2] (Door, colour 2) has no key of its colour"},
      {"a key of another colour than the door",
       [](LevelData& l) {
         // The door lands at [2] and the key at [3]. The door lacks its key too, but the case
         // looks only for the key's line.
         l.objectsData.push_back(Thing(6, 0));
         l.objectsData.push_back(Thing(7, 1));
       },
       "objectsData[3] (Key, colour 1) has no door of its colour"},
      {"a switch with nothing to switch",
       [](LevelData& l) {
         // The object added next has colour 2, so the switch of colour 1 still has nothing to act
         // on.
         l.objectsData.push_back(Thing(9, 1));
         l.objectsData.push_back(Thing(14, 2));
       },
       "objectsData[2] (FloorLightSwitch, colour 1) has no object to switch of its colour"},
  };
  for (const Case& c : cases) {
    // Each case spoils its own fresh course, so faults don't add up from one case to the next.
    LevelData level = Course();
    c.spoil(level);
    const std::vector<std::string> problems = level_check::CourseProblems(level);
    // Looks for the line among all those reported, since one change may break more than one rule.
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.reason), problems.end())
        << c.what << ": got " << ::testing::PrintToString(problems);
  }
}

TEST(LevelCheck, MainPrintsALinePerProblemAndFailsOnlyWhenOneFileDoes) {
  TempDir dir;
  LevelData good = Course();
  LevelData bad = Course();
  // One object breaks two rules, so both the count and the position at [2] must be reported for
  // the same file.
  bad.objectsData.push_back(Thing(0, 0, {1.5f, 3.5f}));  // a second ball, in the wall
  const auto goodFile = dir.path() / "good.json";
  const auto badFile = dir.path() / "bad.json";
  const auto brokenFile = dir.path() / "broken.json";
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before Main reads it.
  std::ofstream(goodFile) << *good.ToJson().value;
  std::ofstream(badFile) << *bad.ToJson().value;
  // Three words where 2 x 2 needs four: this file fails while being read, before its course can be
  // checked.
  std::ofstream(brokenFile) << R"({"name": "x", "mapWidth": 2, "mapHeight": 2,
                                   "levelTileMapData": [1, 2, 3]})";

  std::ostringstream out, err;
  EXPECT_EQ(level_check::Main({goodFile}, {}, out, err), 0);
  EXPECT_EQ(out.str(), "");

  out.str("");
  // none.json was not written, so it stands for a file that can't be opened. The result is 1
  // however many files fail, and the faulty ones don't stop the rest from being checked.
  EXPECT_EQ(
      level_check::Main({goodFile, badFile, brokenFile, dir.path() / "none.json"}, {}, out, err),
      1);
  const std::string text = out.str();
  EXPECT_NE(text.find(badFile.string() + ": it has 2 balls; it needs exactly one\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(badFile.string() + ": objectsData[2] (Ball) is at (1.5, 3.5), inside a wall"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find(brokenFile.string() + ": 'levelTileMapData' has 3 words but the map is 2 x 2"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find((dir.path() / "none.json").string() + ": "), std::string::npos) << text;
  // A good file stays unmentioned even when others in the same run fail.
  EXPECT_EQ(text.find(goodFile.string()), std::string::npos) << text;
}

TEST(LevelCheck, EveryShippedAndTutorialLevelPasses) {
  std::vector<std::filesystem::path> files;
  // Takes only JSON files lying directly in a folder named "levels", so other JSON under the
  // worlds is not read as a course.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets / "worlds"))
    if (entry.path().extension() == ".json" && entry.path().parent_path().filename() == "levels")
      files.push_back(entry.path());
  const std::filesystem::path tutorials = kAssets / "Levels" / "TutorialLevels";
  ASSERT_TRUE(std::filesystem::exists(tutorials / "T1.json"));
  ASSERT_TRUE(std::filesystem::exists(tutorials / "T2.json"));
  files.push_back(tutorials / "T1.json");
  files.push_back(tutorials / "T2.json");
  // Guards against a search that finds nothing: the two tutorials alone would make 2 files, and
  // the check below would pass without having seen a single world level.
  ASSERT_GT(files.size(), 20u);
  std::ostringstream out, err;
  EXPECT_EQ(level_check::Main(files, {}, out, err), 0) << out.str();
}

}  // namespace
}  // namespace golf::testing
