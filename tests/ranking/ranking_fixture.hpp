/*
 * Gives the ranking tests a game with its own store, periods seeded straight into that store, and
 * devices that act as separate players. A test first calls SeedHead, then builds devices on
 * clients from a BackendFactory and lets Await carry their tasks to the end. Each device keeps
 * what its Rankings writes, hands over or schedules, to be compared with the documents that Docs
 * reads back. The devices point to one shared clock, so changing `now` moves them together.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "online/db/embedded_client.hpp"
#include "online/rankings.hpp"
#include "online/records.hpp"
#include "tests/online/online_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {

// The fields are taken as UTC and must form a real date, as nothing checks them here.
inline DateTime At(int y, unsigned m, unsigned d, int h, int min = 0) {
  using namespace std::chrono;
  return DateTime(sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min));
}

// One database client of a backend under test for the player `userId`: the embedded one over
// the game's store, or (where one runs) a server's.
using BackendFactory =
    std::function<std::unique_ptr<db::Client>(OnlineGame&, const std::string& userId)>;

// The user id is not needed here: every embedded client works directly on the game's one store.
inline std::unique_ptr<db::Client> EmbeddedBackend(OnlineGame& game, const std::string&) {
  return std::make_unique<db::EmbeddedClient>(game.store);
}

// One device with its own client, preferences and player, on a shared clock.
struct RankingDeviceUnderTest {
  RankingDeviceUnderTest(std::unique_ptr<db::Client> c, std::string userId, const DateTime* clock)
      : client(std::move(c)) {
    // The parameter is moved from here, so the name below has to be built from player.userId.
    player.userId = std::move(userId);
    player.name = "Player " + player.userId;
    player.avatar = 2;
    player.club = 5;
    RankingDevice d;
    // The hooks capture `this`, so a device must stay at its address; moved, it would leave them
    // pointing at the old object.
    d.player = [this] { return player; };
    // Read through the pointer on each call, so a later change of the clock is seen.
    d.now = [clock] { return *clock; };
    d.readMirror = [this](std::string_view key) {
      auto it = prefs.find(std::string(key));
      // A key never written reads as "-", the same mark Stored takes for no ranking.
      return it == prefs.end() ? std::string("-") : it->second;
    };
    d.writeMirror = [this](std::string_view key, const std::string& value) {
      prefs[std::string(key)] = value;
    };
    d.handOver = [this](bool isGlobal, const RankingInfo& info) {
      handedOver.emplace_back(isGlobal, info);
    };
    d.notifyAt = [this](DateTime at) { notifications.push_back(at); };
    rankings = std::make_unique<Rankings>(*client, std::move(d));
  }

  RankingInfo Stored(const std::string& key) const {
    auto it = prefs.find(key);
    if (it == prefs.end() || it->second == "-") return {};
    auto parsed = RankingInfo::FromJson(it->second);
    // Unreadable text fails the test but still returns an empty info, so the caller can go on.
    EXPECT_TRUE(parsed) << parsed.error;
    return parsed ? *parsed.value : RankingInfo{};
  }

  // Declared before `rankings`, which works on it, and therefore destroyed after it.
  std::unique_ptr<db::Client> client;
  RankingPlayer player;
  std::map<std::string, std::string> prefs;
  std::vector<std::pair<bool, RankingInfo>> handedOver;
  std::vector<DateTime> notifications;
  std::unique_ptr<Rankings> rankings;
};

// A game whose store holds a running global and daily period, as operators start them.
class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.Ready()); }

  // The head of a ranking and its first period document.
  void SeedHead(const char* head, const std::string& period, DateTime start, DateTime end,
                std::vector<int64_t> rewards = {500, 300, 200, 100}) {
    auto store = game.Operator();
    db::Value::Array table(rewards.begin(), rewards.end());
    ASSERT_TRUE(store->Commit(SetOne(head, {{"Current", period},
                                            {"StartedAt", ToTimestamp(start)},
                                            {"EndAt", ToTimestamp(end)},
                                            {"Rewards", db::Value(table)}})));
    const bool daily = std::string(head) == ranking_paths::kDailyHead;
    db::WriteFields fields;
    // Only a daily period has groups: it starts with no last group and no users. A global period
    // document is written without fields.
    if (daily) fields = {{"LastGroup", "-"}, {"UsersCount", 0}};
    ASSERT_TRUE(store->Commit(
        SetOne(daily ? ranking_paths::DailyPeriod(period) : ranking_paths::GlobalPeriod(period),
               std::move(fields))));
  }

  std::unique_ptr<RankingDeviceUnderTest> Device(const std::string& userId,
                                                 const BackendFactory& backend = EmbeddedBackend) {
    return std::make_unique<RankingDeviceUnderTest>(backend(game, userId), userId, &now);
  }

  template <class T>
  T Await(engine::Task<T> task, double wallSeconds = 30) {
    EXPECT_TRUE(game.Settle(task, wallSeconds)) << "the task did not end";
    EXPECT_TRUE(task.IsCompleted()) << task.Error();
    // A function that returns a value cannot use ASSERT, so a task without a result leaves by
    // exception.
    if (!task.IsCompleted()) throw std::runtime_error("task failed: " + task.Error());
    return task.Result();
  }

  std::vector<db::Snapshot> Docs(const std::string& collection) {
    db::Query q;
    q.collection = collection;
    auto docs = game.Operator()->RunQuery(q);
    EXPECT_TRUE(docs) << (docs ? "" : docs.error().ToString());
    return docs ? docs.value() : std::vector<db::Snapshot>{};
  }

  // golf-admin on the game's data folder.
  struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
  };
  Outcome Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {"golf-admin", "--db", game.storeDir.dir.path().string()});
    // The pointers lead into the strings of `args`, so they are taken only after the insert, which
    // may move them.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome r;
    r.code = admin::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  OnlineGame game;
  // A fixed moment, so results do not depend on the day the tests run.
  DateTime now = At(2024, 1, 10, 12);
};

}  // namespace golf::testing
