// The player's saves reaching the user record: in the order they were made, never undone by an
// older one whose answer was lost, and a new record made from the progress already on the
// device. On the embedded backend and through a golf-server.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/engine_adapters.hpp"
#include "core/player_record_server.hpp"
#include "online/firebase_manager.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

// A real backend's client whose next commit can be held on the device, as on a slow network,
// and whose sender can be told the answer was lost while the commit itself is still on its way.
class HeldClient final : public db::Client {
 public:
  explicit HeldClient(db::Client& inner) : inner_(inner) {}
  ~HeldClient() override {
    if (held_) held_->gate.SetCancelled();
  }
  db::Client& inner() { return inner_; }

  int commits = 0;  // commits asked for
  void HoldNext() { holdNext_ = true; }
  bool holding() const { return held_ != nullptr && !held_->gate.task().IsDone(); }
  // The held commit goes on to the backend.
  void Release() { held_->gate.SetResult(); }
  // Its sender hears "unavailable" now; the commit stays held until Release.
  void LoseAnswer() { held_->answer.SetError("unavailable: the answer was lost"); }
  // After Release: empty when the backend applied the held commit, else its error.
  std::optional<std::string> heldOutcome() const { return held_ ? held_->outcome : std::nullopt; }

  engine::Task<db::Snapshot> Get(std::string path) override { return inner_.Get(path); }
  engine::Task<std::vector<db::Snapshot>> RunQuery(db::Query query) override {
    return inner_.RunQuery(std::move(query));
  }
  db::ListenerRegistration Listen(std::string path, db::SnapshotCallback onChange,
                                  db::ErrorCallback onError) override {
    return inner_.Listen(std::move(path), std::move(onChange), std::move(onError));
  }
  engine::Task<db::CommitResult> Commit(db::CommitRequest commit) override {
    ++commits;
    if (!holdNext_) return inner_.Commit(std::move(commit));
    holdNext_ = false;
    held_ = std::make_shared<Held>();
    Forward(inner_, std::move(commit), held_);
    return held_->answer.task();
  }

 private:
  struct Held {
    engine::TaskCompletionSource<void> gate;
    engine::TaskCompletionSource<db::CommitResult> answer;
    std::optional<std::string> outcome;
  };
  static engine::Task<void> Forward(db::Client& inner, db::CommitRequest commit,
                                    std::shared_ptr<Held> held) {
    co_await held->gate.task();
    try {
      const db::CommitResult result = co_await inner.Commit(std::move(commit));
      held->outcome = "";
      held->answer.SetResult(result);
    } catch (const engine::TaskError& e) {
      held->outcome = e.what();
      held->answer.SetError(e.what());
    }
  }

  db::Client& inner_;
  bool holdNext_ = false;
  std::shared_ptr<Held> held_;
};

// The game's own cloud for a backend, with its database client behind a HeldClient.
class HeldCloud final : public CloudApp {
 public:
  explicit HeldCloud(std::shared_ptr<CloudApp> inner) : inner_(std::move(inner)) {}
  std::string Describe() const override { return inner_->Describe(); }
  engine::Task<void> CheckAndFixDependencies() override {
    return inner_->CheckAndFixDependencies();
  }
  db::Client* Database() override {
    db::Client* d = inner_->Database();
    if (d == nullptr) return nullptr;
    if (!client || &client->inner() != d) client = std::make_unique<HeldClient>(*d);
    return client.get();
  }
  AuthClient* Auth() override { return inner_->Auth(); }
  RemoteConfigService* RemoteConfig() override { return inner_->RemoteConfig(); }
  std::shared_ptr<ConnectivityProbe> Probe() override { return inner_->Probe(); }

 private:
  std::shared_ptr<CloudApp> inner_;

 public:
  std::unique_ptr<HeldClient> client;  // after the inner cloud, so that it goes first
};

enum class Backend { kEmbedded, kServer };

class UserSavesTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::kServer) {
      server = std::make_unique<LocalServer>("sqlite:" + serverDir.file.string());
      ASSERT_TRUE(server->ok());
    }
  }
  ~UserSavesTest() override {
    if (cloud && cloud->client && cloud->client->holding()) cloud->client->Release();
    if (game) FinishOnlineWork(*game->app);
    manager.reset();
  }

  // The game with its online managers, then a game manager over the device's preferences
  // (`before` fills them first) that loads or creates the record as at a real start.
  void StartGame(std::function<void(engine::Prefs&)> before = {}) {
    game = std::make_unique<HeadlessGame>();
    engine::App& app = *game->app;
    if (before) before(app.prefs());
    cloud = std::make_shared<HeldCloud>(GetParam() == Backend::kServer
                                            ? MakeRemoteCloud(server->url(), game->dir.path())
                                            : MakeEmbeddedCloud(game->dir.path()));
    OnlineOptions online;
    online.cloud = cloud;
    StartOnlineServices(app, online);
    prefs = std::make_unique<EnginePreferences>(app.prefs());
    GameContent content;
    content.initialPlayerData.totalCoins = 200;
    manager = std::make_unique<GameManagerGod>(std::move(content), *prefs, coreLog,
                                               GameManagerHooks{}, CurrentPlayerRecordServer());
    ASSERT_TRUE(manager->Initialize());
    ASSERT_TRUE(StepUntil([this] {
      return manager->loadGameFinalized && !FirestoreManager::CreatingUser() &&
             !OnlineWorkPending();
    }));
    ASSERT_TRUE(game->app->prefs().HasKey(FirestoreManager::kUserIdKey));
    userId = game->app->prefs().GetString(FirestoreManager::kUserIdKey);
  }

  HeldClient& client() { return *cloud->client; }
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 15) {
    const double deadline = game->app->realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (game->app->realtimeSinceStartup() > deadline) return false;
      game->app->Frame();
    }
    return true;
  }
  void StepFor(double wallSeconds) {
    StepUntil([] { return false; }, wallSeconds);
  }
  bool Saved() {
    return StepUntil([] { return !OnlineWorkPending(); });
  }
  void Save(int32_t coins) {
    manager->totalCoins() = coins;
    manager->SavePlayerData();
  }

  // The user record as the backend holds it, read around the game.
  db::Snapshot Record() {
    if (server) return Read(*server->Operator(), "Users/" + userId);
    auto store = db::SqliteStore::Open(game->dir.path() / "cloud.sqlite");
    EXPECT_TRUE(store);
    return store ? Read(*store.value(), "Users/" + userId) : db::Snapshot{};
  }
  SaveData OnServer() {
    const db::Snapshot doc = Record();
    EXPECT_TRUE(doc.exists) << userId;
    if (!doc.exists) return {};
    auto save = SaveData::FromJson(doc.Text("SaveData"));
    EXPECT_TRUE(save) << save.error;
    return save ? *save.value : SaveData{};
  }

  StoreDir serverDir;
  std::unique_ptr<LocalServer> server;
  std::unique_ptr<HeadlessGame> game;
  std::shared_ptr<HeldCloud> cloud;
  std::unique_ptr<EnginePreferences> prefs;
  RecordingLogSink coreLog;
  std::unique_ptr<GameManagerGod> manager;
  std::string userId;
};

TEST_P(UserSavesTest, SavesLandInTheOrderTheyWereMade) {
  StartGame();
  const int before = client().commits;
  client().HoldNext();
  Save(1);
  ASSERT_TRUE(StepUntil([this] { return client().holding(); }));
  Save(2);
  Save(3);
  StepFor(0.3);
  EXPECT_EQ(client().commits, before + 1) << "nothing else is sent while the first is on its way";

  client().Release();
  ASSERT_TRUE(Saved());
  EXPECT_EQ(OnServer().totalCoins, 3);
  EXPECT_EQ(client().commits, before + 2) << "the two saves made meanwhile went as one";
  EXPECT_FALSE(manager->HasUnsavedProgress());
}

TEST_P(UserSavesTest, UpdatesMergedWhileOneIsOnItsWayKeepEveryArrayUnion) {
  StartGame();
  FirestoreManager& records = *FirestoreManager::Instance;
  const int before = client().commits;
  client().HoldNext();
  auto first = records.UpdateUserFields("Name", "A");
  ASSERT_TRUE(StepUntil([this] { return client().holding(); }));
  std::vector<engine::Task<bool>> later;
  later.push_back(records.UpdateUserFields("Matches", db::FieldValue::ArrayUnion({"m1"})));
  later.push_back(records.UpdateUserFields("Matches", db::FieldValue::ArrayUnion({"m2"})));
  later.push_back(records.UpdateUserFields("Name", "C"));
  client().Release();
  ASSERT_TRUE(StepUntil([&] {
    return std::all_of(later.begin(), later.end(), [](const auto& t) { return t.IsDone(); });
  }));
  ASSERT_TRUE(first.IsCompleted() && first.Result()) << first.Error();
  for (const auto& t : later) ASSERT_TRUE(t.IsCompleted() && t.Result()) << t.Error();
  const db::Snapshot doc = Record();
  EXPECT_EQ(doc.Text("Name"), "C");
  EXPECT_EQ(doc.TextArray("Matches"), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(client().commits, before + 3) << "the name went with the second union";
}

TEST_P(UserSavesTest, ASaveWhoseAnswerWasLostCannotLandOverANewerOne) {
  StartGame();
  client().HoldNext();
  Save(1);
  ASSERT_TRUE(StepUntil([this] { return client().holding(); }));
  client().LoseAnswer();
  ASSERT_TRUE(Saved());
  EXPECT_TRUE(manager->HasUnsavedProgress());

  Save(2);
  ASSERT_TRUE(Saved());
  EXPECT_FALSE(manager->HasUnsavedProgress());
  ASSERT_EQ(OnServer().totalCoins, 2);

  client().Release();  // the first save reaches the backend only now
  ASSERT_TRUE(StepUntil([this] { return client().heldOutcome().has_value(); }));
  EXPECT_EQ(db::Error::Parse(*client().heldOutcome()).code, db::Code::kFailedPrecondition)
      << *client().heldOutcome();
  EXPECT_EQ(OnServer().totalCoins, 2);
}

TEST_P(UserSavesTest, ANewRecordStartsFromTheProgressOnTheDevice) {
  SaveData progress;
  progress.totalCoins = 777;
  progress.playerName = "Bia";
  // A device that played without a record, and one whose record never landed.
  for (const char* staleId : {"", "never-landed"}) {
    StartGame([&](engine::Prefs& p) {
      p.SetString(std::string(GameManagerGod::kSavedDataKey), progress.ToJson());
      if (*staleId != '\0') p.SetString(FirestoreManager::kUserIdKey, staleId);
    });
    EXPECT_NE(userId, staleId);
    const SaveData stored = OnServer();
    EXPECT_EQ(stored.totalCoins, 777) << staleId;
    EXPECT_EQ(stored.playerName, "Bia") << staleId;
    EXPECT_EQ(manager->playerData.totalCoins, 777) << staleId;
    auto onDevice = SaveData::FromJson(
        game->app->prefs().GetString(std::string(GameManagerGod::kSavedDataKey)));
    ASSERT_TRUE(onDevice) << staleId;
    EXPECT_EQ(onDevice.value->totalCoins, 777) << staleId;
    FinishOnlineWork(*game->app);
    manager.reset();
    cloud.reset();
    game.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, UserSavesTest,
                         ::testing::Values(Backend::kEmbedded, Backend::kServer),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::kServer ? "Server" : "Embedded";
                         });

}  // namespace
}  // namespace golf::testing
