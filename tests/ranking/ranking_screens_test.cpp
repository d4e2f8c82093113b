// The ranking screens in the whole game on the embedded backend, pressed as a finger would:
// the leaderboard's two tabs over 30 seeded players, and a pending reward paid once. With
// GOLF_SCREENSHOT_DIR set, the screens are kept there as pictures in both languages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/launcher.hpp"
#include "core/server_time.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "online/db/json_values.hpp"
#include "online/online_services.hpp"
#include "online/rankings.hpp"
#include "online/records.hpp"
#include "play/play_seams.hpp"
#include "ranking/leaderboard.hpp"
#include "ranking/ranking_manager.hpp"
#include "ranking/ranking_reward_popup.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/online/store_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

using namespace ranking_paths;
namespace Prefs = engine::PlayerPrefs;

// An unset variable gives an empty path, which Shoot takes as a sign to keep no pictures.
std::filesystem::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// Runs the admin tool inside the test process on the given data folder; a failed command shows its
// error text.
int Admin(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  args.insert(args.begin(), {"golf-admin", "--db", dataDir.string()});
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = admin::Main(static_cast<int>(argv.size()), argv.data(), out, err);
  EXPECT_EQ(code, 0) << err.str();
  return code;
}

std::string Iso(DateTime t) { return db::FormatTimestamp(ToTimestamp(t)); }

// Indexed by seed number, 0 to 29, so it must hold at least 30 names.
const char* const kNames[] = {
    "Luna Estrela", "Cosmo",  "João Órbita", "Nébula", "Astra",  "Meteoro", "Vênus", "Pulsar",
    "Cometa",       "Quasar", "Órion",       "Gaia",   "Titã",   "Lyra",    "Vega",  "Sirius",
    "Ceres",        "Apolo",  "Íris",        "Atlas",  "Juno",   "Cíntia",  "Hélio", "Selene",
    "Zênite",       "Aurora", "Polaris",     "Tétis",  "Castor", "Electra"};

// Both rankings running, with 30 players in the global one and 9 in the newest daily group
// (the player joins it as the tenth).
void SeedRankings(const std::filesystem::path& dataDir) {
  using namespace std::chrono;
  const DateTime now = Now();
  // Less the 3-hour early end this leaves 2 d 5 h 20 min, and the daily ranking below 9 h 40 min.
  // The odd minutes keep the shown hour from changing while the test runs.
  Admin(dataDir, {"ranking", "init", "global", "--start", Iso(now - days(2)), "--end",
                  Iso(now + days(2) + hours(8) + minutes(20)), "--rewards", "[500,300,200,100]"});
  Admin(dataDir, {"ranking", "init", "daily", "--start", Iso(now - hours(6)), "--end",
                  Iso(now + hours(12) + minutes(40)), "--rewards", "[50,30,20,10]"});
  auto store = db::SqliteStore::Open(dataDir / "cloud.sqlite");
  ASSERT_TRUE(store);
  // The period ids are chosen by the admin command, so they are read from the heads before any
  // entry path is built.
  const std::string global = Read(*store.value(), kGlobalHead).Text("Current");
  const std::string daily = Read(*store.value(), kDailyHead).Text("Current");
  db::CommitRequest seed;
  for (int i = 0; i < 30; ++i) {
    const std::string id = "seed" + std::to_string(i);
    // Medals fall by 131 per player, so no two seeded players tie and the places follow the seed
    // numbers.
    db::WriteFields entry{
        {"UserName", kNames[i]}, {"Avatar", i % 6}, {"Club", i % 4}, {"Medals", 4200 - i * 131}};
    seed.writes.push_back({db::Write::Kind::kSet, GlobalEntry(global, id), entry});
    if (i < 9) {
      // The global write already holds its own copy of the entry, so this changes only the daily
      // one: 90 down to 18.
      entry.insert_or_assign("Medals", db::FieldValue(90 - i * 9));
      seed.writes.push_back({db::Write::Kind::kSet, DailyEntry(daily, "g1", id), entry});
    }
  }
  // The group document and the period's counters must agree with the nine entries, as a joining
  // player is placed by them.
  seed.writes.push_back({db::Write::Kind::kSet, DailyGroup(daily, "g1"), {}});
  seed.writes.push_back(
      {db::Write::Kind::kUpdate, DailyPeriod(daily), {{"LastGroup", "g1"}, {"UsersCount", 9}}});
  ASSERT_TRUE(store.value()->Commit(seed));
}

// The game as `golf` starts it, on `dataDir`, with a player past the tutorial.
class RankingMenuGame {
 public:
  RankingMenuGame(const std::filesystem::path& dataDir, const std::string& lang,
                  std::function<void(SaveData&)> seed = {})
      : app([&] {
          engine::AppOptions o = HeadlessOptions(dataDir);
          o.windowWidth = 720;
          o.windowHeight = 1280;
          o.language = lang;
          return o;
        }()) {
    // These hooks are global, so they are cleared before the game starts and again when it ends;
    // otherwise one game's hooks would reach the next.
    Seams() = {};
    MenuHooks() = {};
    SaveData record = ShippedNewPlayer(app.assetsDir());
    record.playerName = "Você";
    record.selectedCharacter = 2;
    record.SetCharacterUnlocked(2);
    // Runs last, so a test can override any of the values set above.
    if (seed) seed(record);
    // The record has to be in the preferences, and the scenes and online services in place, before
    // the first scene loads below.
    app.prefs().SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson());
    RegisterScenes(app);
    StartOnlineServices(app, {});
    MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  ~RankingMenuGame() {
    // The destructor body runs while `app` still exists, so pending online work can end on it
    // before the hooks are cleared.
    FinishOnlineWork(app);
    Seams() = {};
    MenuHooks() = {};
  }
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 30) {
    // The limit is in real seconds, not frames. The condition is tested before the first frame, so
    // one that already holds costs none.
    const double deadline = app.realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (app.realtimeSinceStartup() > deadline) return false;
      app.Frame();
    }
    return true;
  }
  bool Press(const std::string& control) {
    // False means that the control could not be pressed. Otherwise the scripted touch gets up to 2
    // seconds to play out, and two more frames let the screen react.
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); }, 2);
    app.Step(2);
    return true;
  }
  void Shoot(const std::string& name, const std::string& lang) {
    app.Step(3);
    // The renderer is made only when pictures are wanted, so an ordinary run does without one.
    if (const auto dir = ShotDir(); !dir.empty()) {
      app.EnsureRenderer();
      app.Step(1);
      app.SaveScreenshot(dir / (name + "_" + lang + ".png"));
    }
  }
  engine::ui::Text* TextAt(const std::string& path) {
    engine::Transform* t = Window() ? Window()->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
  }
  // Looked up anew on each call and null while no such window exists; Board passes that null on.
  engine::GameObject* Window() { return engine::Find("LeaderboardsWindow"); }
  Leaderboard* Board() { return Window() ? Window()->GetComponent<Leaderboard>() : nullptr; }

  engine::App app;
};

class RankingScreens : public ::testing::TestWithParam<const char*> {};

TEST_P(RankingScreens, TheLeaderboardShowsBothRankingsWithThePlayersRowAndTheTimeLeft) {
  const std::string lang = GetParam();
  TempDir data;
  SeedRankings(data.path());
  RankingMenuGame g(data.path(), lang);
  RankingManager& manager = RankingManager::Instance();
  ASSERT_TRUE(g.StepUntil([&] { return manager.IsInitialized(); }));
  EXPECT_EQ(manager.CurrentGlobalScore(), 0);
  // The score on screen changes at once, before the server has answered.
  manager.AddMedals(2500);
  EXPECT_EQ(manager.CurrentGlobalScore(), 2500);
  // The board's rows come from the stored entries, so the added medals must have been written
  // before it opens.
  ASSERT_TRUE(g.StepUntil([] { return !OnlineWorkPending(); }));
  ASSERT_TRUE(g.StepUntil([] { return InitialSceneManager::Instance != nullptr; }));
  g.app.Step(2);

  ASSERT_TRUE(g.Press("LeaderboardsWindowButton"));
  Leaderboard* board = g.Board();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(
      g.StepUntil([&] { return board->rankingReceived && !board->waitPanel->activeSelf(); }));
  // 30 seeded players and the player, who sits 14th with 2500 medals.
  ASSERT_EQ(board->users.size(), 31u);
  EXPECT_EQ(board->listContent->count(), 31);
  EXPECT_TRUE(board->localPlayer.isLocalPlayer);
  // The 13th seeded player has 4200 - 12 * 131 = 2628 medals and the next one 2497, so 2500 comes
  // in between, at place 14.
  EXPECT_EQ(board->localPlayer.placing, 14);
  EXPECT_EQ(board->localPlayerItem->placeing->text(), "14");
  EXPECT_EQ(board->localPlayerItem->userMedals->text(), "2500");
  EXPECT_EQ(board->rewardsNames[3]->text(), "11-30");
  EXPECT_EQ(board->rewardsValues[0]->text(), "500");
  // Ends in 2 days and 5 hours (its end less the 3-hour early end).
  const std::string left = board->timeRemainText->text();
  // Only the start of the text is compared, so the check holds in both languages.
  EXPECT_NE(left.find("2d 5"), std::string::npos) << left;
  g.Shoot("leaderboard_global", lang);

  ASSERT_TRUE(g.Press("DailyTab"));
  ASSERT_TRUE(g.StepUntil([&] { return !board->waitPanel->activeSelf(); }));
  // Nine seeded players and this one, who filled the tenth seat of the group.
  ASSERT_EQ(board->users.size(), 10u);
  EXPECT_EQ(board->listContent->count(), 10);
  // The longer global list made 31 rows; the daily tab uses 10 of them and the rest stay pooled.
  EXPECT_EQ(board->listContent->pooledCount(), 31) << "rows are kept for the next tab";
  EXPECT_EQ(board->localPlayer.placing, 1);  // 2500 medals today as well
  EXPECT_EQ(board->rewardsNames[2]->text(), "3");
  EXPECT_EQ(board->rewardsNames[3]->text(), "4-10");
  EXPECT_EQ(board->rewardsValues[3]->text(), "10");
  // 12 h 40 min less the early 3 hours leaves 9 h 40 min, of which the hours are shown.
  EXPECT_NE(board->timeRemainText->text().find("9"), std::string::npos)
      << board->timeRemainText->text();
  g.Shoot("leaderboard_daily", lang);
}

TEST_P(RankingScreens, APendingRewardShowsTheFinalRowAndPaysOnceOnConfirm) {
  using namespace std::chrono;
  const std::string lang = GetParam();
  TempDir data;
  SeedRankings(data.path());
  RankingMenuGame g(data.path(), lang);
  // The start has to be over first, so that its own ranking work does not mix with the rewards set
  // up below.
  ASSERT_TRUE(g.StepUntil([] {
    return RankingManager::Instance().IsInitialized() && InitialSceneManager::Instance != nullptr;
  }));
  const std::string userId = Prefs::GetString("UserID");
  GameManagerGod& gm = *GameManagerGod::Instance;

  // A finished global period where the player came 3rd, and a finished daily group without the
  // player (dropped unpaid).
  RankingInfo global;
  global.id = "past";
  global.startedAt = PackDateText(Now() - days(9));
  global.endAt = PackDateText(Now() - days(2));
  global.rewards = {500, 300, 200, 100};
  // The daily info starts as a copy and so shares the finished dates; its id, group and rewards
  // are then replaced.
  RankingInfo daily = global;
  daily.id = "pastDay";
  daily.group = "pg";
  daily.rewards = {50, 30, 20, 10};
  {
    // A second handle on the game's own database file, closed at the end of the block once the
    // entries are committed.
    auto store = db::SqliteStore::Open(data.path() / "cloud.sqlite");
    ASSERT_TRUE(store);
    db::CommitRequest c;
    // The player holds index 2 with 55 medals, behind 90 and 70: place 3, which pays rewards[2] =
    // 200.
    const int medals[] = {90, 70, 55, 20};
    const std::string ids[] = {"a", "b", userId, "c"};
    for (int i = 0; i < 4; ++i)
      c.writes.push_back({db::Write::Kind::kSet,
                          GlobalEntry("past", ids[i]),
                          {{"UserName", i == 2 ? "Você" : kNames[i]},
                           {"Avatar", 2},
                           {"Club", 1},
                           {"Medals", medals[i]}}});
    // The group has an entry for another player only, so no place can be found for this one and
    // nothing is due.
    c.writes.push_back({db::Write::Kind::kSet,
                        DailyEntry("pastDay", "pg", "a"),
                        {{"UserName", "Astra"}, {"Avatar", 1}, {"Club", 0}, {"Medals", 9}}});
    ASSERT_TRUE(store.value()->Commit(c));
  }
  gm.playerData.rewardRankingDaily = {daily};
  gm.playerData.rewardRankingGlobal = {global};
  // Saved at once, because the checks below read the saved record and not only the manager's
  // memory.
  ASSERT_TRUE(gm.SavePlayerData());
  const int32_t before = gm.totalDiamonds();
  auto stored = [&] {
    // Parsed from the preferences on every call, so it shows what a restart at that moment would
    // load.
    return *SaveData::FromJson(g.app.prefs().GetString(std::string(GameManagerGod::kSavedDataKey)))
                .value;
  };

  // Nothing was pending when the menu opened: the popup looks again a little later.
  ASSERT_TRUE(g.StepUntil(
      [] {
        // The popup's instance may not exist yet, so it is tested before its panel.
        return RankingRewardPopup::Instance != nullptr &&
               RankingRewardPopup::Instance->panel->activeSelf();
      },
      60));
  RankingRewardPopup& popup = *RankingRewardPopup::Instance;
  EXPECT_TRUE(popup.isGlobal) << "a global reward goes first";
  EXPECT_EQ(popup.rewardValue, 200);
  EXPECT_EQ(popup.rewardValueText->text(), "200");
  EXPECT_EQ(popup.userItem->placeing->text(), "3");
  // Showing the reward also brings up the leaderboards window.
  EXPECT_EQ(InitialSceneManager::Instance->currentWindowType, WindowType::Leaderboards);
  // Shown, not paid: a restart now finds it still pending.
  EXPECT_EQ(stored().rewardRankingGlobal.size(), 1u);
  EXPECT_EQ(stored().totalDiamonds, before);
  g.Shoot("ranking_reward", lang);

  ASSERT_TRUE(g.Press("ConsumeButton"));
  // Paid and dropped in one save before the diamonds fly.
  EXPECT_TRUE(stored().rewardRankingGlobal.empty());
  // Read right after the press, without waiting for the flight: if the amount were saved only on
  // landing, a stop in between would lose it.
  EXPECT_EQ(stored().totalDiamonds, before + 200);
  // The result is ignored, since the button may no longer take a press by then.
  g.Press("ConsumeButton");  // a second tap during the flight pays nothing more
  // The daily reward comes after the global one and is dropped without pay, so both the manager
  // and the saved record must end at the same `before` + 200.
  ASSERT_TRUE(g.StepUntil([&] { return stored().rewardRankingDaily.empty(); }, 60));
  ASSERT_TRUE(g.StepUntil([&] { return !popup.checking; }, 60));
  EXPECT_FALSE(popup.panel->activeSelf());
  EXPECT_EQ(gm.totalDiamonds(), before + 200);
  EXPECT_EQ(stored().totalDiamonds, before + 200);
}

INSTANTIATE_TEST_SUITE_P(Languages, RankingScreens, ::testing::Values("en", "pt"));

}  // namespace
}  // namespace golf::testing
