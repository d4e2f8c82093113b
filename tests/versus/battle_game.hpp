#pragma once

// The whole game as `golf` starts it, for battles played through the real scenes: scripted
// shots, a course's recording made by playing it, and both rankings started as operators do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/device_wiring.hpp"
#include "app/launcher.hpp"
#include "core/match_tracking_data.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "menus/reward_flight.hpp"
#include "online/db/json_values.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "online/rankings.hpp"
#include "online/records.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/ads/house_ads.hpp"
#include "services/review/rate_popup.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/online/store_fixture.hpp"
#include "tools/admin/admin.hpp"
#include "versus/match_player.hpp"
#include "versus/scene_players.hpp"

namespace golf::testing {

namespace fs = std::filesystem;
using engine::Vector2;

// A straight pull back from the first course's ball that holes it in one.
constexpr Vector2 kHoleInOne{0, -200};
// The other player holed the same course this much later than this player will.
constexpr double kOpponentLag = 3;

inline fs::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path();
}

// The shipped assets seen through a folder of links, with room for recordings of our own.
inline fs::path AssetsWithRecordings(const fs::path& root) {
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
  // `db`: "embedded" or a golf-server's address.
  BattleGame(const fs::path& dataDir, const fs::path& assets, const SaveData* seed = nullptr,
             const std::string& db = "embedded")
      : app(Options(dataDir, assets)) {
    if (seed != nullptr) app.prefs().SetString("SavedData", seed->ToJson());
    RegisterScenes(app);
    OnlineOptions online;
    online.db = db;
    StartOnlineServices(app, std::move(online));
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
  // Closes the advert the way home may show, as a player does once its countdown allows.
  bool CloseAdvert() {
    AdsManager* ads = AdsManager::Instance;
    if (ads == nullptr || !ads->adOpen()) return true;
    const auto closable = [] {
      engine::GameObject* close = engine::Find(HouseAdScreen::kCloseButton);
      return close != nullptr && close->activeInHierarchy();
    };
    if (!StepUntil(closable, 10) || !Press(HouseAdScreen::kCloseButton)) return false;
    return StepUntil([ads] { return !ads->adOpen(); }, 2);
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

inline SaveData NewBattler() {
  SaveData record = ShippedNewPlayer(GOLF_TEST_ASSETS_DIR);
  record.playerName = "Ada";
  record.totalCoins = 40;
  record.battlesPlayed = 2;  // past the two tutorial battles
  return record;
}

// Another player's attempt at the first course, made by playing it once solo in `g` (at the
// main menu): the recording of the attempt, held back by kOpponentLag, as that player left it.
// Ends back at the main menu.
inline MatchTrackingData PlayFirstCourse(BattleGame& g) {
  MatchTrackingData none;
  const LevelData course = g.gm().worlds[0].Levels[0];
  EXPECT_TRUE(g.Press("LevelButton"));
  EXPECT_TRUE(g.InScene("InGameScene"));
  EXPECT_TRUE(g.LevelReady());
  if (::testing::Test::HasFailure()) return none;
  g.Shoot();
  EXPECT_TRUE(g.StepUntil(
      [] {
        return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->showing();
      },
      15));
  if (::testing::Test::HasFailure()) return none;
  MatchTrackingData other = ScenePlayers::Local().CurrentMatchTracking();
  EXPECT_EQ(other.levelId, course.id);
  EXPECT_EQ(CountHits(other), 1);
  for (MatchChangeData& state : other.states)
    state.playTime = FormatFixed(*ParseInvariant(state.playTime) + kOpponentLag, 3);
  other.avatar = 1;
  EXPECT_TRUE(g.StepUntil([] { return FinishLevelCanvas::Instance->sequenceDone(); }, 10));
  EXPECT_TRUE(g.StepUntil([] { return !CoinsMovimentGroup::Instance->IsShowing(); }, 10));
  // The store's rating prompt comes with a first completed level.
  if (RatePopup::Instance != nullptr && RatePopup::Instance->isOpen()) {
    EXPECT_TRUE(g.Press(RatePopup::kLaterButton));
  }
  EXPECT_TRUE(g.Press("HomeButton"));
  EXPECT_TRUE(g.InScene("InitialScene"));
  EXPECT_TRUE(g.MenuReady());
  return other;
}

// Both rankings running, started as operators start them; `db` is golf-admin's --db (and the
// operator key for a server).
inline void StartRankings(std::vector<std::string> db) {
  using namespace std::chrono;
  const DateTime now = Now();
  const auto iso = [](DateTime t) { return db::FormatTimestamp(ToTimestamp(t)); };
  const std::vector<std::vector<std::string>> runs = {
      {"ranking", "init", "global", "--start", iso(now - days(2)), "--end", iso(now + days(4)),
       "--rewards", "[500,300,200,100]"},
      {"ranking", "init", "daily", "--start", iso(now - hours(6)), "--end", iso(now + hours(18)),
       "--rewards", "[50,30,20,10]"}};
  for (std::vector<std::string> args : runs) {
    args.insert(args.begin(), db.begin(), db.end());
    args.insert(args.begin(), "golf-admin");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    EXPECT_EQ(admin::Main(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  }
}

// The player's medals in the running global and daily periods, as the store holds them.
struct RankedMedals {
  int64_t global = -1;
  int64_t daily = -1;
};
inline RankedMedals MedalsOnRecord(db::Store& store, const std::string& userId) {
  using namespace ranking_paths;
  RankedMedals medals;
  const std::string global = Read(store, kGlobalHead).Text("Current");
  const db::Snapshot globalEntry = Read(store, GlobalEntry(global, userId));
  if (globalEntry.exists) medals.global = globalEntry.Integer("Medals");
  const std::string daily = Read(store, kDailyHead).Text("Current");
  db::Query groups;
  groups.collection = DailyPeriod(daily) + "/Groups";
  auto found = store.RunQuery(groups);
  if (!found) return medals;
  for (const db::Snapshot& group : found.value()) {
    const db::Snapshot entry = Read(store, DailyEntry(daily, group.id(), userId));
    if (entry.exists) medals.daily = entry.Integer("Medals");
  }
  return medals;
}

}  // namespace golf::testing
