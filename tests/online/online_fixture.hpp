#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/cloud.hpp"
#include "online/db/embedded_client.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "online/task_hub.hpp"
#include "tests/online/store_fixture.hpp"

namespace golf::testing {

// A real SQLite store with a few levers: reads that fail as if offline, commits held on the
// worker until released, and counts of what was asked.
class TestStore final : public db::Store {
 public:
  explicit TestStore(std::shared_ptr<db::SqliteStore> inner) : inner_(std::move(inner)) {}
  ~TestStore() override { Release(); }

  std::atomic<int> gets{0};
  std::atomic<int> commits{0};
  std::atomic<int> failGets{0};  // the next reads fail with kUnavailable
  // Called on the worker inside each commit, before it applies.
  std::function<void(const db::CommitRequest&)> onCommit;

  void HoldCommits() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    wake_.notify_all();
  }
  bool holding() const { return waiting_ > 0; }

  db::Result<db::Snapshot> Get(const std::string& path) override {
    ++gets;
    if (failGets > 0) {
      --failGets;
      return db::Unavailable("the network is down");
    }
    return inner_->Get(path);
  }
  db::Result<std::vector<db::Snapshot>> RunQuery(const db::Query& q) override {
    return inner_->RunQuery(q);
  }
  db::Result<std::vector<std::string>> ListCollections(const std::string& p) override {
    return inner_->ListCollections(p);
  }
  db::Result<db::CommitResult> Commit(const db::CommitRequest& c) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      wake_.wait(lock, [this] { return !hold_; });
      --waiting_;
    }
    ++commits;
    if (onCommit) onCommit(c);
    return inner_->Commit(c);
  }
  db::Result<int64_t> LastCommit() override { return inner_->LastCommit(); }

 private:
  std::shared_ptr<db::SqliteStore> inner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool hold_ = false;
  std::atomic<int> waiting_{0};
};

// An anonymous sign-in that fails a given number of times first.
class TestAuth final : public AuthClient {
 public:
  int failuresLeft = 0;
  int attempts = 0;
  std::optional<AuthAccount> account;
  std::string uid;  // the account signed in to; empty: a new one per sign-in

  const std::optional<AuthAccount>& currentUser() const override { return account; }
  engine::Task<AuthAccount> SignInAnonymously() override {
    ++attempts;
    if (failuresLeft > 0) {
      --failuresLeft;
      return engine::Task<AuthAccount>::FromError("unavailable: the network is down");
    }
    account = AuthAccount{uid.empty() ? "account-" + std::to_string(attempts) : uid, "Guest"};
    return engine::Task<AuthAccount>::FromResult(*account);
  }
};

// The SDK over a TestStore.
class TestCloud final : public CloudApp {
 public:
  explicit TestCloud(std::shared_ptr<TestStore> store) : store(std::move(store)) {}

  std::shared_ptr<TestStore> store;
  TestAuth auth;
  RemoteConfigService::Values remoteValues;
  bool failRemoteConfig = false;
  std::string failStart;  // non-empty: the start-up check fails with this error
  // Another database client than the embedded one over `store` (a golf-server's).
  std::function<std::unique_ptr<db::Client>()> makeClient;

  std::string Describe() const override { return "test"; }
  engine::Task<void> CheckAndFixDependencies() override {
    if (!failStart.empty()) return engine::Task<void>::FromError(failStart);
    if (makeClient)
      client_ = makeClient();
    else
      client_ = std::make_unique<db::EmbeddedClient>(store);
    return engine::Task<void>::FromResult();
  }
  db::Client* Database() override { return client_.get(); }
  AuthClient* Auth() override { return &auth; }
  RemoteConfigService* RemoteConfig() override { return &remoteConfig_; }
  std::shared_ptr<ConnectivityProbe> Probe() override {
    return std::make_shared<DeviceClockProbe>();
  }

 private:
  std::unique_ptr<db::Client> client_;
  RemoteConfigService remoteConfig_{[this] {
    if (failRemoteConfig)
      return engine::Task<RemoteConfigService::Values>::FromError("unavailable: offline");
    return engine::Task<RemoteConfigService::Values>::FromResult(remoteValues);
  }};
};

// Every log line of a game.
struct LogRecorder {
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
  int id = 0;
  engine::App* app = nullptr;
  void Attach(engine::App& a) {
    app = &a;
    id = a.logger().AddListener([this](engine::LogLevel level, const std::string& text) {
      lines.emplace_back(level, text);
    });
  }
  void Detach() {
    if (app) app->logger().RemoveListener(id);
    app = nullptr;
  }
  ~LogRecorder() { Detach(); }
  bool Has(std::string_view text) const {
    for (auto& [level, line] : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  int Count(std::string_view text) const {
    int n = 0;
    for (auto& [level, line] : lines) n += line.find(text) != std::string::npos;
    return n;
  }
};

// A headless game with the online managers over a TestCloud, and optionally a game manager
// (empty content) so that user records have a player to save. Worker jobs take wall-clock time
// while headless frames take microseconds, so waits are bounded on the wall clock.
class OnlineGame {
 public:
  struct Options {
    bool gameManager = true;
    std::function<void(TestCloud&)> setUp;
    // Where Operator() reads and writes when the game's client is not over `store`.
    std::function<std::shared_ptr<db::Store>()> operatorStore;
    db::SqliteStore::Options store;
    FirestoreManager::Settings firestore;
  };

  OnlineGame() : OnlineGame(Options{}) {}
  explicit OnlineGame(Options options) : game_(), operatorStore_(std::move(options.operatorStore)) {
    auto sqlite = storeDir.Open(options.store);
    store = std::make_shared<TestStore>(sqlite);
    cloud = std::make_shared<TestCloud>(store);
    if (options.setUp) options.setUp(*cloud);
    logs.Attach(app());
    if (options.gameManager) {
      SaveData record;
      record.playerName = "Ana";
      record.totalCoins = 123;
      GameContent content;
      content.initialPlayerData = record;
      manager = std::make_unique<GameManagerGod>(std::move(content), prefs, coreLog);
      manager->playerData = record;
    }
    OnlineOptions online;
    online.cloud = cloud;
    online.firestore = options.firestore;
    StartOnlineServices(app(), online);
    if (manager) manager->Initialize();
  }
  ~OnlineGame() {
    logs.Detach();
    store->Release();
    // The game manager goes before the App's teardown, as the host's object would.
    manager.reset();
  }

  engine::App& app() { return *game_.app; }

  // A clock for the online tasks that moves only when told to.
  void UseFakeClock() {
    fake_ = std::make_shared<double>(0);
    std::shared_ptr<double> f = fake_;
    TaskHub::Get().SetClock([f] { return *f; });
  }
  void Advance(double seconds, int frames = 1) {
    *fake_ += seconds;
    app().Step(frames);
  }
  double now() const { return *fake_; }

  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 10) {
    const double deadline = app().realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (app().realtimeSinceStartup() > deadline) return false;
      app().Frame();
    }
    return true;
  }
  template <class T>
  bool Settle(const engine::Task<T>& task, double wallSeconds = 10) {
    return StepUntil([&task] { return task.IsDone(); }, wallSeconds);
  }
  bool Ready() {
    return StepUntil([] { return FirestoreManager::Initialized(); });
  }

  // The game's database as the operators see it: the same file through a second connection,
  // or the server's store.
  std::shared_ptr<db::Store> Operator() {
    if (operatorStore_) return operatorStore_();
    return storeDir.Open();
  }
  void UseOperator(std::function<std::shared_ptr<db::Store>()> store) {
    operatorStore_ = std::move(store);
  }

  StoreDir storeDir;
  std::shared_ptr<TestStore> store;
  std::shared_ptr<TestCloud> cloud;
  LogRecorder logs;
  MemoryPreferences prefs;
  RecordingLogSink coreLog;
  std::unique_ptr<GameManagerGod> manager;

 private:
  HeadlessGame game_;
  std::function<std::shared_ptr<db::Store>()> operatorStore_;
  std::shared_ptr<double> fake_;
};

}  // namespace golf::testing
