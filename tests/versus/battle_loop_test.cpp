// A whole battle through the real scenes on the embedded database, as a player goes: the lobby,
// the fee, the level against another player's recording, the countdown, the result, the medals
// flying home, and what a restart finds on disk and in the database. With GOLF_SCREENSHOT_DIR
// set, the run also keeps pictures of the lobby, the battle and the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/device_wiring.hpp"
#include "app/launcher.hpp"
#include "core/identifier.hpp"
#include "core/match_tracking_data.hpp"
#include "core/oponent_data.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "menus/reward_flight.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_seams.hpp"
#include "services/review/rate_popup.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/online/store_fixture.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_ranking.hpp"
#include "versus/battle_screen.hpp"
#include "versus/finish_versus_mode.hpp"
#include "versus/match_player.hpp"
#include "versus/scene_players.hpp"
#include "versus/time_counter_popup.hpp"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;

// A straight pull back from the first course's ball that holes it in one.
constexpr Vector2 kHoleInOne{0, -200};
// The other player holed the same course this much later than this player will.
constexpr double kOpponentLag = 3;

fs::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

// The shipped assets seen through a folder of links, with room for recordings of our own.
fs::path AssetsWithRecordings(const fs::path& root) {
  const fs::path shipped = GOLF_TEST_ASSETS_DIR;
  for (const auto& entry : fs::directory_iterator(shipped))
    if (entry.path().filename() != "Levels")
      fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  fs::create_directories(root / "Levels" / "Bots");
  if (fs::is_directory(shipped / "Levels")) {
    for (const auto& entry : fs::directory_iterator(shipped / "Levels"))
      if (entry.path().filename() != "Bots")
        fs::create_directory_symlink(entry.path(), root / "Levels" / entry.path().filename());
    if (fs::is_directory(shipped / "Levels" / "Bots"))
      for (const auto& entry : fs::directory_iterator(shipped / "Levels" / "Bots"))
        fs::create_directory_symlink(entry.path(),
                                     root / "Levels" / "Bots" / entry.path().filename());
  }
  return root;
}

// The game as `golf` starts it with its embedded database.
class BattleGame {
 public:
  BattleGame(const fs::path& dataDir, const fs::path& assets, const SaveData* seed = nullptr)
      : app(Options(dataDir, assets)) {
    if (seed != nullptr) app.prefs().SetString("SavedData", seed->ToJson());
    RegisterScenes(app);
    StartOnlineServices(app, {});
    MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    InstallDeviceServices(app);
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  ~BattleGame() { FinishOnlineWork(app); }

  static engine::AppOptions Options(const fs::path& dataDir, const fs::path& assets) {
    engine::AppOptions o = HeadlessOptions(dataDir);
    o.assetsDir = assets;
    o.windowWidth = 720;
    o.windowHeight = 1280;
    return o;
  }
  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  // Runs frames until `done`, for `seconds` of game time; past that only while the database,
  // which answers beside the frames in real time, may still be working (a minute at most).
  bool StepUntil(const std::function<bool()>& done, double seconds = 30) {
    const long budget = static_cast<long>(seconds * 60);
    const double wallDeadline = app.realtimeSinceStartup() + 60;
    for (long frame = 0; !done(); ++frame) {
      if (frame >= budget && app.realtimeSinceStartup() > wallDeadline) return false;
      app.Frame();
    }
    return true;
  }
  bool InScene(const std::string& name, double seconds = 20) {
    return StepUntil([&] { return app.activeScene().name() == name; }, seconds);
  }
  bool MenuReady() {
    if (!StepUntil([] {
          return InitialSceneManager::Instance != nullptr && GameManagerGod::Instance != nullptr &&
                 GameManagerGod::Instance->loadGameFinalized && !OnlineWorkPending();
        }))
      return false;
    app.Step(2);
    return true;
  }
  bool LevelReady() {
    return StepUntil([] {
      auto* m = InGameSceneManager::Instance;
      Ball* b = Ball::ball;
      return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
             b->canBeShooted && b->canInteract && b->ballState == Ball::BallState::Stoped;
    });
  }
  bool Press(const std::string& control) {
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); }, 2);
    app.Step(2);
    return true;
  }
  void Shoot() {
    const Vector2 at = engine::Camera::main()->WorldToScreenPoint(Ball::ball->position());
    engine::Input& input = app.input();
    input.ScriptPress(at);
    input.ScriptWait(2);
    for (int i = 1; i <= 6; ++i) {
      input.ScriptMove(at + kHoleInOne * (static_cast<float>(i) / 6));
      input.ScriptWait(1);
    }
    input.ScriptWait(10);
    StepUntil([&] { return input.scriptIdle(); }, 5);
    input.ScriptReleaseAt(at + kHoleInOne);
    app.Step(3);
  }

  engine::App app;
};

SaveData NewBattler() {
  SaveData record = ShippedNewPlayer(GOLF_TEST_ASSETS_DIR);
  record.playerName = "Ada";
  record.totalCoins = 40;
  record.battlesPlayed = 2;  // past the two tutorial battles
  return record;
}

TEST(BattleLoop, FromTheLobbyToTheMedalsAgainstAnotherPlayersRecordingAndAfterARestart) {
  const fs::path shots = ShotDir();
  TempDir data;
  TempDir assetsRoot;
  const fs::path assets = AssetsWithRecordings(assetsRoot.path());
  const SaveData seed = NewBattler();
  std::string userId;
  std::string levelId;
  int32_t coinsBeforeBattle = 0;
  int32_t prize = 0;
  {
    BattleGame g(data.path(), assets, &seed);
    if (!shots.empty()) g.app.EnsureRenderer();
    ASSERT_TRUE(g.MenuReady());
    userId = g.app.prefs().GetString("UserID");
    ASSERT_FALSE(userId.empty());

    // Another player's attempt at the first course, made here by playing it: the recording
    // of a solo attempt, held back a little, is what that player left on the course.
    const LevelData course = g.gm().worlds[0].Levels[0];
    levelId = course.id;
    ASSERT_TRUE(g.Press("LevelButton"));
    ASSERT_TRUE(g.InScene("InGameScene"));
    ASSERT_TRUE(g.LevelReady());
    g.Shoot();
    ASSERT_TRUE(g.StepUntil(
        [] {
          return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->showing();
        },
        15));
    MatchTrackingData other = ScenePlayers::Local().CurrentMatchTracking();
    ASSERT_EQ(other.levelId, levelId);
    ASSERT_EQ(CountHits(other), 1);
    for (MatchChangeData& state : other.states)
      state.playTime = FormatFixed(*ParseInvariant(state.playTime) + kOpponentLag, 3);
    other.avatar = 1;
    fs::create_directories(assets / "Levels" / "Bots" / levelId);
    std::ofstream(assets / "Levels" / "Bots" / levelId / "other.json") << other.ToJson();
    ASSERT_TRUE(g.StepUntil([] { return FinishLevelCanvas::Instance->sequenceDone(); }, 10));
    ASSERT_TRUE(g.StepUntil([] { return !CoinsMovimentGroup::Instance->IsShowing(); }, 10));
    // The store's rating prompt comes with a first completed level.
    if (RatePopup::Instance != nullptr && RatePopup::Instance->isOpen()) {
      ASSERT_TRUE(g.Press(RatePopup::kLaterButton));
    }
    ASSERT_TRUE(g.Press("HomeButton"));
    ASSERT_TRUE(g.InScene("InitialScene"));
    ASSERT_TRUE(g.MenuReady());

    // Battles of the first challenge are fought on that course.
    g.gm().versusWorlds[0].Levels = {course};
    ASSERT_TRUE(g.Press("VersusWindowButton"));
    ASSERT_NE(BattleScreen::Instance, nullptr);
    BattleScreen& lobby = *BattleScreen::Instance;
    ASSERT_TRUE(g.StepUntil([&] { return lobby.battleButton->gameObject().activeSelf(); }, 10))
        << "lockedText: " << lobby.lockedText->text();
    prize = g.gm().versusWorlds[0].battlePrize;
    EXPECT_EQ(lobby.battleCost->text(), std::to_string(BattleFee(prize)));
    EXPECT_EQ(lobby.battlePrize->text(), std::to_string(prize));
    EXPECT_EQ(lobby.totalMedal->text(), "0");
    if (!shots.empty()) {
      g.app.Step(30);
      g.app.SaveScreenshot(shots / "battle_lobby.png");
    }
    coinsBeforeBattle = g.gm().totalCoins();

    ASSERT_TRUE(g.Press("BattleButton"));
    EXPECT_TRUE(lobby.searching());
    ASSERT_TRUE(g.StepUntil([&] { return lobby.player2Name->gameObject().activeSelf(); }, 10));
    EXPECT_EQ(lobby.player1Name->text(), "Ada");
    EXPECT_EQ(lobby.player2Name->text(), g.gm().currentOponentData->name);
    EXPECT_FALSE(lobby.player2Name->text().empty());
    ASSERT_TRUE(g.StepUntil(
        [&] { return g.gm().totalCoins() == coinsBeforeBattle - BattleFee(prize); }, 5));
    if (!shots.empty()) {
      g.app.Step(10);  // the coins fly to the pile at stake
      g.app.SaveScreenshot(shots / "battle_opponent_found.png");
    }
    const std::optional<BattleTicket> ticket = LoadBattleTicket();
    ASSERT_TRUE(ticket) << "the battle is on record once its fee is taken";
    EXPECT_FALSE(ticket->decided);

    ASSERT_TRUE(g.InScene("InGameScene"));
    ASSERT_TRUE(g.LevelReady());
    EXPECT_EQ(g.gm().gameMode, GameModes::VersusMode);
    EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, levelId);
    g.Shoot();
    // This ball holes first: the other side gets its countdown, and holing out ends it.
    ASSERT_TRUE(g.StepUntil([] { return InGameSceneManager::Instance->localHasCompleted; }, 10));
    ASSERT_TRUE(g.StepUntil(
        [] {
          return TimeCounterPopup::Instance != nullptr && TimeCounterPopup::Instance->IsCounting();
        },
        5));
    if (!shots.empty()) {
      g.StepUntil([] { return Ball::remoteBall->ballState == Ball::BallState::Moving; }, 5);
      g.app.Step(20);
      g.app.SaveScreenshot(shots / "battle_ghost.png");
    }
    FinishVersusMode* result = nullptr;
    ASSERT_TRUE(g.StepUntil(
        [&] {
          result = FinishVersusMode::Instance;
          return result != nullptr && result->revealDone();
        },
        20));
    EXPECT_TRUE(InGameSceneManager::Instance->remoteHasCompleted)
        << "the result came with the other ball in the hole, not at the end of the countdown";
    EXPECT_FALSE(TimeCounterPopup::Instance->IsCounting());
    const BattleSettlement& paid = result->settlement();
    EXPECT_TRUE(paid.paid);
    EXPECT_TRUE(paid.won) << "equal strokes, and this ball finished first";
    EXPECT_EQ(paid.medals, 5);
    EXPECT_EQ(paid.prize, prize);
    EXPECT_TRUE(paid.trofy);
    EXPECT_EQ(result->myStrokesText->text(), "1");
    EXPECT_EQ(result->oponentStrokesText->text(), "1");
    EXPECT_TRUE(result->myfinishedFirst->activeSelf());
    EXPECT_FALSE(result->oponentFinishedFirst->activeSelf());
    if (!shots.empty()) g.app.SaveScreenshot(shots / "battle_result.png");
    // The video's second prize, once however often its reward arrives. The result's upload is let
    // land first: two uploads of the record in flight together may reach the server out of order.
    ASSERT_TRUE(g.StepUntil([] { return !OnlineWorkPending(); }, 10));
    const int32_t beforeVideo = g.gm().totalCoins();
    result->ReciveReward();
    result->ReciveReward();
    EXPECT_EQ(g.gm().totalCoins(), beforeVideo + prize);
    EXPECT_FALSE(result->videoButton->gameObject().activeSelf());

    ASSERT_TRUE(g.Press("NextButton"));
    ASSERT_TRUE(g.InScene("InitialScene"));
    ASSERT_TRUE(g.MenuReady());
    ASSERT_NE(BattleScreen::Instance, nullptr);
    EXPECT_TRUE(BattleScreen::Instance->gameObject().activeInHierarchy()) << "back to the lobby";
    ASSERT_TRUE(g.StepUntil([] { return BattleScreen::Instance->totalMedal->text() == "5"; }, 10));
  }

  // A restart finds the battle on the device and on the server.
  BattleGame g(data.path(), assets);
  ASSERT_TRUE(g.MenuReady());
  const SaveData& record = g.gm().playerData;
  EXPECT_EQ(record.totalCoins, coinsBeforeBattle - BattleFee(prize) + prize + prize);
  EXPECT_EQ(record.totalBattleMedals, 5);
  EXPECT_EQ(GlobalMedals(), 5);
  EXPECT_EQ(DailyMedals(), 5);
  EXPECT_EQ(record.trofys, 1);
  EXPECT_EQ(record.battlesPlayed, 3);
  EXPECT_EQ(record.battlesWin, 1);
  EXPECT_FALSE(LoadBattleTicket());
  auto device = SaveData::FromJson(g.app.prefs().GetString("SavedData"));
  ASSERT_TRUE(device) << device.error;
  EXPECT_EQ(*device.value, record);
  ASSERT_TRUE(FinishOnlineWork(g.app));
  auto store = db::SqliteStore::Open(data.path() / "cloud.sqlite");
  ASSERT_TRUE(store);
  auto server = SaveData::FromJson(Read(*store.value(), "Users/" + userId).Text("SaveData"));
  ASSERT_TRUE(server) << server.error;
  EXPECT_EQ(*server.value, record);
  // From the third battle on, this player's attempt is left for others.
  db::Query query;
  query.collection = "Levels/" + levelId + "/Matches";
  auto matches = store.value()->RunQuery(query);
  ASSERT_TRUE(matches);
  EXPECT_EQ(matches.value().size(), 1u);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

TEST(BattleLoop, ASearchThatFindsNobodySaysSoAndTakesNoFeeEvenAfterACancelAndARestart) {
  TempDir data;
  TempDir assetsRoot;
  const fs::path assets = AssetsWithRecordings(assetsRoot.path());
  const SaveData seed = NewBattler();
  BattleGame g(data.path(), assets, &seed);
  ASSERT_TRUE(g.MenuReady());
  // A course nobody has played yet, with no recording shipped for it.
  LevelData fresh = g.gm().worlds[0].Levels[1];
  fresh.id = NewIdentifier();
  g.gm().versusWorlds[0].Levels = {fresh};
  ASSERT_TRUE(g.Press("VersusWindowButton"));
  BattleScreen& lobby = *BattleScreen::Instance;
  ASSERT_TRUE(g.StepUntil([&] { return lobby.battleButton->gameObject().activeSelf(); }, 10));
  const int32_t coins = g.gm().totalCoins();

  // Battle, cancel and battle again within one frame: the server has not answered the first
  // search yet, so only a replacement can end the second one.
  lobby.Battle();
  lobby.CancelSearch();
  EXPECT_TRUE(lobby.challengesGroup->activeSelf());
  lobby.Battle();
  EXPECT_TRUE(lobby.searching());
  ASSERT_TRUE(g.StepUntil([&] { return lobby.searchEnd() == "nothing"; }, 20));
  EXPECT_EQ(lobby.debugFeedback->term(), "battle_no_opponent");
  EXPECT_EQ(g.gm().totalCoins(), coins);
  EXPECT_FALSE(LoadBattleTicket());
  ASSERT_TRUE(g.StepUntil([&] { return lobby.challengesGroup->activeSelf(); }, 5));
  EXPECT_TRUE(lobby.battleButton->gameObject().activeSelf());
  EXPECT_EQ(g.app.activeScene().name(), "InitialScene");
}

}  // namespace
}  // namespace golf::testing
