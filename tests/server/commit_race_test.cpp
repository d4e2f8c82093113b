// Two players racing for one document: the access rules judge each commit on the documents as
// its own transaction sees them, so exactly one of the two wins and the other gets a typed
// refusal, never a silent overwrite of the winner's document.
#include <atomic>
#include <functional>
#include <thread>

#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

using namespace golf::db;

struct Race {
  const char* name;
  // The contested document in round `round`.
  std::function<std::string(int round)> path;
  // What the operators store there first (nothing when empty).
  std::function<WriteFields()> seed;
  // What the player with user id `user` and account `account` sends, having read `before`.
  std::function<CommitRequest(const std::string& path, const std::string& user,
                              const std::string& account, const Snapshot& before)>
      commit;
  Code loser;
  // The field that names the winner afterwards (empty: the winner is told by the count only).
  const char* ownerField;
};

const Race kRaces[] = {
    {"creating one match id", [](int r) { return "Matches/m" + std::to_string(r); }, nullptr,
     [](const std::string& path, const std::string& user, const std::string&, const Snapshot&) {
       return SetOne(path, {{"UserID", user}, {"LevelID", "L1"}});
     },
     Code::kPermissionDenied, "UserID"},
    {"claiming one new player record", [](int r) { return "Users/n" + std::to_string(r); }, nullptr,
     [](const std::string& path, const std::string&, const std::string& account, const Snapshot&) {
       return SetOne(path, {{"AuthID", account}, {"Name", "Mine"}});
     },
     Code::kPermissionDenied, "AuthID"},
    {"redeeming one gift code", [](int r) { return "RedeemCode/G" + std::to_string(r); },
     [] {
       return WriteFields{{"Received", 0}, {"Amount", 50}};
     },
     [](const std::string& path, const std::string&, const std::string&, const Snapshot& before) {
       CommitRequest c = UpdateOne(path, {{"Received", 1}});
       c.preconditions.push_back({path, before.version});
       return c;
     },
     Code::kFailedPrecondition, ""},
};

class CommitRace : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      GOLF_NEED_POSTGRES(url);
      spec_ = url;
    } else {
      spec_ = "sqlite:" + dir_.file.string();
    }
  }
  StoreDir dir_;
  std::string spec_;
};

TEST_P(CommitRace, ExactlyOneOfTwoPlayersWinsAndTheOtherIsRefused) {
  LocalServer server(spec_);
  ASSERT_TRUE(server.ok());
  auto op = server.Operator();
  std::string accounts[2];
  std::shared_ptr<HttpStore> players[2] = {server.NewPlayer(&accounts[0]),
                                           server.NewPlayer(&accounts[1])};
  ASSERT_TRUE(op && players[0] && players[1]);
  const std::string users[2] = {"u0", "u1"};
  CommitRequest people = SetOne("Users/u0", {{"AuthID", accounts[0]}});
  people.writes.push_back({Write::Kind::kSet, "Users/u1", {{"AuthID", accounts[1]}}});
  ASSERT_TRUE(op->Commit(people));

  // Many rounds, each released at once, so that the two checks often overlap.
  constexpr int kRounds = 30;
  for (const Race& race : kRaces) {
    SCOPED_TRACE(race.name);
    for (int round = 0; round < kRounds; ++round) {
      const std::string path = race.path(round);
      if (race.seed) {
        ASSERT_TRUE(op->Commit(SetOne(path, race.seed())));
      }
      Snapshot before = Read(*op, path);
      std::atomic<int> ready{0};
      Result<CommitResult> results[2] = {Unavailable("not run"), Unavailable("not run")};
      std::thread threads[2];
      for (int p = 0; p < 2; ++p)
        threads[p] = std::thread([&, p] {
          const CommitRequest c = race.commit(path, users[p], accounts[p], before);
          ++ready;
          while (ready < 2) std::this_thread::yield();
          results[p] = players[p]->Commit(c);
        });
      for (auto& t : threads) t.join();
      const int winner = results[0] ? 0 : 1;
      ASSERT_TRUE(results[winner])
          << "round " << round << ": " << results[winner].error().ToString();
      ASSERT_FALSE(results[1 - winner]) << "round " << round << ": both players won";
      EXPECT_EQ(results[1 - winner].error().code, race.loser)
          << results[1 - winner].error().ToString();
      const Snapshot after = Read(*op, path);
      if (*race.ownerField != '\0') {
        const std::string owner = after.Text(race.ownerField);
        EXPECT_TRUE(owner == users[winner] || owner == accounts[winner]) << owner;
      } else {
        EXPECT_EQ(after.Integer("Received"), 1);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CommitRace, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace golf::testing
