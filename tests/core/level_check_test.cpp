/*
 * Tests the limits a level must keep before it is used. LevelProblems takes a parsed level and
 * returns a list of messages, empty when nothing is wrong, and JoinProblems turns that list into
 * one text. ReadLevel puts the two stages together: it parses JSON into a level and then applies
 * the same checks. The tests start from Course(), a valid level, and change it, so a message can
 * be traced to the change made.
 */
#include "core/level_check.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/tilemap/tile_word.hpp"

namespace golf {
namespace {

// A 10 x 12 floor with a ball and a hole.
LevelData Course() {
  LevelData level;
  level.name = "Check";
  level.mapWidth = 10;
  level.mapHeight = 12;
  // One word per cell, 10 * 12 = 120; a different count is itself reported as a problem.
  level.levelTileMapData.assign(120, engine::TileWord::Make(0, engine::TileWord::kFloorBrush));
  level.objectsData = {{0, {1.5f, 1.5f}, 0, false, 0, 0}, {1, {8.5f, 10.5f}, 0, false, 0, 0}};
  level.easyPath = {{1, {1.5f, 1.5f}}, {0, {8.5f, 10.5f}}};
  return level;
}

TEST(LevelCheck, LevelsWithinTheLimitsPass) {
  EXPECT_TRUE(LevelProblems(Course()).empty());
  // The edges of every limit are still inside it.
  LevelData edge = Course();
  edge.mapWidth = LevelLimits::kMaxMapSide;
  edge.mapHeight = 1;
  edge.levelTileMapData.assign(LevelLimits::kMaxMapSide, 0);
  // 62 letters plus 2 accented ones make 64 characters, the longest name allowed, but 66 bytes in
  // UTF-8.
  edge.name = std::string(LevelLimits::kMaxNameLength - 2, 'n') + "çã";  // characters, not bytes
  edge.objectsData.assign(LevelLimits::kMaxObjects, ObjectData{18, {-8, 9}, 0, false, 0, 0});
  // Positions may lie up to 8 cells outside the map. On this 256 x 1 map x runs from -8 to 264 and
  // y from -8 to 9, so (-8, 9) and (264, -8) touch all four bounds.
  edge.objectsData.back()._position = {264, -8};
  edge.easyPath.clear();
  edge.hardPath.assign(LevelLimits::kMaxPathNodes, BotNode{0, {0, 0}});
  EXPECT_TRUE(LevelProblems(edge).empty()) << JoinProblems(LevelProblems(edge));
  // A new record, nothing built yet.
  EXPECT_TRUE(LevelProblems(LevelData()).empty());
}

TEST(LevelCheck, EachLimitIsNamedWithTheField) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(LevelData&)> change;
    const char* problem;
  };
  // Messages are searched for as substrings, so a case may give just the beginning of the text it
  // expects.
  const Case cases[] = {
      {"wide map",
       [](LevelData& l) {
         // The tile list is resized together with the sides, so the side limit is the one rule
         // this level breaks.
         l.mapWidth = 257;
         l.mapHeight = 1;
         l.levelTileMapData.assign(257, 0);
       },
       "the map is 257 x 1 cells; at most 256 x 256"},
      {"tall map",
       [](LevelData& l) {
         l.mapWidth = 1;
         l.mapHeight = 4000;
         l.levelTileMapData.assign(4000, 0);
       },
       "the map is 1 x 4000 cells"},
      {"short tile list", [](LevelData& l) { l.levelTileMapData.pop_back(); },
       "'levelTileMapData' has 119 words but the map is 10 x 12"},
      {"unknown kind", [](LevelData& l) { l.objectsData[1]._id = 19; },
       "objectsData[1] has kind 19, which no object has"},
      {"negative kind", [](LevelData& l) { l.objectsData[0]._id = -1; },
       "objectsData[0] has kind -1"},
      {"far position",
       [](LevelData& l) {
         l.objectsData[1]._position = {1e30f, 2};
       },
       "objectsData[1] is at (1e+30, 2), beyond 8 cells around the 10 x 12 map"},
      {"just outside",
       [](LevelData& l) {
         // y = -8 is still accepted, so -8.01 shows that the margin ends there and is not rounded.
         l.objectsData[0]._position = {4, -8.01f};
       },
       "objectsData[0] is at"},
      {"not a number", [nan](LevelData& l) { l.objectsData[0]._position.x = nan; },
       "objectsData[0] has a position that is not a finite number"},
      {"bot node",
       [](LevelData& l) {
         l.easyPath[1].nextPos = {-100, 3};
       },
       "easyPath[1] is at (-100, 3)"},
      {"infinite bot node",
       [](LevelData& l) {
         l.normalPath = {{0, {std::numeric_limits<float>::infinity(), 0}}};
       },
       "normalPath[0] has a position that is not a finite number"},
      {"long path", [](LevelData& l) { l.hardPath.resize(LevelLimits::kMaxPathNodes + 1); },
       "'hardPath' has 4097 nodes; at most 4096"},
      {"many objects",
       [](LevelData& l) { l.objectsData.resize(LevelLimits::kMaxObjects + 1, l.objectsData[0]); },
       "it has 1025 objects; at most 1024"},
      {"long name", [](LevelData& l) { l.name = std::string(65, 'x'); },
       "the name is 65 characters long; at most 64"},
  };
  for (const Case& c : cases) {
    LevelData level = Course();
    c.change(level);
    const std::string problems = JoinProblems(LevelProblems(level));
    EXPECT_NE(problems.find(c.problem), std::string::npos) << c.what << ": " << problems;
  }
}

TEST(LevelCheck, ManyProblemsAreListedFirstAndCounted) {
  LevelData level = Course();
  // Kinds 100 to 119 are all unknown, so the 20 added objects give 20 problems. The list keeps the
  // first 8 and closes with a count of the rest, 20 - 8 = 12, which makes 9 entries.
  for (int i = 0; i < 20; ++i) level.objectsData.push_back({100 + i, {1, 1}, 0, false, 0, 0});
  const auto problems = LevelProblems(level);
  ASSERT_EQ(problems.size(), 9u);
  EXPECT_NE(problems[0].find("objectsData[2] has kind 100"), std::string::npos) << problems[0];
  EXPECT_EQ(problems.back(), "12 more");
}

TEST(LevelCheck, ReadLevelParsesThenChecks) {
  LevelData level = Course();
  auto good = ReadLevel(*level.ToJson().value);
  ASSERT_TRUE(good) << good.error;
  EXPECT_TRUE(good.value->SameContent(level));

  // ToJson does not apply the limits, so a level with an unknown kind can still be written; it is
  // refused when read.
  level.objectsData[0]._id = 77;
  auto bad = ReadLevel(*level.ToJson().value);
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.error.find("kind 77"), std::string::npos) << bad.error;
  // This text already fails while being parsed, and ReadLevel passes that error on with the field
  // name.
  EXPECT_NE(ReadLevel(R"({"par":1e999})").error.find("'par'"), std::string::npos);
}

TEST(LevelCheck, KnownKindsAreTheTableOfKinds) {
  // Kinds run without a gap from 0 to 18.
  for (int32_t id = 0; id <= 18; ++id) EXPECT_TRUE(IsKnownObjectKind(id)) << id;
  EXPECT_FALSE(IsKnownObjectKind(19));
  EXPECT_FALSE(IsKnownObjectKind(-1));
}

}  // namespace
}  // namespace golf
