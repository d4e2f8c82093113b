#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "online/db/remote_client.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {

// Where the game's database lives: the embedded file on the device, or a golf-server in the
// test process on SQLite or on PostgreSQL, reached over HTTP as a signed-up player.
enum class GameBackend { kEmbedded, kServerOnSqlite, kServerOnPostgres };

inline std::string GameBackendName(const ::testing::TestParamInfo<GameBackend>& info) {
  switch (info.param) {
    case GameBackend::kEmbedded: return "Embedded";
    case GameBackend::kServerOnSqlite: return "ServerOnSqlite";
    case GameBackend::kServerOnPostgres: return "ServerOnPostgres";
  }
  return "Unknown";
}

inline const auto kAllGameBackends = ::testing::Values(
    GameBackend::kEmbedded, GameBackend::kServerOnSqlite, GameBackend::kServerOnPostgres);
inline const auto kServerGameBackends =
    ::testing::Values(GameBackend::kServerOnSqlite, GameBackend::kServerOnPostgres);

// The golf-server of a backend (none for the embedded one), in the test process.
struct BackendServer {
  // Fails the test when the server cannot start; skips or fails it as GOLF_NEED_POSTGRES does.
  void Start(GameBackend backend) {
    std::string store;
    if (backend == GameBackend::kServerOnPostgres) {
      GOLF_NEED_POSTGRES(url);
      store = url;
    } else if (backend == GameBackend::kServerOnSqlite) {
      store = "sqlite:" + dir.file.string();
    }
    if (store.empty()) return;
    server = std::make_unique<LocalServer>(store, std::filesystem::path{}, 0, 0, clock);
    ASSERT_TRUE(server->ok());
    op = server->Operator();
    ASSERT_NE(op, nullptr);
  }

  // A new player of the server with the user record `userId` (made by the operators).
  std::shared_ptr<db::HttpStore> PlayerWithRecord(const std::string& userId) {
    std::string account;
    auto player = server->NewPlayer(&account);
    EXPECT_TRUE(op->Commit(SetOne("Users/" + userId, {{"AuthID", account}, {"Name", userId}})));
    return player;
  }

  // The server's clock for ranking roll-overs (set before Start; empty: the system clock).
  std::function<db::Timestamp()> clock;
  StoreDir dir;
  std::unique_ptr<LocalServer> server;
  std::shared_ptr<db::HttpStore> op;  // signed in as the operators
};

// A test over one backend: starts its server before the game, and hands out the options that
// put a game's client on it.
class GameBackendTest : public ::testing::TestWithParam<GameBackend> {
 protected:
  void SetUp() override {
    backend.Start(GetParam());
    server = backend.server.get();
    op = backend.op;
  }

  bool OnServer() const { return server != nullptr; }

  // The game's client signed in as a new player of the server (one an operator marked as a
  // developer, when asked); Operator() reads the server.
  OnlineGame::Options GameOptions(OnlineGame::Options options = {}, bool developer = false) {
    if (!server) return options;
    std::string account;
    std::shared_ptr<db::HttpStore> player = server->NewPlayer(&account);
    EXPECT_NE(player, nullptr);
    // Before the player's first sign-in, so that its token carries the mark.
    if (developer) {
      EXPECT_TRUE(op->Commit(UpdateOne("Accounts/" + account, {{"Developer", true}})));
    }
    playerAccount = account;
    playerStore = player;
    auto before = std::move(options.setUp);
    options.setUp = [player, account, before](TestCloud& cloud) {
      cloud.makeClient = [player] { return std::make_unique<db::RemoteClient>(player); };
      cloud.auth.uid = account;
      if (before) before(cloud);
    };
    std::shared_ptr<db::HttpStore> ops = op;
    options.operatorStore = [ops] { return ops; };
    return options;
  }

  // Another player of the server with the user record `userId`.
  std::shared_ptr<db::HttpStore> OtherPlayer(const std::string& userId) {
    return backend.PlayerWithRecord(userId);
  }

  BackendServer backend;
  LocalServer* server = nullptr;
  std::shared_ptr<db::HttpStore> op;
  std::string playerAccount;
  std::shared_ptr<db::HttpStore> playerStore;  // the game's player on the server
};

}  // namespace golf::testing
