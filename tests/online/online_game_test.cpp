// The whole game, headless, with the embedded backend: the player's record on the server side,
// the version alert changed live by the operators' tool, and a backend that cannot start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/device_wiring.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "online/connectivity.hpp"
#include "online/firebase_manager.hpp"
#include "online/remote_config_manager.hpp"
#include "services/review/in_app_review_manager.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/server_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

namespace Prefs = engine::PlayerPrefs;

// The game as `golf` starts it, on `dataDir`.
class OnlineMenuGame {
 public:
  // Builds a game in a fixed order: global hooks cleared, log recorder attached, caller's
  // preparation, scenes registered, online services started, first scene loaded. The recorder goes
  // on early so that messages logged while the services start can be checked later with
  // `logs.Has`.
  explicit OnlineMenuGame(const std::filesystem::path& dataDir,
                          std::function<void(engine::App&)> before = {})
      : app(HeadlessOptions(dataDir)) {
    // The seams and menu hooks are process-wide, so values left by an earlier test would leak into
    // this game. The destructor clears them again for the next one.
    Seams() = {};
    MenuHooks() = {};
    logs.Attach(app);
    // The callback gets the app before the services and the start scene, so preferences written
    // here are in place when those read them. The broken-backend test plants its local save this
    // way.
    if (before) before(app);
    RegisterScenes(app);
    StartOnlineServices(app, {});
    // Has to follow the reset of `MenuHooks()` above, which would wipe it.
    MenuHooks().creatingUser = [] { return FirestoreManager::CreatingUser(); };
    InstallDeviceServices(app);
    // Comes last because the start scene needs the registered scenes and may use the services and
    // hooks set up above.
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  // Members are destroyed after this body, so online work is finished while `app` and `logs` still
  // exist, and the recorder is detached before the app it listens to goes away.
  ~OnlineMenuGame() {
    FinishOnlineWork(app);
    logs.Detach();
    Seams() = {};
    MenuHooks() = {};
  }
  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  // Runs frames on the calling thread until `done` holds, since the game advances only through
  // `Frame()`. The condition is tested before the deadline, so one that already holds returns true
  // without running a frame. The limit is measured in real time, not in frames, and running out of
  // it returns false.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 20) {
    const double deadline = app.realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (app.realtimeSinceStartup() > deadline) return false;
      app.Frame();
    }
    return true;
  }
  // Waits for the local load, the creation of the player's record and the remaining online work.
  // The null check comes first because the condition is tested before a frame has run, when the
  // manager may not exist yet. Once this returns true, a test can read the database file and
  // expect the start's writes in it.
  bool Loaded() {
    return StepUntil([] {
      return GameManagerGod::Instance != nullptr && GameManagerGod::Instance->loadGameFinalized &&
             !FirestoreManager::CreatingUser() && !OnlineWorkPending();
    });
  }

  engine::App app;
  LogRecorder logs;
};

// Opens its own connection to the database file, so it sees what was committed and not what the
// game holds in memory. If the file cannot be opened, the test is marked failed and an empty
// snapshot is returned, so the caller goes on.
db::Snapshot UserDoc(const std::filesystem::path& dataDir, const std::string& id) {
  auto store = db::SqliteStore::Open(dataDir / "cloud.sqlite");
  EXPECT_TRUE(store);
  return store ? Read(*store.value(), "Users/" + id) : db::Snapshot{};
}

// Runs the operators' tool inside this process and returns its exit code; what it prints is
// dropped. `argv` points into the strings of `args`, so the program name and options are inserted
// before the pointers are collected: a later insertion could move the strings.
int Admin(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  args.insert(args.begin(), {"golf-admin", "--db", dataDir.string()});
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  return admin::Main(static_cast<int>(argv.size()), argv.data(), out, err);
}

TEST(OnlineGame, TheFirstStartCreatesTheRecordSavesUpdateItAndTheNextStartLoadsIt) {
  TempDir data;
  // Declared outside the block because the id must outlive the first game. The block's end
  // destroys that game, so the server-side change and the second start happen with no other game
  // on the folder.
  std::string id;
  {
    OnlineMenuGame game(data.path());
    ASSERT_TRUE(game.Loaded());
    ASSERT_TRUE(Prefs::HasKey("UserID"));
    id = Prefs::GetString("UserID");
    const db::Snapshot created = UserDoc(data.path(), id);
    ASSERT_TRUE(created.exists);
    // Compares the exact text, so the uploaded save must match the state in memory field for
    // field.
    EXPECT_EQ(created.Text("SaveData"), game.gm().playerData.ToJson());
    EXPECT_EQ(created.Text("Name"), game.gm().playerName());
    EXPECT_TRUE(created.TextArray("Matches").empty());
    // The rankings (which this database started itself) are joined as the manager checks
    // them: each field names the running period, or "-" before its first check.
    auto store = db::SqliteStore::Open(data.path() / "cloud.sqlite");
    ASSERT_TRUE(store);
    for (const char* kind : {"Global", "Daily"}) {
      const db::Snapshot head = Read(*store.value(), std::string("Ranking/") + kind);
      ASSERT_TRUE(head.exists) << kind;
      const std::string joined = created.Text(std::string("Current") + kind + "Ranking");
      EXPECT_TRUE(joined == "-" || joined.find(head.Text("Current")) != std::string::npos)
          << kind << ": " << joined;
    }

    // Both accessors return references, so these assignments change the live player data that
    // `SavePlayerData` then writes out.
    game.gm().totalCoins() = 4321;
    game.gm().playerName() = "Zed";
    game.gm().SavePlayerData();
    // The upload finishes over later frames; reading the record straight after the call could
    // still show the old name and coins.
    ASSERT_TRUE(game.StepUntil([&] { return !OnlineWorkPending(); }));
    const db::Snapshot saved = UserDoc(data.path(), id);
    EXPECT_EQ(saved.Text("Name"), "Zed");
    EXPECT_EQ(SaveData::FromJson(saved.Text("SaveData")).value->totalCoins, 4321);
    EXPECT_GT(saved.TimestampField("LastSync"), saved.TimestampField("CreatedAt"));
    EXPECT_TRUE(game.logs.Has("Progress Saved!!"));
  }
  // Meanwhile the record changes on the server side.
  SaveData remote = *SaveData::FromJson(UserDoc(data.path(), id).Text("SaveData")).value;
  // The device last saved 4321 coins, so finding 777 after the next start proves that the server's
  // copy won over the local one.
  remote.totalCoins = 777;
  // `SaveData` is a text field that itself holds JSON, so the save goes in as a string and
  // `dump()` escapes its quotes.
  nlohmann::json update = {{"SaveData", remote.ToJson()}};
  ASSERT_EQ(Admin(data.path(), {"doc", "update", "Users/" + id, update.dump()}), 0);
  {
    OnlineMenuGame game(data.path());
    ASSERT_TRUE(game.Loaded());
    // The unchanged id, together with the log lines checked below, shows that the second start
    // loaded the existing record and did not create another.
    EXPECT_EQ(Prefs::GetString("UserID"), id) << "the same player";
    EXPECT_EQ(game.gm().totalCoins(), 777);
    EXPECT_TRUE(game.logs.Has("Save Inserido!"));
    EXPECT_FALSE(game.logs.Has("Added document with ID"));
  }
}

// With no operator on a device's own database, the game starts the rankings itself, but never
// over a period an operator started.
TEST(OnlineGame, TheEmbeddedDatabaseStartsMissingRankingsAndKeepsAnOperatorsOwn) {
  TempDir data;
  // Only the daily ranking is set up, which leaves the global one missing for the game to start.
  // The reward list `[7]` serves as a marker: finding it afterwards shows that the operator's head
  // was not replaced.
  ASSERT_EQ(Admin(data.path(), {"ranking", "init", "daily", "--start", "2026-01-05T03:00:00Z",
                                "--end", "2026-01-06T03:00:00Z", "--rewards", "[7]"}),
            0);
  {
    // The game lives only in this block, so its online work has been finished by the destructor
    // before the database is read below.
    OnlineMenuGame game(data.path());
    ASSERT_TRUE(game.Loaded());
  }
  auto store = db::SqliteStore::Open(data.path() / "cloud.sqlite");
  ASSERT_TRUE(store);
  const db::Snapshot global = Read(*store.value(), "Ranking/Global");
  ASSERT_TRUE(global.exists);
  const auto start = global.TimestampField("StartedAt");
  const auto end = global.TimestampField("EndAt");
  EXPECT_EQ(end - start, std::chrono::days{7});
  // Flooring to days gives midnight UTC. A start of Monday 2026-01-05 03:00 floors to 00:00 that
  // day, which gives the weekday Monday and a remainder of three hours.
  const auto startDay = std::chrono::floor<std::chrono::days>(start);
  EXPECT_EQ(std::chrono::weekday{startDay}, std::chrono::Monday);
  EXPECT_EQ(start - startDay, std::chrono::hours{3});
  const auto now = std::chrono::system_clock::now();
  // The two bounds place the current moment in the running week, with room for a start slightly
  // ahead. At 01:00 on a Monday, a period starting at 03:00 that day lies two hours in the future
  // and still passes.
  EXPECT_LT(now - start, std::chrono::days{7});
  EXPECT_LT(start - now, std::chrono::hours{3});
  // The head's `Current` field names a document in the ranking's list, and that document must
  // exist as well, or the head would point at nothing.
  EXPECT_TRUE(Read(*store.value(), "Ranking/Global/List/" + global.Text("Current")).exists);
  // The operator's daily head keeps its rewards (the game may have rolled its period over).
  const db::Snapshot daily = Read(*store.value(), "Ranking/Daily");
  ASSERT_TRUE(daily.exists);
  // Stops the test on a wrong size, since the next line indexes the first element.
  ASSERT_EQ(daily.fields.at("Rewards").array().size(), 1u);
  EXPECT_EQ(daily.fields.at("Rewards").array()[0].integer(), 7);
}

TEST(OnlineGame, TheOperatorsToolChangesTheAlertWhileTheGameRuns) {
  TempDir data;
  // The tool has to write under the same version name that the running game looks up, so it is
  // built from the device's own app version.
  const std::string version = "Editor_" + engine::Device::appVersion();
  // A document present at start is read, then followed live.
  ASSERT_EQ(Admin(data.path(), {"version", "set", version, "--show"}), 0);
  OnlineMenuGame running(data.path());
  ASSERT_TRUE(running.Loaded());
  // Finds the objects anew on each call, because the canvas may not exist yet. `activeInHierarchy`
  // also demands that the window's parents are active, so this tells whether the panel is really
  // showing.
  auto panelShown = [] {
    auto* canvas = engine::Find("VersionAlertCanvas");
    auto* window = canvas ? canvas->transform().Find("AlertWindow") : nullptr;
    return window != nullptr && window->gameObject().activeInHierarchy();
  };
  // Reads the button's own switch, whatever the state of its parents. A missing button also counts
  // as not shown, which is why the panel is checked again after the wait for the button to vanish.
  auto closeShown = [] {
    auto* canvas = engine::Find("VersionAlertCanvas");
    auto* close = canvas ? canvas->transform().Find("AlertWindow/Panel/CloseButton") : nullptr;
    return close != nullptr && close->gameObject().activeSelf();
  };
  ASSERT_TRUE(running.StepUntil(panelShown));
  EXPECT_TRUE(closeShown());

  ASSERT_EQ(Admin(data.path(), {"version", "set", version, "--show", "--block"}), 0);
  // The tool's change reaches the game through its listener some frames later, so both effects of
  // blocking, the version check withdrawn and the close button hidden, are waited for.
  ASSERT_TRUE(running.StepUntil([] { return !FirestoreManager::VersionChecked(); }));
  ASSERT_TRUE(running.StepUntil([&] { return !closeShown(); }));
  EXPECT_TRUE(panelShown());

  // Dropping `--block` must undo both effects without a restart. The button has to be back before
  // it can be pressed below.
  ASSERT_EQ(Admin(data.path(), {"version", "set", version, "--show"}), 0);
  ASSERT_TRUE(running.StepUntil(closeShown));
  EXPECT_TRUE(FirestoreManager::VersionChecked());
  ASSERT_TRUE(engine::ui::PressControl("VersionAlertCanvas/AlertWindow/Panel/CloseButton"));
  ASSERT_TRUE(running.StepUntil([&] { return !panelShown(); }));
}

TEST(OnlineGame, ABackendThatCannotStartLeavesTheGameOnItsLocalSave) {
  TempDir data;
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the game tries to open it as a database.
  std::ofstream(data.path() / "cloud.sqlite") << "not a database at all, but a file in its way";
  SaveData local;
  local.totalCoins = 31;
  local.currentTutorialStep = -1;
  // The callback runs inside the constructor, so capturing `local` by reference is enough. With
  // both a save and a user id planted, the game starts as for a returning player.
  OnlineMenuGame game(data.path(), [&local](engine::App& app) {
    app.prefs().SetString("SavedData", local.ToJson());
    app.prefs().SetString("UserID", "known-user");
  });
  ASSERT_TRUE(game.Loaded());
  EXPECT_EQ(game.gm().totalCoins(), 31);
  EXPECT_TRUE(game.logs.Has("Could not resolve all Firebase dependencies"));
  EXPECT_TRUE(game.logs.Has("Save com erro!"));
  EXPECT_TRUE(game.StepUntil([&] { return game.app.activeScene().name() == "InitialScene"; }));
  // Saving still works on the device.
  game.gm().SavePlayerData();
  EXPECT_TRUE(game.StepUntil([] { return !OnlineWorkPending(); }));
  EXPECT_NE(game.app.prefs().GetString("SavedData").find("\"totalCoins\":31"), std::string::npos);
}

TEST(OnlineGame, TheReviewPromptReadsTheFetchedRemoteConfiguration) {
  TempDir data;
  // Written before the game is built, because the values are fetched once at start.
  std::ofstream(data.path() / "remote-config.json") << R"({"inAppReview_MaxShowCount": 9})";
  OnlineMenuGame game(data.path());
  ASSERT_TRUE(game.StepUntil([] { return RemoteConfigManager::Instance->activated(); }));
  // The second argument is the fallback: the file's 9 replaces 3 here, while the interval key is
  // absent from the file and so yields its fallback, 60.
  EXPECT_EQ(InAppReviewManager::GetRemoteConfigLongValue(InAppReviewManager::kMaxShowCountKey, 3),
            9);
  EXPECT_EQ(InAppReviewManager::GetRemoteConfigLongValue(InAppReviewManager::kMinIntervalKey, 60),
            60)
      << "a key the configuration lacks falls back";
}

// Runs the program's real entry point with a command line and returns its exit code. The pointers
// in `argv` refer to the strings in `args`, which must not change after they are collected.
// Standard error is captured for the whole run and replaces the previous content of `errors`.
int RunGame(const std::filesystem::path& data, const std::string& db, const char* frames,
            std::string* errors) {
  std::vector<std::string> args = {"golf",       "--headless",  "--frames", frames,
                                   "--data-dir", data.string(), "--db",     db};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStderr();
  const int code = RunMain(static_cast<int>(argv.size()), argv.data());
  *errors = ::testing::internal::GetCapturedStderr();
  return code;
}

// The whole game against a golf-server: the first start signs the device up, keeps its secret
// in the data folder and writes the player's record on the server under the device's account;
// the next start signs in with the same account and loads that record.
TEST(OnlineGame, AServerKeepsThePlayersRecordUnderTheDevicesAccount) {
  TempDir data;
  StoreDir serverDir;
  LocalServer server("sqlite:" + serverDir.file.string());
  ASSERT_TRUE(server.ok());
  std::string errors;
  // The run is bounded by a frame count, not by a condition. The first start gets 900 frames, as
  // it has to sign up and create the record; the later ones get 300.
  ASSERT_EQ(RunGame(data.path(), server.url(), "900", &errors), 0) << errors;
  EXPECT_FALSE(std::filesystem::exists(data.path() / "cloud.sqlite")) << "no embedded store";
  const std::filesystem::path accountFile = data.path() / "server-account.json";
  ASSERT_TRUE(std::filesystem::exists(accountFile));
  // The mask keeps just the read, write and execute bits, so the comparison demands exactly owner
  // read and write, with nothing for group or others.
  EXPECT_EQ(std::filesystem::status(accountFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto account = nlohmann::json::parse(std::ifstream(accountFile));
  // Searches by the account stored on the device, so a match proves that the record on the server
  // belongs to that account.
  db::Query users{"Users", {{"AuthID", account["account"].get<std::string>()}}, {}, {}};
  auto records = server.Operator()->RunQuery(users);
  ASSERT_TRUE(records) << records.error().ToString();
  ASSERT_EQ(records.value().size(), 1u) << errors;
  const db::Snapshot& record = records.value()[0];
  EXPECT_TRUE(record.Has("SaveData"));
  EXPECT_TRUE(record.Has("LastSync"));

  ASSERT_EQ(RunGame(data.path(), server.url(), "300", &errors), 0) << errors;
  // Repeats the same query: a second start that failed to find its record and made another would
  // give two results.
  auto again = server.Operator()->RunQuery(users);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value().size(), 1u) << "the second start found its record";

  // A damaged account file is kept aside, not written over: its secret may be the only way
  // back to the record.
  std::ofstream(accountFile) << "{\"server\": \"" << server.url() << "\", \"acc";
  ASSERT_EQ(RunGame(data.path(), server.url(), "300", &errors), 0) << errors;
  const std::filesystem::path aside = data.path() / "server-account.json.damaged";
  ASSERT_TRUE(std::filesystem::exists(aside)) << errors;
  std::stringstream kept;
  kept << std::ifstream(aside).rdbuf();
  EXPECT_EQ(kept.str(), "{\"server\": \"" + server.url() + "\", \"acc");
  EXPECT_NE(errors.find("could not be read; it was moved to"), std::string::npos) << errors;
  const auto fresh = nlohmann::json::parse(std::ifstream(accountFile));
  // The file exists again after the move, with a different account in it. The old one remains only
  // in the copy kept aside.
  EXPECT_NE(fresh["account"], account["account"]) << "the device signed up again";
}

// An unreachable server must not make the run fail, and it must not make the game fall back to an
// embedded database. No account file may appear either, since no sign-up succeeded.
TEST(OnlineGame, AnUnreachableServerLeavesTheGameOnItsLocalSave) {
  TempDir data;
  std::string errors;
  EXPECT_EQ(RunGame(data.path(), "http://127.0.0.1:9", "30", &errors), 0);
  EXPECT_FALSE(std::filesystem::exists(data.path() / "cloud.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(data.path() / "server-account.json"));
}

}  // namespace
}  // namespace golf::testing
