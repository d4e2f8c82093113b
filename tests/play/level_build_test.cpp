#include <gtest/gtest.h>

#include <map>

#include "engine/render/render_system.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "play/objects/hole.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {
namespace {

using engine::TileWord::Brush;
using engine::TileWord::Tile;

TEST(LevelBuild, OneCellMapPaintsAFiveByFiveBlock) {
  PlayGame play;
  LevelData level = Course({"B"});
  level.objectsData.clear();  // a bare cell
  level.levelTileMapData = {engine::TileWord::Make(7, engine::TileWord::kFloorBrush)};
  play.Start(level);
  play.Step(1);

  engine::Tilemap& map = *play.manager().tileMap;
  const engine::CellBounds bounds = map.cellBounds();
  EXPECT_EQ(bounds.xMin, -2);
  EXPECT_EQ(bounds.yMin, -2);
  EXPECT_EQ(bounds.width, 5);
  EXPECT_EQ(bounds.height, 5);
  std::map<std::string, int> kinds;
  for (int x = -2; x <= 2; ++x) {
    for (int y = -2; y <= 2; ++y) {
      const uint32_t word = map.GetTileWord(x, y);
      if (Brush(word) == 0 && Tile(word) == 0)
        ++kinds["outer"];
      else if (Brush(word) == engine::TileWord::kBorderBrush && Tile(word) == 0)
        ++kinds["inner"];
      else if (Brush(word) == engine::TileWord::kFloorBrush && Tile(word) == 7)
        ++kinds["stored"];
      else
        ++kinds["other"];
    }
  }
  EXPECT_EQ(kinds["outer"], 16);
  EXPECT_EQ(kinds["inner"], 8);
  EXPECT_EQ(kinds["stored"], 1);
  EXPECT_EQ(kinds["other"], 0);
  EXPECT_EQ(Brush(map.GetTileWord(0, 0)), engine::TileWord::kFloorBrush);
}

TEST(LevelBuild, CameraFramesTheFloorAndALevelWithoutFloorLooksAtFiftyPointFive) {
  struct Case {
    std::vector<std::string> rows;
    float x, y;
  };
  const Case cases[] = {
      // Floor cells x 1..3, y 1..4: centre of (1.5..3.5, 1.5..4.5).
      {{"#####", "#.H.#", "#...#", "#...#", "#.B.#", "#####"}, 2.5f, 3.0f},
      {{"###", "#~#", "###"}, 50.5f, 50.5f},
  };
  for (const Case& c : cases) {
    PlayGame play;
    play.Start(Course(c.rows));
    play.Step(1);
    engine::Transform& camera = *play.manager().cameraTransform;
    ASSERT_TRUE(play.StepUntil([&] { return !play.manager().cameraMoving(); }, 3));
    EXPECT_FLOAT_EQ(camera.localPosition.x, c.x);
    EXPECT_FLOAT_EQ(camera.localPosition.y, c.y);
    EXPECT_FLOAT_EQ(camera.localPosition.z, -10);
    EXPECT_FLOAT_EQ(camera.gameObject().GetComponent<engine::Camera>()->orthographicSize, 11.7f);
  }
}

TEST(LevelBuild, OpeningMoveStartsLeftOfTheCourseAndEndsOnIt) {
  PlayGame play;
  play.Start(Course({"#####", "#.H.#", "#...#", "#.B.#", "#####"}));
  play.Step(1);
  engine::Transform& camera = *play.manager().cameraTransform;
  EXPECT_TRUE(play.manager().cameraMoving());
  EXPECT_LT(camera.localPosition.x, 0);  // on its way in from x = -15
  ASSERT_TRUE(play.StepUntil([&] { return !play.manager().cameraMoving(); }, 2));
  EXPECT_FLOAT_EQ(camera.localPosition.x, 2.5f);
}

TEST(LevelBuild, OpponentCopyStandsOneOffsetRightWithRemoteTags) {
  PlayGame play;
  play.Start(Course({"######", "#.H..#", "#~~::#", "#.B..#", "######"}), GameModes::VersusMode);
  play.Step(2);
  const float offset = play.manager().OpponentOffset();
  ASSERT_GT(offset, 20);

  auto check = [&](const std::string& tag, int expected) {
    auto mine = engine::FindGameObjectsWithTag(tag);
    auto theirs = engine::FindGameObjectsWithTag(tag + "-Remote");
    ASSERT_EQ(static_cast<int>(mine.size()), expected) << tag;
    ASSERT_EQ(theirs.size(), mine.size()) << tag;
    for (size_t i = 0; i < mine.size(); ++i) {
      EXPECT_FLOAT_EQ(theirs[i]->transform().position().x,
                      mine[i]->transform().position().x + offset)
          << tag;
      EXPECT_FLOAT_EQ(theirs[i]->transform().position().y, mine[i]->transform().position().y)
          << tag;
    }
  };
  check("Ball", 1);
  check("Hole", 1);
  check("Water", 2);
  // Both sand containers stand at the origin; the opponent's patches stand at the offset.
  auto* remoteSand = engine::FindWithTag("Sand-Remote");
  ASSERT_NE(remoteSand, nullptr);
  ASSERT_EQ(remoteSand->transform().childCount(), 2);
  EXPECT_FLOAT_EQ(remoteSand->transform().GetChild(0)->position().x, offset + 3.5f);
  EXPECT_FLOAT_EQ(remoteSand->transform().GetChild(0)->position().y, 2.5f);

  EXPECT_TRUE(Ball::remoteBall != nullptr && Ball::remoteBall->isRemoteBall);
  EXPECT_TRUE(Ball::ball != nullptr && !Ball::ball->isRemoteBall);
  EXPECT_NE(Ball::ball, Ball::remoteBall);
}

TEST(LevelBuild, OpponentReplayGetsTheRemoteBallAndTheOffset) {
  PlayGame play;
  Ball* shown = nullptr;
  float shownOffset = 0;
  Seams().showOpponentReplay = [&](Ball& b, std::shared_ptr<MatchTrackingData>, float offset) {
    shown = &b;
    shownOffset = offset;
  };
  play.Start(Course({"#####", "#.H.#", "#.B.#", "#####"}), GameModes::VersusMode);
  play.Step(2);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->gameObject().tag, "Ball-Remote");
  EXPECT_FLOAT_EQ(shownOffset, play.manager().OpponentOffset());
}

TEST(LevelBuild, BattlesAllowAThousandStrokesWhateverTheLevelSays) {
  for (GameModes mode : {GameModes::VersusMode, GameModes::ExploreMode}) {
    PlayGame play;
    play.Start(Course({"#####", "#.H.#", "#.B.#", "#####"}, 2, 4), mode);
    play.Step(1);
    EXPECT_EQ(play.manager().maxStrokes, mode == GameModes::VersusMode ? 1000 : 4);
  }
}

TEST(LevelBuild, EditorWithAnEmptyLevelBuildsNothingAndClearsTheMap) {
  PlayGame play;
  int cleared = 0;
  LevelData empty;
  Seams().okClearMap = [&] { ++cleared; };
  Seams().levelTestData = [&] { return &empty; };
  play.gm->gameMode = GameModes::EditorMode;
  play.gm->testingLevel = false;
  play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  play.Step(2);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(play.manager().placeholdersFather->transform().childCount(), 0);
  EXPECT_FALSE(play.manager().tileMap->cellBounds().width > 0);
}

TEST(LevelBuild, UnknownObjectKindsAreLeftOutAndTheRestIsBuilt) {
  PlayGame play;
  LevelData level = Course({"#####", "#.H.#", "#.B.#", "#####"});
  ObjectData unknown;
  unknown._id = 9999;
  level.objectsData.push_back(unknown);
  play.Start(level);
  play.Step(2);
  EXPECT_NE(engine::FindWithTag("Ball"), nullptr);
  EXPECT_NE(engine::FindWithTag("Hole"), nullptr);
  // Ball, hole and the sand container: nothing for the unknown kind.
  EXPECT_EQ(play.manager().placeholdersFather->transform().childCount(), 3);
}

}  // namespace
}  // namespace golf::testing
