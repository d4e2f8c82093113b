/*
 * Builds levels, from rows of characters or from the shipped worlds, and checks the painted tile
 * map, the camera, the physics bodies, the tagged objects and the opponent's copy. In the rows '#'
 * is wall, '.' floor, '~' water, ':' sand, a space an empty cell, 'B' the ball and 'H' the hole.
 * The first row has the highest y, and cell (x, y) covers one world unit, so its centre is at x +
 * 0.5, y + 0.5. Course turns rows into a LevelData, and the game is stepped after loading before
 * the scene is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <fmt/format.h>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/ui/rect_transform.hpp"
#include "play/course_look.hpp"
#include "play/objects/hole.hpp"
#include "play/physics_content.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;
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
  // The painted block reaches two cells beyond the map on every side, 5 x 5 = 25 cells: the stored
  // one, the 8 round it as border walls, and the 16 of the outer ring, whose words hold brush 0
  // and tile 0.
  EXPECT_EQ(kinds["outer"], 16);
  EXPECT_EQ(kinds["inner"], 8);
  EXPECT_EQ(kinds["stored"], 1);
  EXPECT_EQ(kinds["other"], 0);
  EXPECT_EQ(Brush(map.GetTileWord(0, 0)), engine::TileWord::kFloorBrush);
}

// A course `width` x `height` with a wall all round and the ball and hole inside.
std::vector<std::string> WalledCourse(int width, int height) {
  // Needs a width of at least 3 and a height of at least 4. At height 3 both markers would fall on
  // row 1 and B would overwrite H, leaving a course without a hole.
  std::vector<std::string> rows(static_cast<size_t>(height),
                                "#" + std::string(width - 2, '.') + "#");
  rows.front() = rows.back() = std::string(static_cast<size_t>(width), '#');
  rows[1][1] = 'H';
  rows[static_cast<size_t>(height - 2)][1] = 'B';
  return rows;
}

TEST(LevelBuild, TheCameraFramesTheCourseInTheViewTheDisplayLeaves) {
  struct Case {
    const char* what;
    int width, height;
    bool zoomsOut;  // else at the usual half-height of 11.7
  };
  // At the usual half-height the whole display shows 2 * 11.7 = 23.4 cells from top to bottom, and
  // the bars take some of that: 17 rows still fit the band, 26 cannot.
  const Case cases[] = {
      {"small", 5, 6, false},
      {"as tall as the usual zoom shows", 9, 17, false},
      {"tall", 9, 26, true},
      {"wide", 22, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayGame play;
    play.Start(Course(WalledCourse(c.width, c.height)));
    ASSERT_TRUE(play.StepUntilReady());
    const engine::Camera& camera = *engine::Camera::main();
    const engine::Rect view = play.manager().courseView;
    // The canvas leaves a band between its top bar and its bottom buttons.
    ASSERT_GT(view.y, 200);
    // If the view were the whole display, the centring checks below would say nothing about the
    // bars.
    ASSERT_LT(view.y + view.height, 1700);
    // The whole course, its walls included, is inside the band, centred in it.
    const Vector2 low = camera.WorldToScreenPoint({0, 0});
    // One cell is one world unit, so the corners (0, 0) and (width, height) span the course.
    const Vector2 high =
        camera.WorldToScreenPoint({static_cast<float>(c.width), static_cast<float>(c.height)});
    EXPECT_GE(low.x, view.x - 0.01f);
    EXPECT_GE(low.y, view.y - 0.01f);
    EXPECT_LE(high.x, view.x + view.width + 0.01f);
    EXPECT_LE(high.y, view.y + view.height + 0.01f);
    EXPECT_NEAR((low.x + high.x) / 2, view.x + view.width / 2, 0.01f);
    EXPECT_NEAR((low.y + high.y) / 2, view.y + view.height / 2, 0.01f);
    if (c.zoomsOut) {
      // Zoomed out no further than needed: the course meets the band's edges on one axis.
      EXPECT_GT(camera.orthographicSize, 11.7f);
      // The tall course fills the band's height and the wide one its width, so one of the two is
      // enough; 0.05 pixels allow for rounding.
      EXPECT_TRUE(std::fabs((high.x - low.x) - view.width) < 0.05f ||
                  std::fabs((high.y - low.y) - view.height) < 0.05f);
    } else {
      EXPECT_FLOAT_EQ(camera.orthographicSize, 11.7f);
    }
  }
}

TEST(LevelBuild, EveryShippedCourseStandsBetweenTheTopBarAndTheBottomButtons) {
  PlayGame play;
  GameManagerGod& gm = *play.gm;
  gm.gameMode = GameModes::ExploreMode;
  int played = 0;
  for (int32_t w = 0; w < static_cast<int32_t>(gm.worlds.size()); ++w) {
    for (int32_t k = 0; k < static_cast<int32_t>(gm.worlds[static_cast<size_t>(w)].Levels.size());
         ++k) {
      const LevelData& level = gm.worlds[static_cast<size_t>(w)].Levels[static_cast<size_t>(k)];
      SCOPED_TRACE(fmt::format("{}:{} {}", w, k, level.name));
      gm.CurrentWorldIndex(w);
      // The world and the place in the sequence both have to be set before the scene loads,
      // because they decide which level is built.
      gm.currentLevelInSequence() = gm.GetSequencedLevelCount(k);
      play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
      ASSERT_TRUE(play.StepUntilReady());
      CanvasManager& canvas = *CanvasManager::Instance;
      // These rects are compared with camera points directly, so canvas units and display pixels
      // must be the same size here.
      auto rect = [](engine::GameObject* part) {
        return part->GetComponent<engine::ui::RectTransform>()->CanvasRect();
      };
      const engine::Rect bar = rect(canvas.topBar);
      // The band starts at the higher of the two top edges, since the powerups and the character
      // need not end at the same height. y grows upward, so bar.y is the top bar's lower edge.
      const float bottom =
          std::max(rect(canvas.powerupsGroup).y + rect(canvas.powerupsGroup).height,
                   rect(canvas.characterAnchor).y + rect(canvas.characterAnchor).height);
      const engine::Camera& camera = *engine::Camera::main();
      for (int32_t x = 0; x < level.mapWidth; ++x) {
        for (int32_t y = 0; y < level.mapHeight; ++y) {
          // Only floor, water and sand are held to the band; walls and empty cells may run under
          // the bars.
          const uint32_t brush = Brush(level.TileAt(x, y));
          if (brush != engine::TileWord::kFloorBrush && brush != engine::TileWord::kWaterBrush &&
              brush != engine::TileWord::kSandBrush)
            continue;
          const Vector2 low =
              camera.WorldToScreenPoint({static_cast<float>(x), static_cast<float>(y)});
          const Vector2 high = camera.WorldToScreenPoint({x + 1.0f, y + 1.0f});
          ASSERT_TRUE(low.x >= 0 && high.x <= 1080 && low.y >= bottom && high.y <= bar.y)
              << "cell " << x << "," << y << " is drawn at " << low.x << "," << low.y << " .. "
              << high.x << "," << high.y;
        }
      }
      ++played;
    }
  }
  // Without this, an empty list of worlds would pass with nothing checked.
  EXPECT_GE(played, 30);
}

TEST(LevelBuild, ALevelWithoutFloorLooksAtFiftyPointFive) {
  // The floor's bounding box starts from 100 down and 0 up: with no floor it stays there.
  PlayGame play;
  play.Start(Course({"###", "#~#", "###"}));
  play.Step(1);
  ASSERT_TRUE(play.StepUntil([&] { return !play.manager().cameraMoving(); }, 3));
  engine::Transform& camera = *play.manager().cameraTransform;
  // Halfway between 100 and 0 is 50, and half a cell more, to reach a cell's centre, gives 50.5.
  EXPECT_FLOAT_EQ(camera.localPosition().x, 50.5f);
  EXPECT_FLOAT_EQ(camera.localPosition().y, 50.5f);
  EXPECT_FLOAT_EQ(camera.localPosition().z, -10);
  EXPECT_FLOAT_EQ(camera.gameObject().GetComponent<engine::Camera>()->orthographicSize, 11.7f);
}

TEST(LevelBuild, OpeningMoveStartsLeftOfTheCourseAndEndsOnIt) {
  PlayGame play;
  play.Start(Course({"#####", "#.H.#", "#...#", "#.B.#", "#####"}));
  play.Step(1);
  engine::Transform& camera = *play.manager().cameraTransform;
  EXPECT_TRUE(play.manager().cameraMoving());
  EXPECT_LT(camera.localPosition().x, 0);  // on its way in from x = -15
  ASSERT_TRUE(play.StepUntil([&] { return !play.manager().cameraMoving(); }, 2));
  // The floor spans cells 1 to 3, so its middle is (1 + 3) / 2 + 0.5 = 2.5.
  EXPECT_FLOAT_EQ(camera.localPosition().x, 2.5f);
}

TEST(LevelBuild, WaterAndSandCellsShareOneBodyAndEachKeepsATriggerOfItsOwn) {
  // The same course with water and sand, and with floor in their place, alone and as a battle
  // (the opponent's copy too): all the cells together add one body, whatever their number.
  const std::vector<std::string> wet = {"######", "#.H..#", "#~~::#", "#~.:.#", "#.B..#", "######"};
  const std::vector<std::string> dry = {"######", "#.H..#", "#....#", "#....#", "#.B..#", "######"};
  for (GameModes mode : {GameModes::ExploreMode, GameModes::VersusMode}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Each count comes from a game of its own that is gone when the lambda returns, so one
    // layout's bodies do not add to the other's count.
    auto bodies = [mode](const std::vector<std::string>& rows) {
      PlayGame play;
      play.Start(Course(rows), mode);
      play.Step(2);
      return engine::PhysicsWorld::Active()->bodyCount();
    };
    // The wet course has 3 water and 3 sand cells, and a battle doubles them, yet the difference
    // stays 1 body. A body per cell would give 6 and 12.
    EXPECT_EQ(bodies(wet), bodies(dry) + 1);
  }
  PlayGame play;
  play.Start(Course(wet));
  play.Step(2);
  const auto water = engine::FindGameObjectsWithTag("Water");
  ASSERT_EQ(water.size(), 3u);
  for (engine::GameObject* cell : water) {
    const engine::Collider2D* trigger = cell->GetComponent<engine::Collider2D>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_EQ(trigger->shapeCount(), 1);
    // Where the cell stands, the trigger's size (and Box2D's thin skin round it).
    const engine::Bounds2D b = trigger->bounds();
    EXPECT_NEAR(b.center().x, cell->transform().position().x, 1e-5f);
    EXPECT_NEAR(b.center().y, cell->transform().position().y, 1e-5f);
    EXPECT_NEAR(b.size().x, physics_content::kWaterTriggerSize, 0.03f);
  }
}

TEST(LevelBuild, OpponentCopyStandsOneOffsetRightWithRemoteTags) {
  PlayGame play;
  play.Start(Course({"######", "#.H..#", "#~~::#", "#.B..#", "######"}), GameModes::VersusMode);
  play.Step(2);
  const float offset = play.manager().OpponentOffset();
  ASSERT_GT(offset, 20);

  // Pairs the i-th object with the i-th remote one, so both searches must return the cells in the
  // same order. The size checks are fatal because the loop indexes both lists.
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
  // The first ':' stands at x = 3, y = 2, so its centre is (3.5, 2.5), moved right by the offset.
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
  // Stands in for the opponent's replay viewer and keeps what the build hands it: the ball to move
  // and how far right the copy stands.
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
    // The level allows 4 strokes, so a battle that took its limit from the level would show 4
    // instead of 1000.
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
  // The seam hands out an address, so the empty level must live until the scene has loaded.
  Seams().levelTestData = [&] { return &empty; };
  play.gm->gameMode = GameModes::EditorMode;
  play.gm->testingLevel = false;
  play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  play.Step(2);
  // Exactly one call: an empty level asks the editor to clear its map instead of painting one.
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(play.manager().placeholdersFather->transform().childCount(), 0);
  EXPECT_FALSE(play.manager().tileMap->cellBounds().width > 0);
}

// Builds `level` as the editor opens it (every wall drawn) or as play does, through its first
// frames.
void Open(PlayGame& play, const LevelData& level, GameModes mode) {
  // The editor gets the level through a seam that holds only a reference, so the level has to
  // outlive the load; play gets it through Start.
  if (mode == GameModes::EditorMode) {
    Seams().levelTestData = [&level] { return &level; };
    play.gm->gameMode = GameModes::EditorMode;
    play.gm->testingLevel = false;
    play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  } else {
    play.Start(level);
  }
  play.Step(2);
}

TEST(LevelBuild, WallsNoBallCanTouchAreSpaceThatStillStopsOnlyInPlay) {
  // Top row first: y = 3 down to y = 0. The floor runs out to the map's right edge.
  const LevelData level = Course({"######", "#B.H..", "######", "######"});
  struct Cell {
    int x, y;
    bool drawn;  // keeps the wall brush; else tile kept, brush 0: solid and drawn as nothing
    const char* what;
  };
  // A wall stays drawn when one of its eight neighbours is floor. The floor is y = 2, x = 1 to 5:
  // (0, 3) touches (1, 2) at a corner and (6, 2) touches (5, 2), while (0, 0), (6, 0) and (3, 4)
  // are two rows away and (-1, 2) two columns.
  const Cell cells[] = {
      {2, 1, true, "the level's wall beside the floor"},
      {0, 3, true, "the level's wall at a corner of the floor"},
      {6, 2, true, "the border beside floor that reaches the map's edge"},
      {6, 3, true, "the border diagonal to that floor"},
      {0, 0, false, "the level's wall two cells from the floor"},
      {6, 0, false, "the border beside walls only"},
      {-1, 2, false, "the border behind the level's own wall"},
      {3, 4, false, "the border above the level's top wall"},
  };
  for (GameModes mode : {GameModes::ExploreMode, GameModes::EditorMode}) {
    SCOPED_TRACE(mode == GameModes::EditorMode ? "editor" : "play");
    PlayGame play;
    Open(play, level, mode);
    engine::Tilemap& map = *play.manager().tileMap;
    for (const Cell& c : cells) {
      SCOPED_TRACE(c.what);
      const uint32_t word = map.GetTileWord(c.x, c.y);
      const bool drawn = c.drawn || mode == GameModes::EditorMode;  // the editor shows all
      EXPECT_EQ(Brush(word), drawn ? engine::TileWord::kBorderBrush : 0u);
      EXPECT_EQ(Tile(word), 0);
      if (mode == GameModes::ExploreMode) {
        // The half moves the probe from the cell's corner to its centre. A collider must be there
        // for the undrawn walls too, or a ball could pass through them.
        EXPECT_NE(engine::Physics2D::OverlapPoint({c.x + 0.5f, c.y + 0.5f}), nullptr);
      }
    }
  }
}

TEST(LevelBuild, EmptyCellsOpenOntoTheFloorKeepTheWallsBesideThemAndAClosedPocketDoesNot) {
  // Top row first: y = 4 down to y = 0. (3, 2) and (3, 3) are empty and open onto the floor;
  // (5, 2) is an empty pocket walled in.
  const LevelData level = Course({"#######", "#.. ###", "#.. # #", "#B.####", "#######"});
  struct Cell {
    int x, y;
    bool drawn;
    const char* what;
  };
  // Reach spreads from the floor through empty cells: (2, 2) leads to (3, 2) and (3, 3), so the
  // walls round those stay drawn, corners included. (5, 2) is cut off by walls, and a wall whose
  // only open neighbour is that pocket becomes space.
  const Cell cells[] = {
      {4, 2, true, "the wall beside empty cells joined to the floor"},
      {4, 4, true, "the wall diagonal to such a cell"},
      {4, 1, true, "the wall below such a cell's corner"},
      {5, 3, false, "the wall over the closed pocket"},
      {6, 2, false, "the wall beside the closed pocket"},
      {7, 2, false, "the border beside the closed pocket's wall"},
  };
  // The painted map as the editor leaves it (every wall drawn), and as play leaves it.
  auto built = [&level](GameModes mode) {
    PlayGame play;
    Open(play, level, mode);
    std::map<std::pair<int, int>, uint32_t> words;
    const engine::Tilemap& map = *play.manager().tileMap;
    const engine::CellBounds b = map.cellBounds();
    for (int x = b.xMin; x < b.xMax(); ++x)
      for (int y = b.yMin; y < b.yMax(); ++y) words[{x, y}] = map.GetTileWord(x, y);
    return words;
  };
  // The editor's map is the state before walls are turned to space and play's is the state after
  // it, so the two serve as input and expected output below.
  const auto painted = built(GameModes::EditorMode);
  const auto played = built(GameModes::ExploreMode);
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Brush(played.at({c.x, c.y})), c.drawn ? engine::TileWord::kBorderBrush : 0u);
  }
  // A map painted beyond the level's block (read cell by cell) comes out the same.
  PlayGame play;
  play.Start(level);
  auto& map = engine::CreateObject("Map").AddComponent<engine::Tilemap>();
  map.SetTileWord(40, 40, engine::TileWord::Make(0, engine::TileWord::kBorderBrush));
  for (const auto& [at, word] : painted) map.SetTileWord(at.first, at.second, word);
  // Run directly on the editor's words; given only the map and the level's size, it has to arrive
  // at the words play ended with.
  DrawOutOfReachAsSpace(map, level.mapWidth, level.mapHeight);
  for (const auto& [at, word] : played)
    EXPECT_EQ(map.GetTileWord(at.first, at.second), word) << at.first << ", " << at.second;
  // No floor is near this wall, yet it keeps its brush: a cell this far outside the level's block
  // is left as it was.
  EXPECT_EQ(Brush(map.GetTileWord(40, 40)), engine::TileWord::kBorderBrush);
}

TEST(LevelBuild, UnknownObjectKindsAreLeftOutAndTheRestIsBuilt) {
  PlayGame play;
  LevelData level = Course({"#####", "#.H.#", "#.B.#", "#####"});
  ObjectData unknown;
  // A kind the build does not know. The count of 3 below would be 4 if it left even an empty
  // object behind.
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
