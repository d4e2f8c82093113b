#include "core/world_data.hpp"

#include <gtest/gtest.h>

namespace golf {
namespace {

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
  world.Levels.push_back(LevelData{});  // left over from an earlier Init
  const auto errors = world.Init();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(world.levelsAsset.size(), 4u);
  std::vector<std::string> ids;
  for (const LevelData& level : world.Levels) ids.push_back(level.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"z", "a", "b", "c"}));
}

TEST(WorldData, ALevelTextThatIsNotALevelIsReportedAndLeftOut) {
  WorldData world;
  world.levelsAsset = {{"good.json", LevelText("good", 0)},
                       {"broken.json", std::string(R"({"par":"many"})")}};
  const auto errors = world.Init();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].asset, "broken.json");
  EXPECT_NE(errors[0].reason.find("'par'"), std::string::npos) << errors[0].reason;
  ASSERT_EQ(world.Levels.size(), 1u);
  EXPECT_EQ(world.Levels[0].id, "good");
}

}  // namespace
}  // namespace golf
