// The game's client over a golf-server: the same operations as the embedded backend, live
// listeners that survive the server going away and coming back, and the Community world's list
// read by a player.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/level_check.hpp"
#include "online/community_levels.hpp"
#include "online/custom_levels.hpp"
#include "online/db/remote_client.hpp"
#include "online/task_hub.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

// Runs a headless game, a local server and a client in one process. Members are destroyed in
// reverse order, so the folders declared before the server outlive it.
class RemoteClientTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  StoreDir dir;
  TempDir keys;
  // Held by pointer so that a test can destroy the server and build another on the same store file
  // and key folder.
  std::unique_ptr<LocalServer> server =
      std::make_unique<LocalServer>("sqlite:" + dir.file.string(), keys.path());
  std::shared_ptr<db::HttpStore> op = server->Operator();
  std::unique_ptr<db::RemoteClient> client;

  void SetUp() override {
    ASSERT_TRUE(server->ok());
    client = std::make_unique<db::RemoteClient>(op);
  }
  // Drops the client before shutting down the task hub. Both steps run while the game and the
  // server still exist, as members go after this body.
  ~RemoteClientTest() override {
    client.reset();
    TaskHub::Get().Shutdown();
  }

  // Client tasks make progress while the game runs frames, so blocking on a result without
  // stepping would never see it finish.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 15) {
    const double deadline = game.app->realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (game.app->realtimeSinceStartup() > deadline) return false;
      game.app->Frame();
    }
    return true;
  }
  // Waits for a task and requires success. A failed assertion here leaves only this helper, and
  // the calling test goes on with its next line.
  template <class T>
  void Settle(const engine::Task<T>& t) {
    ASSERT_TRUE(StepUntil([&t] { return t.IsDone(); }));
    ASSERT_FALSE(t.IsFailed()) << t.Error();
  }
};

// Reads, adds one and writes within a transaction. A missing document counts as 0, so the first
// commit stores 1.
engine::Task<int64_t> AddOne(db::Client& client) {
  co_return co_await client.RunTransaction<int64_t>(
      [](db::Transaction& tx) -> engine::Task<int64_t> {
        db::Snapshot s = co_await tx.Get("Counter/c");
        const int64_t next = (s.exists ? s.Integer("N") : 0) + 1;
        tx.Set("Counter/c", {{"N", next}});
        co_return next;
      });
}

TEST_F(RemoteClientTest, TransactionsAndQueriesWorkAsOnTheDevice) {
  std::vector<engine::Task<int64_t>> adds;
  // Ten transactions are started before the first is waited for, so they compete for the same
  // document.
  for (int i = 0; i < 10; ++i) adds.push_back(AddOne(*client));
  ASSERT_TRUE(StepUntil([&] {
    return std::all_of(adds.begin(), adds.end(), [](const auto& t) { return t.IsDone(); });
  }));
  int committed = 0;
  // Under contention some may fail, so the counter is compared with the number that succeeded:
  // with seven commits it must read 7, and a lost update would leave it lower.
  for (const auto& t : adds) committed += t.IsCompleted() ? 1 : 0;
  EXPECT_EQ(Read(*op, "Counter/c").Integer("N"), committed);
  EXPECT_GT(committed, 0);

  // Unlike `Set`, `Update` needs an existing document. The task carries its error as text, which
  // is parsed back to get the code.
  auto missing = client->Update("Nothing/here", {{"A", 1}});
  ASSERT_TRUE(StepUntil([&] { return missing.IsDone(); }));
  ASSERT_TRUE(missing.IsFailed());
  EXPECT_EQ(db::Error::Parse(missing.Error()).code, db::Code::kNotFound);

  Settle(client->Batch()
             .Set("Levels/L/Matches/a", {{"Strokes", 3}})
             .Set("Levels/L/Matches/b", {{"Strokes", 2}})
             .Commit());
  // Ascending order puts b with 2 strokes before a with 3, so the limit of one must return b;
  // limiting before sorting could return a.
  auto q = client->Collection("Levels/L/Matches").OrderBy("Strokes").Limit(1).Get();
  Settle(q);
  ASSERT_EQ(q.Result().size(), 1u);
  EXPECT_EQ(q.Result()[0].id(), "b");
}

TEST_F(RemoteClientTest, APlayerReadsTheCommunityLevelsButCannotApproveOne) {
  std::ifstream in(game.app->assetsDir() / "worlds/solo_0/levels/01_first_putt.json");
  std::stringstream text;
  text << in.rdbuf();
  auto level = ReadLevel(text.str());
  ASSERT_TRUE(level) << level.error;
  // The level takes the id of the document it will be stored under, so the listing can be checked
  // by that name.
  level.value->id = "course-a";
  LevelEditorFileData file;
  ASSERT_TRUE(file.SetLevelData(*level.value));
  // Builds the write that publishes a level. The approval time is a placeholder for the server to
  // fill in.
  auto approved = [](const std::string& id, const std::string& data) {
    return db::Write{db::Write::Kind::kSet,
                     custom_levels::CommunityLevel(id),
                     {{"UserID", "someone"},
                      {"LevelData", data},
                      {"ApprovedAt", db::FieldValue::ServerTimestamp()}}};
  };
  db::CommitRequest byOperator;
  // The second document holds `[]` in place of level data. The listing must leave it out without
  // failing as a whole.
  byOperator.writes = {approved("course-a", file.ToJson()), approved("course-b", "[]")};
  ASSERT_TRUE(op->Commit(byOperator));

  std::shared_ptr<db::HttpStore> player = server->NewPlayer();
  ASSERT_NE(player, nullptr);
  db::RemoteClient playerClient(player);
  auto listed = community::Load(playerClient, community::kPageSize);
  Settle(listed);
  ASSERT_EQ(listed.Result().size(), 1u) << "the document without a level is left out";
  EXPECT_EQ(listed.Result()[0].id, "course-a");

  // The write has the same form as the operator's, so the refusal depends on who sends it.
  db::CommitRequest byPlayer;
  byPlayer.writes = {approved("course-c", file.ToJson())};
  auto refused = player->Commit(byPlayer);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, db::Code::kPermissionDenied);
}

TEST_F(RemoteClientTest, ListenersHearEveryChangeAndResumeAfterTheServerRestarts) {
  std::vector<db::Snapshot> heard;
  std::vector<db::Error> errors;
  // The callbacks fill local vectors by reference. The first one reports the current state even
  // though the document does not exist, which is why one snapshot is expected before a write.
  db::ListenerRegistration reg = client->Listen(
      "Versions/Editor_1", [&heard](const db::Snapshot& s) { heard.push_back(s); },
      [&errors](const db::Error& e) { errors.push_back(e); });
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 1; }));
  EXPECT_FALSE(heard[0].exists);

  Settle(client->Set("Versions/Editor_1", {{"Block", false}}));
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }));
  EXPECT_FALSE(heard[1].Boolean("Block"));

  // Changed by another connection (the operators' tool): heard without polling on our side.
  ASSERT_TRUE(op->Commit(SetOne("Versions/Editor_1", {{"Block", true}})));
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 3; }));
  EXPECT_TRUE(heard[2].Boolean("Block"));

  // The server goes away; a change lands in its store meanwhile; it comes back on its port.
  const int port = server->port();
  server.reset();
  // Waiting for the error makes sure that the client has noticed the outage before the store
  // changes.
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); })) << "the failed poll is reported";
  {
    auto store = dir.Open();
    ASSERT_TRUE(store->Commit(SetOne("Versions/Editor_1", {{"Block", false}, {"Show", true}})));
  }
  // Reuses the port, so the client reaches the new server at the address it already has. The block
  // above has closed its own store by now.
  server = std::make_unique<LocalServer>("sqlite:" + dir.file.string(), keys.path(), 0, port);
  ASSERT_TRUE(server->ok());
  // The count must go from three to four: the missed change arrives without a new registration.
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 4; }));
  EXPECT_TRUE(heard[3].Boolean("Show")) << "the change made while it was down";

  reg.Stop();
  Settle(client->Delete("Versions/Editor_1"));
  // An absence cannot be waited for, so one second of frames is run to give a stray callback time
  // to arrive.
  const double later = game.app->realtimeSinceStartup() + 1.0;
  StepUntil([&] { return game.app->realtimeSinceStartup() > later; });
  EXPECT_EQ(heard.size(), 4u) << "nothing after Stop";
}

}  // namespace
}  // namespace golf::testing
