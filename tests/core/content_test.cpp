/*
 * Checks the shipped game data against the rules that play depends on, and the loader against
 * broken data. Loading has two stages: LoadGameContent reads the settings and worlds, then
 * WorldData::Init turns a world's level files into Levels, so levels can be examined only after
 * Init. ShippedContent does both once and shares the result among its tests. ContentFolder writes
 * a small folder for each test and checks which mistakes are listed as problems and which fail the
 * whole load.
 */
#include "core/content_loader.hpp"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/object_kind_list.hpp"
#include "engine/tilemap/tile_word.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = GOLF_SOURCE_ASSETS_DIR;

// The content is static, one copy for all tests of this fixture, so a test must only read it: a
// change would carry over into the tests that run later.
class ShippedContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = LoadGameContent(kAssets, problems_);
    ASSERT_TRUE(loaded) << loaded.error;
    content_ = new GameContent(std::move(*loaded.value));
    for (auto* list : {&content_->worlds, &content_->versusWorlds}) {
      for (WorldData& world : *list) {
        // Init's errors join the loader's own in problems_, so LoadsWithoutProblems reports both
        // stages.
        for (const auto& e : world.Init()) problems_.push_back(e.asset + ": " + e.reason);
      }
    }
  }
  static void TearDownTestSuite() { delete content_; }

  static GameContent* content_;
  static std::vector<std::string> problems_;
};

GameContent* ShippedContent::content_ = nullptr;
std::vector<std::string> ShippedContent::problems_;

TEST_F(ShippedContent, LoadsWithoutProblems) {
  for (const auto& p : problems_) ADD_FAILURE() << p;
  EXPECT_EQ(content_->gameMode, GameModes::ExploreMode);
  EXPECT_FALSE(content_->developmentBuild);
}

TEST_F(ShippedContent, WorldsAreComplete) {
  ASSERT_GE(content_->worlds.size(), 3u);
  ASSERT_GE(content_->versusWorlds.size(), 3u);
  // Both sets span the two world lists, so an id used in an explore world and again in a versus
  // world fails as well.
  std::set<std::string> uIds;
  std::set<std::string> levelIds;
  for (const auto* list : {&content_->worlds, &content_->versusWorlds}) {
    for (const WorldData& world : *list) {
      EXPECT_EQ(world.uId.size(), 22u) << world.worldName;
      EXPECT_TRUE(uIds.insert(world.uId).second) << world.worldName;
      EXPECT_FALSE(world.tileset.empty()) << world.worldName;
      EXPECT_FALSE(world.worldThumbnail.empty()) << world.worldName;
      // Init leaves out a level it cannot read, so equal sizes mean that every listed level came
      // through.
      EXPECT_EQ(world.Levels.size(), world.levelsAsset.size()) << world.worldName;
      EXPECT_FALSE(world.Levels.empty()) << world.worldName;
      for (const LevelData& level : world.Levels) {
        EXPECT_TRUE(levelIds.insert(level.id).second) << level.name;
      }
    }
  }
  for (const WorldData& world : content_->versusWorlds) {
    EXPECT_TRUE(world.isVersus);
    EXPECT_GT(world.battlePrize, 0);
  }
  EXPECT_GE(content_->worlds.front().Levels.size(), 9u) << "the tutorial runs to level 9";
}

// Every shipped level is a phone-shaped course with its ball and hole on floor cells.
TEST_F(ShippedContent, LevelsArePlayableCourses) {
  for (const auto* list : {&content_->worlds, &content_->versusWorlds}) {
    for (const WorldData& world : *list) {
      // Starts below 0 so that a first order of 0 passes. Orders must rise strictly, which also
      // rules out duplicates.
      int previousOrder = -1;
      for (const LevelData& level : world.Levels) {
        SCOPED_TRACE(world.worldName + " / " + level.name);
        EXPECT_GT(level.order, previousOrder);
        previousOrder = level.order;
        EXPECT_GE(level.mapWidth, 9);
        EXPECT_LE(level.mapWidth, 11);
        EXPECT_GE(level.mapHeight, 14);
        EXPECT_LE(level.mapHeight, 20);
        EXPECT_LE(level.par, level.strokes);
        EXPECT_FALSE(level.name.empty());
        for (uint32_t word : level.levelTileMapData) {
          EXPECT_TRUE(word == engine::TileWord::kEmpty ||
                      (engine::TileWord::Brush(word) >= 1 && engine::TileWord::Brush(word) <= 4));
        }
        // Exactly one ball and one hole, each centred on a floor cell; obstacles may follow.
        for (int kind : {0, 1}) {
          auto isKind = [kind](const ObjectData& o) { return o._id == kind; };
          // Stops the test unless there is exactly one, which keeps the find_if below from
          // returning end and being dereferenced.
          ASSERT_EQ(std::count_if(level.objectsData.begin(), level.objectsData.end(), isKind), 1)
              << "kind " << kind;
          const ObjectData& o =
              *std::find_if(level.objectsData.begin(), level.objectsData.end(), isKind);
          // Cell centres lie at half units: x = 4.5 gives 4, a whole number, while 4.6 gives about
          // 4.1 and fails the floor comparison. The same values then serve as the cell's indices.
          const float cx = o._position.x - 0.5f;
          const float cy = o._position.y - 0.5f;
          EXPECT_EQ(cx, std::floor(cx));
          EXPECT_EQ(cy, std::floor(cy));
          const uint32_t cell = level.TileAt(static_cast<int>(cx), static_cast<int>(cy));
          EXPECT_EQ(engine::TileWord::Brush(cell), engine::TileWord::kFloorBrush);
        }
      }
    }
  }
}

TEST_F(ShippedContent, WorldsRiseInDifficultyAndTheFirstUsesEveryTerrain) {
  for (const auto* list : {&content_->worlds, &content_->versusWorlds}) {
    for (const WorldData& world : *list) {
      int previous = 0;
      for (const LevelData& level : world.Levels) {
        // Equal neighbours are allowed here; the check after the loop makes the last level harder
        // than the first, so a world of one flat difficulty fails.
        EXPECT_GE(level.difficulty, previous) << world.worldName << " / " << level.name;
        previous = level.difficulty;
      }
      EXPECT_GT(world.Levels.back().difficulty, world.Levels.front().difficulty) << world.worldName;
    }
  }
  std::set<uint32_t> brushes;
  for (const LevelData& level : content_->worlds.front().Levels) {
    for (uint32_t word : level.levelTileMapData) {
      if (word != engine::TileWord::kEmpty) brushes.insert(engine::TileWord::Brush(word));
    }
  }
  // The brushes are gathered over all levels of the first world, so one level need not use all
  // four.
  EXPECT_EQ(brushes, (std::set<uint32_t>{1, 2, 3, 4}));
}

// Every obstacle is met on a few courses, not only on the one that introduces it.
TEST_F(ShippedContent, EveryObstacleKindIsOnAtLeastThreeCourses) {
  std::map<int32_t, int> coursesWith;
  for (const auto* list : {&content_->worlds, &content_->versusWorlds}) {
    for (const WorldData& world : *list) {
      for (const LevelData& level : world.Levels) {
        // A set for each level counts a kind once per course: three obstacles of one kind on the
        // same course add 1, not 3.
        std::set<int32_t> kinds;
        for (const ObjectData& o : level.objectsData) kinds.insert(o._id);
        for (int32_t kind : kinds) ++coursesWith[kind];
      }
    }
  }
  // Kinds 0 and 1 are the ball and the hole.
#define GOLF_EXPECT_ON_THREE(id, Name, summary) \
  if (id >= 2) {                                \
    EXPECT_GE(coursesWith[id], 3) << #Name;     \
  }
  // Expands to one check for each listed kind from 2 up. A kind found on no course is created in
  // the map with 0 and fails, so adding a kind to the list also requires courses that use it.
  GOLF_OBJECT_KINDS(GOLF_EXPECT_ON_THREE)
#undef GOLF_EXPECT_ON_THREE
}

// A battle draws a level of the chosen arena that is not among the player's last five: with at
// most three wins only difficulty 0 is drawn, with four to seven difficulty 0 or 1. Every arena
// must keep six and eight such levels, or a new player's draw runs dry.
TEST_F(ShippedContent, EveryArenaHasLevelsForEveryBattleGrade) {
  for (const WorldData& world : content_->versusWorlds) {
    SCOPED_TRACE(world.worldName);
    EXPECT_GE(world.Levels.size(), 10u);
    // The count is cumulative: six levels of difficulty 0 and two of difficulty 1 satisfy both
    // limits below.
    const auto atMost = [&world](int32_t difficulty) {
      return std::count_if(world.Levels.begin(), world.Levels.end(),
                           [difficulty](const LevelData& l) { return l.difficulty <= difficulty; });
    };
    // With the last five levels excluded, six leave at least one to draw, and eight leave at least
    // three.
    EXPECT_GE(atMost(0), 6);
    EXPECT_GE(atMost(1), 8);
  }
}

TEST_F(ShippedContent, ClubsAndCharactersCoverTheirScales) {
  std::map<int32_t, int> clubsPerRarity;
  for (const Club& club : content_->clubs) {
    SCOPED_TRACE(club.clubName);
    ++clubsPerRarity[club.rarity];
    for (const RangeValue& r :
         {club.forceUpgradeRange, club.accuracyUpgradeRange, club.guidLineUpgradeRange}) {
      // Strict, so that upgrading a club raises each of its stats.
      EXPECT_LT(r.min, r.max);
      EXPECT_GE(r.min, 0);
      EXPECT_LE(r.max, 100);
    }
    EXPECT_GT(club.upgradePriceBase, 0);
    EXPECT_GT(club.upgradePriceLevel, 0);
    EXPECT_GE(club.trailColor.keys.size(), 2u);
  }
  // Looking up a missing rarity adds it with 0, so after this loop keys 0, 1 and 2 exist. A size
  // of 3 then proves that no club has a rarity outside them.
  for (int32_t rarity : {0, 1, 2}) EXPECT_GE(clubsPerRarity[rarity], 2) << rarity;
  EXPECT_EQ(clubsPerRarity.size(), 3u);
  std::set<CharType> types;
  for (const CharacterData& c : content_->charactersData) types.insert(c.charType);
  EXPECT_EQ(types.size(), 4u);

  const SaveData& initial = content_->initialPlayerData;
  // A new player must already own the club and the character that the first save selects.
  EXPECT_TRUE(initial.ClubIsUnlocked(initial.equipedClubId));
  EXPECT_TRUE(initial.CharacterIsUnlocked(initial.selectedCharacter));
  EXPECT_EQ(initial.currentTutorialStep, 0);
  // The first save must hold at least half the first arena's prize: a prize of 200 needs 100
  // coins.
  EXPECT_GE(initial.totalCoins, content_->versusWorlds.front().battlePrize / 2);
}

// A scratch copy of a content folder, removed afterwards.
class ContentFolder : public ::testing::Test {
 protected:
  // The test's name keeps the tests of one run in separate folders. A seed can repeat between
  // runs, so whatever an interrupted run left under the same name is removed first.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("core_content_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "content");
    fs::create_directories(root / "worlds" / "w" / "levels");
  }
  void TearDown() override { fs::remove_all(root); }
  // The parent folder must exist already, since a stream that fails to open drops the text
  // silently. The temporary stream closes at the end of the statement, so the file is complete
  // before the loader reads it.
  void Write(const fs::path& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  // The smallest settings these tests load; only the list of worlds varies. The single club has id
  // 0 because ids must match their position.
  void WriteSettings(const std::string& worlds) {
    Write("content/game.json",
          R"({"worlds":)" + worlds + R"(,"clubs":[{"id":0}],"initialPlayerData":{}})");
  }
  fs::path root;
};

// The two bad files surface at different stages: the missing one is reported by LoadGameContent,
// while the malformed one exists and is reported only when Init parses it.
TEST_F(ContentFolder, BadAndMissingLevelFilesAreNamedAndTheWorldKeepsTheRest) {
  WriteSettings(R"(["w"])");
  Write("worlds/w/world.json",
        R"({"uId":"u","levels":["levels/a.json","levels/bad.json","levels/none.json"]})");
  LevelData good;
  good.mapWidth = 1;
  good.mapHeight = 1;
  // A 1 by 1 map needs exactly one cell value. The bad file declares 2 by 2 but gives one value
  // instead of four, so its error names levelTileMapData.
  good.levelTileMapData = {65536};
  Write("worlds/w/levels/a.json", *good.ToJson().value);
  Write("worlds/w/levels/bad.json", R"({"mapWidth":2,"mapHeight":2,"levelTileMapData":[1]})");
  std::vector<std::string> problems;
  auto content = LoadGameContent(root, problems);
  ASSERT_TRUE(content) << content.error;
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("none.json"), std::string::npos) << problems[0];
  WorldData& world = content.value->worlds.at(0);
  const auto errors = world.Init();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].asset.find("bad.json"), std::string::npos);
  EXPECT_NE(errors[0].reason.find("levelTileMapData"), std::string::npos);
  ASSERT_EQ(world.Levels.size(), 1u);
  EXPECT_EQ(world.Levels[0].id, good.id);
}

TEST_F(ContentFolder, PathsThatLeaveTheFolderAreRefused) {
  WriteSettings(R"(["w", "../outside"])");
  // The level path climbs from worlds/w back to content/game.json, a file that does exist, so the
  // refusal comes from the path and not from a missing file.
  Write("worlds/w/world.json", R"({"uId":"u","levels":["../../content/game.json"]})");
  std::vector<std::string> problems;
  auto content = LoadGameContent(root, problems);
  ASSERT_TRUE(content) << content.error;
  // World "w" is not kept either, as its only level was refused.
  EXPECT_TRUE(content.value->worlds.empty());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("not a path inside its folder"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("not a path inside its folder"), std::string::npos) << problems[1];
}

TEST_F(ContentFolder, BrokenSettingsFailTheLoadWithTheReason) {
  // The club sits at place 0 but has id 1. Unlike a bad level path, this fails the whole load, and
  // the reason is in content.error.
  Write("content/game.json", R"({"clubs":[{"id":1}]})");
  std::vector<std::string> problems;
  auto content = LoadGameContent(root, problems);
  EXPECT_FALSE(content);
  EXPECT_NE(content.error.find("game.json"), std::string::npos) << content.error;
  EXPECT_NE(content.error.find("ids must equal their place"), std::string::npos) << content.error;

  // With the file gone, the same call must give a different reason: unreadable settings, not
  // invalid ones.
  fs::remove(root / "content" / "game.json");
  EXPECT_NE(LoadGameContent(root, problems).error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace golf
