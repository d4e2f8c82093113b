// golf-server as the game meets it: many clients at once, a process killed mid-load, and two
// processes sharing one PostgreSQL database.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "online/db/transaction.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

using namespace golf::db;
using namespace std::chrono_literals;

// A golf-server process; its first line names the port it listens on.
class ServerProcess {
 public:
  // Forks the server with its stdout on a pipe, then blocks until the first line arrives, so the
  // port is known once construction ends. If the pipe, the fork, the exec or the start fails,
  // port_ stays 0, which is why the tests assert on port() before they go on.
  ServerProcess(const std::string& store, const std::filesystem::path& keys, int port = 0) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      const std::string bin = std::string(GOLF_TEST_BIN_DIR) + "/golf-server";
      const std::string portText = std::to_string(port);
      ::execl(bin.c_str(), bin.c_str(), "--store", store.c_str(), "--keys", keys.c_str(), "--port",
              portText.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent has just closed its own write end. Were that still open, a child that dies
    // without a word would never give end of file and fgets would block for good.
    FILE* f = ::fdopen(out[0], "r");
    char line[256] = {};
    if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
      const std::string text = line;
      const size_t colon = text.rfind(':');
      if (colon != std::string::npos) port_ = std::atoi(text.c_str() + colon + 1);
    }
    if (f != nullptr) std::fclose(f);
  }
  // A failed ASSERT returns from the test early; the destructor still ends the process then.
  ~ServerProcess() { Kill(); }
  // SIGKILL cannot be caught, so the server gets no chance to flush or shut down. waitpid returns
  // only once the process is gone, so a successor can take over its port. A second call does
  // nothing, because pid_ is -1 by then.
  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Takes the operator key from the directory the server was started with. No test here writes that
// file, so call this only after the server has announced its port.
std::shared_ptr<HttpStore> OperatorOf(const std::string& url, const std::filesystem::path& keys) {
  std::ifstream in(keys / "operator.key");
  std::string key;
  in >> key;
  return HttpStore::Open({url, {{}, {}, key}, 30}).value();
}

// The parameter is true for PostgreSQL and false for a SQLite file in dir_. spec_ names the
// database, so a second server started with it in the same test finds the same data.
class ServerUnderLoad : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      GOLF_NEED_POSTGRES(url);
      spec_ = url;
    } else {
      spec_ = "sqlite:" + dir_.file.string();
    }
  }
  bool postgres() const { return GetParam(); }
  StoreDir dir_;
  std::string spec_;
};

TEST_P(ServerUnderLoad, FiftyClientsRedeemingOneCodeGrantExactlyOne) {
  LocalServer server(spec_);
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(
      server.Operator()->Commit(SetOne("RedeemCode/XMAS", {{"Received", 0}, {"Amount", 50}})));
  constexpr int kClients = 50;
  std::vector<std::shared_ptr<HttpStore>> players;
  // Accounts are made before the threads start, so that only the transactions race.
  for (int i = 0; i < kClients; ++i) players.push_back(server.NewPlayer());
  std::atomic<int> granted{0}, errors{0};
  // Threads spin on this until all have been created; otherwise the early ones could finish before
  // the late ones begin.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      bool wrote = false;
      auto s = RunTransaction(*players[i], [&wrote](StoreTransaction& tx) -> Status {
        // The body may run again after a lost attempt, so a true left from that attempt must not
        // survive into one that finds the code taken.
        wrote = false;
        auto code = tx.Get("RedeemCode/XMAS");
        if (!code) return code.error();
        // Finding the code taken ends the transaction with success but without a write, so success
        // alone does not mean a grant.
        if (code.value().Integer("Received") != 0) return Ok();
        tx.Update("RedeemCode/XMAS", {{"Received", 1}});
        wrote = true;
        return Ok();
      });
      if (s && wrote) ++granted;
      // Giving up after the attempts is allowed; any other failure is not.
      if (!s && s.error().code != Code::kFailedPrecondition) {
        ++errors;
        ADD_FAILURE() << s.error().ToString();
      }
    });
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Read(*server.Operator(), "RedeemCode/XMAS").Integer("Received"), 1);
}

TEST_P(ServerUnderLoad, SixtyFourClientsIncrementingOneEntryEndAtTheExactSum) {
  LocalServer server(spec_);
  ASSERT_TRUE(server.ok());
  auto first = HttpStore::Open({server.url(), {}, 30}).value();
  auto made = first->CreateAccount();
  ASSERT_TRUE(made);
  // All 64 clients sign in as this one account, with no operator key, and so compete for the same
  // entry.
  const HttpStore::Credentials owner{made.value().account, made.value().secret, {}};
  const std::string entry = "Ranking/Daily/List/d1/Groups/g1/Users/u1";
  CommitRequest seed = SetOne("Users/u1", {{"AuthID", owner.account}});
  seed.writes.push_back({Write::Kind::kSet, entry, {{"Medals", 0}}});
  ASSERT_TRUE(server.Operator()->Commit(seed));

  constexpr int kClients = 64, kEach = 8;
  std::atomic<int64_t> expected{0};
  std::atomic<int> errors{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t)
    threads.emplace_back([&, t] {
      auto store = HttpStore::Open({server.url(), owner, 30}).value();
      for (int i = 0; i < kEach; ++i) {
        // The remainder is 0 to 128, so a step is -64 to 64: t=0, i=0 gives -64, and t=63, i=7
        // gives 532 % 129 - 64 = -48.
        const int64_t by = (t * 7 + i * 13) % 129 - 64;  // every step a battle can give
        auto r = store->Commit(UpdateOne(entry, {{"Medals", FieldValue::Increment(by)}}));
        // Only acknowledged steps are summed, so the final check compares the entry with what the
        // server confirmed.
        if (r)
          expected += by;
        else
          ++errors;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Read(*server.Operator(), entry).Integer("Medals"), expected.load());
}

TEST_P(ServerUnderLoad, AServerKilledMidLoadLosesNoAcknowledgedCommit) {
  TempDir keys;
  auto server = std::make_unique<ServerProcess>(spec_, keys.path());
  ASSERT_GT(server->port(), 0);
  // Port and URL are kept because the clients go on using the same address after the restart.
  const int port = server->port();
  const std::string url = server->url();
  auto player = HttpStore::Open({url, {}, 5}).value();
  auto made = player->CreateAccount();
  ASSERT_TRUE(made);
  player->SetCredentials({made.value().account, made.value().secret, {}});
  ASSERT_TRUE(player->Commit(SetOne("Users/p", {{"AuthID", made.value().account}})));

  constexpr int kThreads = 8;
  // Each thread appends to its own inner vector, so no lock is needed; the lists are read only
  // after the join.
  std::vector<std::vector<int>> acked(kThreads);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto op = OperatorOf(url, keys.path());
      for (int i = 0; !stop; ++i) {
        // The kill makes this commit fail and ends the loop. A write whose reply was lost is not
        // recorded, so the test demands nothing about it.
        if (!op->Commit(SetOne("Load/t" + std::to_string(t) + "_" + std::to_string(i), {{"I", i}})))
          break;
        acked[t].push_back(i);
      }
    });
  std::this_thread::sleep_for(400ms);
  // The kill comes before stop is set, so that commits are still under way when the process dies.
  server->Kill();
  stop = true;
  for (auto& t : threads) t.join();

  // While it is down the game's requests fail as "unavailable", and nothing crashes.
  auto down = player->Get("Users/p");
  ASSERT_FALSE(down);
  EXPECT_EQ(down.error().code, Code::kUnavailable);

  // The new process starts before the old object is destroyed. That works because Kill has already
  // reaped the old one, whose destructor then has nothing left to do.
  server = std::make_unique<ServerProcess>(spec_, keys.path(), port);
  ASSERT_EQ(server->port(), port);
  auto back = player->Get("Users/p");
  ASSERT_TRUE(back) << back.error().ToString();
  EXPECT_TRUE(back.value().exists) << "the same token works after the restart";

  auto op = OperatorOf(url, keys.path());
  // Guards against an empty pass: with no acknowledged commit the loop below would check nothing.
  size_t total = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i : acked[t]) {
      ++total;
      const Snapshot s = Read(*op, "Load/t" + std::to_string(t) + "_" + std::to_string(i));
      ASSERT_TRUE(s.exists) << "acknowledged commit " << t << "_" << i << " was lost";
    }
  EXPECT_GT(total, 0u) << "the load ran before the kill";
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerUnderLoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Postgres" : "Sqlite";
                         });

TEST(ServerProcesses, TwoServersOnOnePostgresDeliverEachOthersChangesToListeners) {
  GOLF_NEED_POSTGRES(url);
  TempDir keys;
  ServerProcess a(url, keys.path());
  ServerProcess b(url, keys.path());  // the same signing key: tokens of one pass at the other
  ASSERT_GT(a.port(), 0);
  ASSERT_GT(b.port(), 0);
  auto viaA = OperatorOf(a.url(), keys.path());
  auto viaB = OperatorOf(b.url(), keys.path());
  ASSERT_TRUE(viaB->Commit(SetOne("Versions/Editor_1", {{"Block", false}})));
  // The version A reports is the listener's starting point: only something newer should wake it.
  const int64_t seen = Read(*viaA, "Versions/Editor_1").version;
  ASSERT_GT(seen, 0);

  Result<std::vector<Snapshot>> heard = std::vector<Snapshot>{};
  std::thread listener([&] { heard = viaA->Listen({{"Versions/Editor_1", seen}}, 15); });
  std::this_thread::sleep_for(300ms);  // the poll is waiting on A
  // Taken before the commit, so the measured time includes the commit itself as well as the
  // delivery.
  const auto changedAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(viaB->Commit(UpdateOne("Versions/Editor_1", {{"Block", true}})));
  listener.join();
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - changedAt).count();
  ASSERT_TRUE(heard) << heard.error().ToString();
  ASSERT_EQ(heard.value().size(), 1u);
  EXPECT_TRUE(heard.value()[0].Boolean("Block"));
  // The server re-reads on its own only every 10 s: sooner means NOTIFY woke it.
  EXPECT_LT(waited, 5.0) << "woken by the change, not by the end of the wait";

  // A listener that reconnects with the version it saw last hears the change at once.
  auto resumed = viaA->Listen({{"Versions/Editor_1", seen}}, 15);
  ASSERT_TRUE(resumed);
  ASSERT_EQ(resumed.value().size(), 1u);
  EXPECT_GT(resumed.value()[0].version, seen);
  // With the newest version in hand there is nothing to report, so the short wait runs out with an
  // empty list, not an error.
  auto quiet = viaA->Listen({{"Versions/Editor_1", resumed.value()[0].version}}, 0.2);
  ASSERT_TRUE(quiet);
  EXPECT_TRUE(quiet.value().empty()) << "nothing changed since";
}

}  // namespace
}  // namespace golf::testing
