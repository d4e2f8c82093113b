// The solo loop through the real scenes, as a player goes: menu, worlds, a level, the result,
// the next level. With GOLF_SCREENSHOT_DIR set, the run also draws and keeps three pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/text.hpp"
#include "menus/explore_window.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/reward_flight.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;

// A straight pull back from the first course's ball that holes it in one.
constexpr Vector2 kHoleInOne{0, -200};

// An unset variable gives an empty path, and so does one set to nothing; the callers take an empty
// path to mean that no pictures are drawn.
std::filesystem::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// Scripts a whole pull on the ball: press on its screen position, drag in equal steps, hold, then
// let go. The script plays as frames are stepped, so the helper steps until it is idle before it
// takes the picture or queues the release. The ASSERT on the camera leaves this helper but not the
// calling test.
void Shoot(MenuGame& g, std::filesystem::path shot = {}) {
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const Vector2 at = camera->WorldToScreenPoint(Ball::ball->position());
  engine::Input& input = g.app.input();
  input.ScriptPress(at);
  input.ScriptWait(2);
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    // With six steps of a pull 200 long, i = 3 puts the finger 100 below the ball and i = 6 the
    // full 200.
    input.ScriptMove(at + kHoleInOne * (static_cast<float>(i) / kSteps));
    input.ScriptWait(1);
  }
  input.ScriptWait(10);
  g.StepUntil([&] { return input.scriptIdle(); }, 5);
  g.Step(2);
  // The finger is still down: the aiming arrow shows.
  if (!shot.empty()) g.app.SaveScreenshot(shot);
  input.ScriptReleaseAt(at + kHoleInOne);
  g.Step(3);
}

// Searches world by world and gives null when the record holds no such level. The pointer leads
// into `record`, which must outlive it.
const SavedLevelData* StoredLevel(const SaveData& record, const std::string& id) {
  for (const SavedWorldData& w : record.playerSavedExploreWorldData)
    for (const SavedLevelData& l : w.levels)
      if (l.levelID == id) return &l;
  return nullptr;
}

TEST(SoloLoop, FromTheMenuThroughTheFirstLevelToItsResultOnDisk) {
  const std::filesystem::path shots = ShotDir();
  engine::AppOptions options;
  options.windowWidth = 720;
  options.windowHeight = 1280;
  MenuGame g({}, options);
  if (!shots.empty()) g.app.EnsureRenderer();
  ASSERT_TRUE(g.MenuReady());
  const int32_t coinsAtStart = g.gm().totalCoins();
  // Copies, because their ids are still needed after the app is torn down below.
  const LevelData first = g.gm().worlds[0].Levels[0];
  const LevelData second = g.gm().worlds[0].Levels[1];

  engine::GameObject* window = engine::Find("ExploreWindow");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->activeSelf()) << "a new run opens on the worlds";
  ExploreGroup& explore = *window->GetComponent<ExploreGroup>();
  ASSERT_FALSE(explore.levelButtons.empty());
  // A level state of 0 is closed, 1 open to play and 2 finished: a new player has the first course
  // open and the second closed.
  EXPECT_EQ(explore.levelButtons[0]->levelState, 1);
  EXPECT_EQ(explore.levelButtons[1]->levelState, 0);
  if (!shots.empty()) {
    g.Step(40);
    g.app.SaveScreenshot(shots / "menu_new_player.png");
  }

  ASSERT_TRUE(g.Press("LevelButton"));
  EXPECT_EQ(g.gm().lastScreen, 2);
  EXPECT_EQ(g.gm().gameMode, GameModes::ExploreMode);
  EXPECT_EQ(g.gm().currentLevelInSequence(), 0);
  EXPECT_TRUE(g.InScene("LoadingScene", 2)) << "play is reached through the loading scene";
  ASSERT_TRUE(g.InScene("InGameScene", 5));
  ASSERT_TRUE(g.LevelReady());
  EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, first.id);
  if (!shots.empty()) g.StepUntil([] { return !CanvasManager::Instance->bannerShowing(); }, 5);

  // An empty path has to be passed on as it is: joined to a file name it would become a relative
  // path, no longer empty, and Shoot would try to save a picture.
  Shoot(g, shots.empty() ? shots : shots / "level_aiming.png");
  FinishLevelCanvas* finish = nullptr;
  // The lambda fills `finish` as it polls, so past this ASSERT it is not null and the later steps
  // use it directly.
  ASSERT_TRUE(g.StepUntil(
      [&] {
        finish = FinishLevelCanvas::Instance;
        return finish != nullptr && finish->showing();
      },
      15))
      << "the ball is holed and the finish screen opens";
  InGameSceneManager& scene = *InGameSceneManager::Instance;
  EXPECT_LE(scene.strokes, first.par);
  EXPECT_TRUE(scene.thisLevelPerformance.gotPar);
  EXPECT_TRUE(scene.thisLevelPerformance.collectedCoins);
  ASSERT_TRUE(g.StepUntil([&] { return finish->sequenceDone(); }, 10));
  if (!shots.empty()) {
    g.Step(44);  // the coins are on their way to the counter
    g.app.SaveScreenshot(shots / "finish_level.png");
  }
  // The label is read once the coin group has stopped showing, since before that the coins are
  // still travelling to the counter.
  ASSERT_TRUE(g.StepUntil([] { return !CoinsMovimentGroup::Instance->IsShowing(); }, 10));
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 300);
  EXPECT_EQ(g.gm().totalCoins(), coinsAtStart + 300);
  EXPECT_EQ(finish->coinLabel->text(), std::to_string(coinsAtStart + 300));
  EXPECT_EQ(g.gm().GetSavedLevelData(second, 0)->levelState, 1) << "level 2 is open";

  // What the device keeps.
  const std::filesystem::path prefsFile = g.game.dir.path() / "prefs.sqlite";
  // Destroying the app first means the record is read back from the file by a fresh Prefs, not
  // from memory. The folder belongs to `g.game`, so it outlives the app; `g.app`, `g.gm()`,
  // `scene` and `finish` must not be used from here on.
  g.game.app.reset();
  engine::Prefs stored(prefsFile);
  auto record = SaveData::FromJson(stored.GetString(std::string(GameManagerGod::kSavedDataKey)));
  ASSERT_TRUE(record) << record.error;
  EXPECT_EQ(record.value->totalCoins, coinsAtStart + 300);
  const SavedLevelData* one = StoredLevel(*record.value, first.id);
  const SavedLevelData* two = StoredLevel(*record.value, second.id);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->levelState, 2);
  EXPECT_TRUE(one->gotPar);
  EXPECT_TRUE(one->collectedCoins);
  EXPECT_EQ(two->levelState, 1);
}

TEST(SoloLoop, NextGoesOnToTheNextLevel) {
  MenuGame g;
  ASSERT_TRUE(g.MenuReady());
  const LevelData second = g.gm().worlds[0].Levels[1];
  ASSERT_TRUE(g.Press("ExploreWindowButton"));
  ASSERT_TRUE(g.Press("LevelButton"));
  ASSERT_TRUE(g.InScene("InGameScene", 5));
  ASSERT_TRUE(g.LevelReady());
  Shoot(g);
  ASSERT_TRUE(g.StepUntil(
      [] {
        return FinishLevelCanvas::Instance != nullptr &&
               FinishLevelCanvas::Instance->sequenceDone();
      },
      20));
  ASSERT_TRUE(g.Press("NextButton"));
  // Waiting for the scene's name would not do here, as the finished level already ran in
  // InGameScene.
  ASSERT_TRUE(g.LevelReady());
  EXPECT_EQ(g.gm().currentLevelInSequence(), 1);
  EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, second.id);
  EXPECT_FALSE(FinishLevelCanvas::Instance->showing());
}

TEST(SoloLoop, TheLastLevelOfAWorldCompletesItAndOpensTheNextWorld) {
  MenuGame g;
  ASSERT_TRUE(g.MenuReady());
  // A first world of one course: its first course is also its last.
  g.gm().worlds[0].Levels.resize(1);
  const LevelData nextWorldFirst = g.gm().worlds[1].Levels[0];
  ASSERT_TRUE(g.Press("ExploreWindowButton"));
  ASSERT_TRUE(g.Press("LevelButton"));
  ASSERT_TRUE(g.InScene("InGameScene", 5));
  ASSERT_TRUE(g.LevelReady());
  Shoot(g);
  ASSERT_TRUE(g.StepUntil(
      [] {
        return FinishLevelCanvas::Instance != nullptr &&
               FinishLevelCanvas::Instance->sequenceDone();
      },
      20));
  // Completion is on the record once the finish screen is done, before Next is pressed.
  EXPECT_TRUE(g.gm().GetSavedWorldData(0)->comleted);

  ASSERT_TRUE(g.Press("NextButton"));
  EXPECT_EQ(g.gm().CurrentWorldIndex(), 1);
  ASSERT_TRUE(g.MenuReady(5)) << "after a world's last course the game goes home";
  engine::GameObject* window = engine::Find("ExploreWindow");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->activeSelf()) << "the menu reopens on the worlds";
  ExploreGroup& explore = *window->GetComponent<ExploreGroup>();
  EXPECT_EQ(explore.currentWorld, 1);
  EXPECT_EQ(explore.levelButtons[0]->levelState, 1);
  // Course numbers run on across worlds: the first world was cut to one course, so the next world
  // begins at 1 + 1 = 2.
  EXPECT_EQ(explore.levelButtons[0]->levelNumber->text(), "2");
  EXPECT_EQ(g.gm().GetSavedLevelData(nextWorldFirst, 1)->levelState, 1);
}

}  // namespace
}  // namespace golf::testing
