/*
 * Tests how WorldData::Init turns a list of named level texts into the Levels list, sorted by each
 * level's order. Unusable texts come back as errors with asset name and reason, and the other
 * levels still load.
 */
#include "core/world_data.hpp"

#include <gtest/gtest.h>

namespace golf {
namespace {

// Gives the text of a minimal valid level, one cell and one word, in which just id and order vary.
std::string LevelText(const std::string& id, int order) {
  LevelData level;
  level.id = id;
  level.order = order;
  level.mapWidth = 1;
  level.mapHeight = 1;
  level.levelTileMapData = {65536};
  return *level.ToJson().value;
}

TEST(WorldData, InitSkipsMissingAssetsAndOrdersStably) {
  WorldData world;
  world.levelsAsset = {{"c.json", LevelText("c", 2)},
                       {"gone.json", std::nullopt},
                       {"a.json", LevelText("a", 1)},
                       {"b.json", LevelText("b", 1)},
                       {"z.json", LevelText("z", 0)}};
  // Init has to empty Levels first, or this record would stand beside the four loaded ones.
  world.Levels.push_back(LevelData{});  // left over from an earlier Init
  const auto errors = world.Init();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(world.levelsAsset.size(), 4u);
  std::vector<std::string> ids;
  for (const LevelData& level : world.Levels) ids.push_back(level.id);
  // a and b share order 1 and keep their asset order.
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "a", "b", "c"}));
}

TEST(WorldData, ALevelTextThatIsNotALevelIsReportedAndLeftOut) {
  WorldData world;
  std::string far = LevelText("far", 0);
  // 16 is the length of the replaced text. 1e30 fits a float, so this level parses and is refused
  // by the position limit instead.
  far.replace(far.find(R"("objectsData":[])"), 16,
              R"("objectsData":[{"_id":0,"_position":{"x":1e30,"y":0}}])");
  world.levelsAsset = {{"good.json", LevelText("good", 0)},
                       {"broken.json", std::string(R"({"par":"many"})")},
                       {"overflow.json", std::string(R"({"par":1e999})")},
                       {"far.json", far}};
  const auto errors = world.Init();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].asset, "broken.json");
  EXPECT_NE(errors[0].reason.find("'par'"), std::string::npos) << errors[0].reason;
  EXPECT_EQ(errors[1].asset, "overflow.json");
  EXPECT_NE(errors[1].reason.find("'par'"), std::string::npos) << errors[1].reason;
  EXPECT_EQ(errors[2].asset, "far.json");
  EXPECT_NE(errors[2].reason.find("objectsData[0] is at"), std::string::npos) << errors[2].reason;
  ASSERT_EQ(world.Levels.size(), 1u);
  EXPECT_EQ(world.Levels[0].id, "good");
}

}  // namespace
}  // namespace golf
