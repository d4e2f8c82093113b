// The upload of the event files to a golf-server: nothing lost while the server is away, nothing
// stored twice after a restart or a lost answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "online/db/http_store.hpp"
#include "services/analytics/analytics_uploader.hpp"
#include "services/analytics/local_analytics_service.hpp"
#include "tests/server/server_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Events per day and name as the server holds them.
std::map<std::string, int64_t> Counts(server::Server& s) {
  std::map<std::string, int64_t> out;
  auto summary = s.analytics().Summary();
  EXPECT_TRUE(summary) << (summary ? "" : summary.error().ToString());
  if (summary)
    for (const auto& c : summary.value()) out[c.day + " " + c.name] = c.count;
  return out;
}

// What the operators' tool counts in a data folder's own files.
std::string LocalSummary(const fs::path& dataDir) {
  const std::string db = dataDir.string();
  const char* argv[] = {"golf-admin", "--db", db.c_str(), "analytics", "summary"};
  std::ostringstream out, err;
  EXPECT_EQ(admin::Main(5, argv, out, err), 0) << err.str();
  return out.str();
}

int64_t Total(server::Server& s) {
  int64_t n = 0;
  for (const auto& [key, count] : Counts(s)) n += count;
  return n;
}

class AnalyticsUploadTest : public ::testing::Test {
 protected:
  TempDir scratch;
  fs::path events = scratch.path() / "analytics";
  std::string storeSpec = "sqlite:" + (scratch.path() / "server.sqlite").string();
  fs::path keys = scratch.path() / "keys";
  std::unique_ptr<LocalServer> server;
  int port = 0;
  std::shared_ptr<db::HttpStore> player;

  // A server and a player account on it; the port stays the same across restarts.
  void SetUp() override {
    StartServer();
    ASSERT_TRUE(server->ok());
    port = server->port();
    player = server->NewPlayer();
    ASSERT_NE(player, nullptr);
  }
  void StartServer() { server = std::make_unique<LocalServer>(storeSpec, keys, 0, port); }
  void StopServer() { server.reset(); }

  // `n` events of `name` on 2026-03-10, through the game's own writer; small files, so that
  // they rotate.
  void Log(int n, const std::string& name) {
    LocalAnalyticsService::Options o;
    o.dir = events;
    o.limits = {600, 50};
    o.clock = [] { return std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + 15h; };
    LocalAnalyticsService service(std::move(o));
    for (int i = 0; i < n; ++i) service.LogEvent(name, {{"level", int64_t{i}}});
    service.journal().Flush();
  }

  AnalyticsUploader::Options Options() const {
    AnalyticsUploader::Options o;
    o.dir = events;
    o.batchEvents = 4;  // several batches per run
    return o;
  }
};

TEST_F(AnalyticsUploadTest, EventsWrittenWhileTheServerIsDownArriveOnceItIsBack) {
  // An event the server refuses (no name) beside a good one in the same batch, a line cut short
  // by a crash, then the next run's events.
  fs::create_directories(events);
  std::ofstream(events / "events.jsonl")
      << R"({"time":"2026-03-09T10:00:00.000Z","kind":"event","name":"Early","params":{}})"
      << "\n"
      << R"({"time":"2026-03-09T10:00:00.500Z","kind":"event","params":{}})"
      << "\n{\"time\":\"2026-03-09T10:00:01";
  StopServer();
  Log(7, "LevelComplete");
  ASSERT_GT(EventJournal(events, {}).RotatedFiles().size(), 0u);

  {
    AnalyticsUploader down(Options(), player);
    EXPECT_FALSE(down.UploadPending());
    EXPECT_EQ(down.sentLines(), 0u);
  }
  StartServer();
  ASSERT_TRUE(server->ok());
  {
    AnalyticsUploader up(Options(), player);
    ASSERT_TRUE(up.UploadPending());
    EXPECT_EQ(up.sentLines(), 8u);  // the cut line is passed over, the nameless one refused
  }
  EXPECT_EQ(
      Counts(server->server()),
      (std::map<std::string, int64_t>{{"2026-03-09 Early", 1}, {"2026-03-10 LevelComplete", 7}}));
  // The folder's own count agrees with the server's.
  EXPECT_EQ(LocalSummary(scratch.path()),
            "Analytics events by day (8 in all)\n"
            "  2026-03-09  Early          1\n"
            "  2026-03-10  LevelComplete  7\n");

  // More events later: only they go, from the file and offset the last run stopped at.
  Log(5, "UsePowerUp");
  {
    AnalyticsUploader again(Options(), player);
    ASSERT_TRUE(again.UploadPending());
    EXPECT_EQ(again.sentLines(), 5u);
    ASSERT_TRUE(again.UploadPending());
    EXPECT_EQ(again.sentLines(), 5u);
  }
  EXPECT_EQ(Counts(server->server())["2026-03-10 UsePowerUp"], 5);
  EXPECT_EQ(Total(server->server()), 13);

  // An answer lost after the server stored the batch (here: the whole offset file lost): the
  // lines go again and the server keeps each once.
  fs::remove(events / AnalyticsUploader::kOffsetFile);
  {
    AnalyticsUploader lost(Options(), player);
    ASSERT_TRUE(lost.UploadPending());
    EXPECT_EQ(lost.sentLines(), 13u);
  }
  EXPECT_EQ(Total(server->server()), 13);
}

TEST_F(AnalyticsUploadTest, TheThreadBacksOffWhileTheServerIsAwayAndSendsWhenItReturns) {
  StopServer();
  AnalyticsUploader::Options o = Options();
  o.pollSeconds = 0.05;
  o.firstRetrySeconds = 0.05;
  o.maxRetrySeconds = 0.2;
  std::vector<std::string> warnings;
  std::mutex warningsMutex;
  o.warn = [&](std::string w) {
    std::lock_guard lock(warningsMutex);
    warnings.push_back(std::move(w));
  };
  AnalyticsUploader uploader(o, player);
  uploader.Start();
  Log(6, "FinishBattleMode");
  std::this_thread::sleep_for(300ms);  // several failed tries
  StartServer();
  ASSERT_TRUE(server->ok());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (uploader.sentLines() < 6 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  uploader.Wake();
  std::this_thread::sleep_for(200ms);  // more polls find nothing new
  EXPECT_EQ(uploader.sentLines(), 6u);
  EXPECT_EQ(Counts(server->server()),
            (std::map<std::string, int64_t>{{"2026-03-10 FinishBattleMode", 6}}));
  std::lock_guard lock(warningsMutex);
  // One warning for the whole failure streak, not one per try.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("upload failed"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace golf::testing
