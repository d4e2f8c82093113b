// The tutorial through the real game, headless, from a data folder with nothing in it: every
// lesson is answered with scripted taps and drags, the courses are holed with shots from the
// shipped shot lists, and the player ends in the main menu past every step. With
// GOLF_SCREENSHOT_DIR set the run also keeps pictures of some lessons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/launcher.hpp"
#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "economy/box_screens.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/explore_window.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "menus/reward_flight.hpp"
#include "menus/tutorial_canvas.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_seams.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
namespace Prefs = engine::PlayerPrefs;

struct Shot {
  Vector2 direction;
  float force = 0;
};

// The shot list that holes level `index` (from 0) of the first world.
std::vector<Shot> ShotsFor(int index) {
  std::ostringstream name;
  name << "solo_0_" << (index < 9 ? "0" : "") << index + 1 << ".json";
  std::ifstream in(fs::path(GOLF_TEST_SOURCE_DIR) / "tests/levels/solutions" / name.str());
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Shot> shots;
  const nlohmann::json list = nlohmann::json::parse(text.str());
  for (const auto& s : list.at("shots"))
    shots.push_back({{s["direction"][0].get<float>(), s["direction"][1].get<float>()},
                     s["force"].get<float>()});
  return shots;
}

fs::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

// The game as `golf` starts it, with the embedded cloud database, on an empty data folder.
class TutorialGame {
 public:
  explicit TutorialGame(const fs::path& folder) : app(Options(folder)) {
    Seams() = {};
    MenuHooks() = {};
    RegisterScenes(app);
    StartOnlineServices(app, {});
    MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    if (!ShotDir().empty()) app.EnsureRenderer();
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  ~TutorialGame() {
    FinishOnlineWork(app);
    Seams() = {};
    MenuHooks() = {};
  }

  static engine::AppOptions Options(const fs::path& folder) {
    engine::AppOptions o = HeadlessOptions(folder);
    o.windowWidth = 540;
    o.windowHeight = 960;
    return o;
  }

  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  int32_t step() { return gm().playerData.currentTutorialStep; }

  // Frames until `done`, on the wall clock: the database works on threads of its own.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 60) {
    const double deadline = app.realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (app.realtimeSinceStartup() > deadline) return false;
      app.Frame();
    }
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app.Frame();
  }
  bool Shown(const engine::GameObject* part) {
    return part != nullptr && part->activeInHierarchy();
  }
  bool WaitShown(engine::GameObject* CanvasTutorial::*part) {
    return StepUntil([&] {
      return CanvasTutorial::Instance != nullptr && Shown(CanvasTutorial::Instance->*part);
    });
  }
  bool Tap(const std::string& control) {
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); });
    Frames(2);
    return true;
  }
  void TapAt(const engine::GameObject& object) {
    app.input().ScriptTap(engine::ui::ControlCenter(object));
    StepUntil([this] { return app.input().scriptIdle(); });
    Frames(2);
  }
  void Shoot(const std::string& picture = {});
  bool LevelReady() {
    return StepUntil([] {
      auto* m = InGameSceneManager::Instance;
      Ball* b = Ball::ball;
      return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
             b->canBeShooted && b->ballState == Ball::BallState::Stoped;
    });
  }
  bool FinishShown() {
    return StepUntil([] {
      return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->showing() &&
             FinishLevelCanvas::Instance->sequenceDone();
    });
  }
  // Plays the current level's shot list; then, in solo, waits for the finish screen.
  bool PlayShots(int index) {
    for (const Shot& shot : ShotsFor(index)) {
      if (!LevelReady()) return false;
      pending_ = shot;
      Shoot();
    }
    return true;
  }
  bool HoleLevel(int index) { return PlayShots(index) && FinishShown(); }
  void Picture(const std::string& name) {
    if (ShotDir().empty()) return;
    Frames(30);
    StepUntil([] {
      return CoinsMovimentGroup::Instance == nullptr || !CoinsMovimentGroup::Instance->IsShowing();
    });
    app.SaveScreenshot(ShotDir() / name);
  }

  engine::App app;
  Shot pending_;
};

// A finger pulls back from the ball against the shot's direction and lets go: the pull's
// length in world units squared gives the raw strength (force = (raw - 1) / 0.9).
void TutorialGame::Shoot(const std::string& picture) {
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(Ball::ball, nullptr);
  const Vector2 ball = Ball::ball->position();
  const Vector2 unit = pending_.direction.Normalized();
  const float pull = std::sqrt(pending_.force * 0.9f + 1);
  engine::Input& input = app.input();
  input.ScriptPress(camera->WorldToScreenPoint(ball));
  input.ScriptWait(2);
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    input.ScriptMove(camera->WorldToScreenPoint(ball - unit * (pull * i / kSteps)));
    input.ScriptWait(1);
  }
  StepUntil([&] { return input.scriptIdle(); });
  Frames(2);
  if (!picture.empty()) Picture(picture);
  input.ScriptReleaseAt(camera->WorldToScreenPoint(ball - unit * pull));
  Frames(3);
}

// What the versus lobby and its result screen would do, standing in for them: the battle is
// played through play in versus mode on the given level, and its end counts the battle.
void InstallBattleDouble(TutorialGame& g, int& battlesCounted) {
  Seams().showFinishVersusScreen = [&g, &battlesCounted] {
    g.gm().AddBattle(true);
    g.gm().SavePlayerData();
    ++battlesCounted;
    if (InGameSceneManager::Instance != nullptr) InGameSceneManager::Instance->Home();
  };
}

void StartBattleDouble(TutorialGame& g) {
  GameManagerGod& gm = g.gm();
  gm.gameMode = GameModes::VersusMode;
  gm.tutorialVersusLevelData = gm.worlds[0].Levels[0];
  gm.sceneToLoad = "InGameScene";
  g.app.LoadScene("LoadingScene");
}

bool InMenu(TutorialGame& g) {
  return g.StepUntil([&] {
    return InitialSceneManager::Instance != nullptr &&
           g.app.activeScene().name() == InitialSceneManager::kSceneName;
  });
}

TEST(Tutorial, ANewPlayerIsLedThroughEveryStepToTheMainMenu) {
  TempDir folder;
  TutorialGame g(folder.path());
  ASSERT_TRUE(g.StepUntil([] { return GameManagerGod::Instance != nullptr; }));
  ASSERT_FALSE(Prefs::HasKey(std::string(GameManagerGod::kSavedDataKey))) << "a fresh folder";

  // Character choice, before the first course is built.
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::characterGroup));
  EXPECT_EQ(g.app.activeScene().name(), "InGameScene");
  EXPECT_EQ(g.step(), 0);
  EXPECT_TRUE(g.Shown(CanvasTutorial::Instance->brainBotPopup));
  g.Picture("tutorial_choose.png");
  ASSERT_TRUE(g.Tap("CharacterButton1"));
  EXPECT_EQ(g.step(), 1);
  EXPECT_EQ(g.gm().selectedCharacter(), 1);
  EXPECT_TRUE(g.gm().playerData.CharacterIsUnlocked(1));

  // Aiming: the ball is held until the hand shows, then a pull above strength 3 ends the step.
  ASSERT_TRUE(g.LevelReady());
  ASSERT_NE(CanvasManager::Instance, nullptr);
  EXPECT_FALSE(g.Shown(CanvasManager::Instance->pauseButton));
  EXPECT_FALSE(g.Shown(CanvasManager::Instance->powerupsGroup));
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::hand));
  g.Picture("tutorial_aiming.png");
  ASSERT_NE(Ball::ball, nullptr);
  EXPECT_TRUE(Ball::ball->canInteract);
  g.pending_ = ShotsFor(0)[0];
  g.Shoot();
  EXPECT_EQ(g.step(), 2);
  EXPECT_FALSE(g.Shown(CanvasTutorial::Instance->hand));
  ASSERT_TRUE(g.FinishShown());
  ASSERT_NE(FinishLevelCanvas::Instance->homeButton, nullptr);
  EXPECT_FALSE(g.Shown(&FinishLevelCanvas::Instance->homeButton->gameObject()))
      << "no way home before the solo lessons end";

  // Levels 2 and 3 show nothing; the stroke lesson waits for level 4 (index 3).
  for (int level = 1; level <= 2; ++level) {
    ASSERT_TRUE(g.Tap("NextButton"));
    ASSERT_TRUE(g.LevelReady());
    EXPECT_EQ(g.gm().currentLevelInSequence(), level);
    g.Frames(120);
    EXPECT_FALSE(CanvasTutorial::Instance->lessonShowing()) << "level " << level;
    EXPECT_EQ(g.step(), 2);
    ASSERT_TRUE(g.HoleLevel(level));
  }
  ASSERT_TRUE(g.Tap("NextButton"));
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::strokesHighlight));
  EXPECT_FALSE(Ball::ball->canInteract) << "the ball waits for the lesson";
  g.Frames(70);
  g.Picture("tutorial_strokes.png");
  ASSERT_TRUE(g.Tap("Back"));
  EXPECT_EQ(g.step(), 3);
  EXPECT_TRUE(Ball::ball->canInteract);

  // The first club box, on the same level's finish screen.
  EXPECT_EQ(CanvasTutorial::Instance->lessonShowing(), TutorialStep::ReceiveClubBox);
  ASSERT_TRUE(g.HoleLevel(3));
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::clubBoxPanel));
  g.Picture("tutorial_club_box.png");
  ASSERT_TRUE(g.Tap("GotClubBoxButton"));
  EXPECT_EQ(g.step(), 4);
  EXPECT_EQ(Prefs::GetInt(CanvasTutorial::RECEIVED_CLUB_BOX_KEY), 1);
  EXPECT_TRUE(g.gm().playerData.ClubIsUnlocked(1));
  EXPECT_EQ(g.gm().equipedClubId(), 1);
  // The box screen opens on a tap and closes on another.
  ASSERT_TRUE(g.StepUntil([] { return engine::Find("ClubBox") != nullptr; }));
  for (int i = 0; i < 6 && engine::Find("ClubBox") != nullptr; ++i) {
    g.TapAt(*engine::Find("ClubBox"));
    g.Frames(90);
  }
  EXPECT_EQ(engine::Find("ClubBox"), nullptr) << "the box screen closes";

  // The name creates the online record and the game goes to the menu's battles.
  ASSERT_TRUE(g.Tap("NextButton"));
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::nameScreen));
  EXPECT_EQ(Ball::ball, nullptr) << "the name's level is not built";
  ASSERT_TRUE(g.Tap("ConfirmNameButton"));
  EXPECT_EQ(g.step(), 4) << "an empty name is refused";
  CanvasTutorial::Instance->nameInput->SetText("  Ana   Lua  ");
  g.Picture("tutorial_name.png");
  ASSERT_TRUE(g.Tap("ConfirmNameButton"));
  EXPECT_EQ(g.gm().playerName(), "Ana Lua");
  EXPECT_EQ(g.step(), 5);
  ASSERT_TRUE(InMenu(g));
  ASSERT_TRUE(
      g.StepUntil([] { return Prefs::HasKey("UserID") && !FirestoreManager::CreatingUser(); }));
  EXPECT_EQ(g.gm().lastScreen, static_cast<int32_t>(WindowType::Versus));

  // Two battles; the second ends the step.
  int battles = 0;
  InstallBattleDouble(g, battles);
  for (int b = 0; b < CanvasTutorial::TUTORIAL_BATTLES_COUNT; ++b) {
    EXPECT_EQ(g.step(), 5);
    StartBattleDouble(g);
    ASSERT_TRUE(g.LevelReady());
    EXPECT_EQ(CanvasTutorial::Instance, nullptr) << "no overlay in battles";
    ASSERT_TRUE(g.PlayShots(0));
    ASSERT_TRUE(g.StepUntil([&] { return battles == b + 1; }));
    ASSERT_TRUE(InMenu(g));
  }
  EXPECT_EQ(g.step(), 6);

  // Solo again, from the worlds: levels 5 to 7, the free power-ups on level 8's finish screen,
  // and their use on level 9.
  g.gm().gameMode = GameModes::ExploreMode;
  ASSERT_TRUE(g.Tap("ExploreWindowButton"));
  auto* explore = engine::Find("ExploreWindow")->GetComponent<ExploreGroup>();
  ASSERT_NE(explore, nullptr);
  g.Frames(30);
  g.TapAt(explore->levelButtons[4]->gameObject());
  ASSERT_TRUE(g.LevelReady());
  for (int level = 4; level <= 7; ++level) {
    EXPECT_EQ(g.gm().currentLevelInSequence(), level);
    EXPECT_FALSE(g.Shown(CanvasManager::Instance->powerupsGroup)) << "level " << level;
    EXPECT_TRUE(g.Shown(CanvasManager::Instance->pauseButton)) << "level " << level;
    ASSERT_TRUE(g.HoleLevel(level)) << "level " << level;
    if (level < 7) {
      ASSERT_TRUE(g.Tap("NextButton"));
    }
  }
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::freeAnalysers));
  const int32_t trajectories = g.gm().totalPowerupTrajectory();
  g.Picture("tutorial_powerups.png");
  ASSERT_TRUE(g.Tap("GotTrajectoryButton"));
  g.Frames(2);
  EXPECT_EQ(g.gm().totalPowerupTrajectory(), trajectories + CanvasTutorial::kFreeTrajectories);
  EXPECT_EQ(g.step(), 7);

  ASSERT_TRUE(g.Tap("NextButton"));
  ASSERT_TRUE(g.WaitShown(&CanvasTutorial::powerupPrompt));
  EXPECT_TRUE(g.Shown(CanvasManager::Instance->powerupsGroup));
  EXPECT_FALSE(Ball::ball->canInteract);
  ASSERT_TRUE(g.Tap("UsePowerupButton"));
  EXPECT_EQ(g.step(), 8) << "every step done";
  EXPECT_TRUE(Ball::ball->powerupBallTrajectory);
  EXPECT_TRUE(Ball::ball->canInteract);
  EXPECT_EQ(g.gm().totalPowerupTrajectory(), trajectories + CanvasTutorial::kFreeTrajectories - 1);
  ASSERT_TRUE(g.HoleLevel(8));
  EXPECT_TRUE(g.Shown(&FinishLevelCanvas::Instance->homeButton->gameObject()));
  ASSERT_TRUE(g.Tap("HomeButton"));
  ASSERT_TRUE(InMenu(g));
  EXPECT_TRUE(g.gm().HasCompletedTutorial(TutorialStep::Last));
}

// A player who leaves in the middle of a lesson meets it again: the step was saved when the
// character was chosen, so the next start is the aiming lesson, not the choice.
TEST(Tutorial, QuittingMidLessonResumesAtTheSameStep) {
  TempDir folder;
  {
    TutorialGame g(folder.path());
    ASSERT_TRUE(g.WaitShown(&CanvasTutorial::characterGroup));
    ASSERT_TRUE(g.Tap("CharacterButton0"));
    ASSERT_TRUE(g.WaitShown(&CanvasTutorial::hand));
    EXPECT_EQ(g.step(), 1);
  }
  TutorialGame again(folder.path());
  ASSERT_TRUE(again.WaitShown(&CanvasTutorial::hand));
  EXPECT_EQ(again.step(), 1);
  EXPECT_EQ(again.gm().currentLevelInSequence(), 0);
  EXPECT_FALSE(again.Shown(CanvasTutorial::Instance->characterGroup));
  EXPECT_EQ(CanvasTutorial::Instance->lessonShowing(), TutorialStep::TouchAndDrag);
}

// The club was handed out but the game closed before the step was saved: the box lesson is
// passed over at once and the club is not given again.
TEST(Tutorial, AClubAlreadyHandedOutIsNotGivenTwice) {
  TempDir folder;
  {
    engine::Prefs prefs(folder.path() / "prefs.sqlite");
    std::vector<std::string> problems;
    auto content = LoadGameContent(GOLF_TEST_ASSETS_DIR, problems);
    ASSERT_TRUE(content);
    SaveData record = content.value->initialPlayerData;
    record.currentTutorialStep = static_cast<int32_t>(TutorialStep::ReceiveClubBox);
    record.currentLevelInSequence = CanvasTutorial::STAGE_RECEIVE_CLUB_BOX;
    record.SetClubUnlocked(CanvasTutorial::kFirstClubId);
    ASSERT_TRUE(prefs.SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson()));
    ASSERT_TRUE(prefs.SetInt(CanvasTutorial::RECEIVED_CLUB_BOX_KEY, 1));
  }
  TutorialGame g(folder.path());
  ASSERT_TRUE(g.LevelReady());
  const size_t clubs = g.gm().playerData.clubs.size();
  ASSERT_TRUE(g.StepUntil([&] { return g.step() == 4; }));
  ASSERT_TRUE(g.HoleLevel(CanvasTutorial::STAGE_RECEIVE_CLUB_BOX));
  g.Frames(150);
  EXPECT_FALSE(g.Shown(CanvasTutorial::Instance->clubBoxPanel));
  EXPECT_EQ(engine::Find("ClubBox"), nullptr);
  EXPECT_EQ(g.gm().playerData.clubs.size(), clubs);
}

}  // namespace
}  // namespace golf::testing
