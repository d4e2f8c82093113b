#include <set>

#include <fmt/format.h>

#include "tests/ranking/ranking_fixture.hpp"
#include "tests/server/game_backends.hpp"

namespace golf::testing {
namespace {

using namespace ranking_paths;

// Each player a device of its own: on a server, its own account with its own user record.
class RankingRace : public RankingTest, public ::testing::WithParamInterface<GameBackend> {
 protected:
  void SetUp() override {
    RankingTest::SetUp();
    // The server judges roll-overs on its own clock: the same moment as the devices'.
    backend.clock = [this] { return ToTimestamp(now - serverBehind); };
    backend.Start(GetParam());
    if (HasFatalFailure() || IsSkipped() || !backend.server) return;
    std::shared_ptr<db::Store> op = backend.op;
    game.UseOperator([op] { return op; });
  }
  std::unique_ptr<db::Client> Client(const std::string& userId) {
    if (!backend.server) return EmbeddedBackend(game, userId);
    return std::make_unique<db::RemoteClient>(backend.PlayerWithRecord(userId));
  }

  BackendServer backend;
  std::chrono::minutes serverBehind{0};  // how far the server's clock is behind the devices'
};

// Every player reaches the end of both periods at the same moment and adds medals, which first
// joins the next periods.
TEST_P(RankingRace, TwoHundredPlayersAtAPeriodsEndMakeOneNextPeriodOfEachKind) {
  constexpr int kPlayers = 200;
  SeedHead(kGlobalHead, "g0", At(2024, 1, 7, 3), At(2024, 1, 14, 3));
  SeedHead(kDailyHead, "d0", At(2024, 1, 13, 3), At(2024, 1, 14, 3));
  RankingInfo oldGlobal, oldDaily;
  oldGlobal.id = "g0";
  oldGlobal.startedAt = PackDateText(At(2024, 1, 7, 3));
  oldGlobal.endAt = PackDateText(At(2024, 1, 14, 3));
  oldDaily = oldGlobal;
  oldDaily.id = "d0";
  oldDaily.group = "old";
  now = At(2024, 1, 14, 0, 1);

  std::vector<std::unique_ptr<RankingDeviceUnderTest>> players;
  std::vector<engine::Task<bool>> adds;
  std::vector<int> amounts;
  for (int i = 0; i < kPlayers; ++i) {
    const std::string userId = fmt::format("u{}", i);
    players.push_back(std::make_unique<RankingDeviceUnderTest>(Client(userId), userId, &now));
    players.back()->prefs[Rankings::kGlobalKey] = oldGlobal.ToJson();
    players.back()->prefs[Rankings::kDailyKey] = oldDaily.ToJson();
    amounts.push_back(i % 7 - 2);  // some negative
  }
  for (int i = 0; i < kPlayers; ++i)
    adds.push_back(players[i]->rankings->AddMedals(amounts[i], amounts[i]));
  ASSERT_TRUE(game.StepUntil(
      [&] { return std::all_of(adds.begin(), adds.end(), [](auto& t) { return t.IsDone(); }); },
      240));

  int64_t acknowledged = 0;
  for (int i = 0; i < kPlayers; ++i) {
    EXPECT_TRUE(adds[i].IsCompleted()) << "player " << i << ": " << adds[i].Error();
    if (adds[i].IsCompleted() && adds[i].Result()) acknowledged += amounts[i];
  }

  const std::string global = Read(*game.Operator(), kGlobalHead).Text("Current");
  EXPECT_EQ(Docs(std::string(kGlobalHead) + "/List").size(), 2u);
  int64_t globalTotal = 0;
  const auto globalEntries = Docs(GlobalPeriod(global) + "/Users");
  EXPECT_EQ(globalEntries.size(), static_cast<size_t>(kPlayers));
  for (const db::Snapshot& e : globalEntries) globalTotal += e.Integer("Medals");
  EXPECT_EQ(globalTotal, acknowledged);

  const std::string daily = Read(*game.Operator(), kDailyHead).Text("Current");
  EXPECT_EQ(Docs(std::string(kDailyHead) + "/List").size(), 2u);
  std::set<std::string> seated;
  int64_t dailyTotal = 0;
  const auto groups = Docs(DailyPeriod(daily) + "/Groups");
  EXPECT_EQ(groups.size(), static_cast<size_t>(kPlayers / kDailyGroupSize));
  for (const db::Snapshot& group : groups) {
    const auto users = Docs(group.path + "/Users");
    EXPECT_LE(users.size(), static_cast<size_t>(kDailyGroupSize)) << group.path;
    for (const db::Snapshot& u : users) {
      EXPECT_TRUE(seated.insert(u.id()).second) << u.id() << " sits in two groups";
      dailyTotal += u.Integer("Medals");
    }
  }
  EXPECT_EQ(seated.size(), static_cast<size_t>(kPlayers));
  EXPECT_EQ(dailyTotal, acknowledged);

  for (const auto& p : players) {
    EXPECT_EQ(p->Stored(Rankings::kGlobalKey).id, global);
    EXPECT_EQ(p->Stored(Rankings::kDailyKey).id, daily);
    ASSERT_EQ(p->handedOver.size(), 2u) << p->player.userId;
  }
}

// Whenever a device finds a period finished, from its early end to days later, the roll-over
// the game computes passes the server's rules (which judge it on the server's clock).
TEST_P(RankingRace, TheGamesRollOverAtAnyMomentAfterTheEarlyEndIsTaken) {
  const DateTime end = At(2024, 1, 14, 3);  // a Sunday, for both periods
  struct Moment {
    DateTime device;
    std::chrono::minutes serverBehind{0};
  };
  std::vector<Moment> moments;
  for (int h = -3; h < 6 * 24 + 21; h += 7) moments.push_back({end + std::chrono::hours(h)});
  moments.push_back({At(2024, 1, 14, 0), std::chrono::minutes(8)});  // a device clock ahead
  moments.push_back({At(2024, 1, 16, 10)});                          // found on Tuesday
  moments.push_back({At(2024, 1, 21, 2)});  // a week late: the game's period ends within hours
  moments.push_back({At(2024, 2, 8, 18)});  // three weeks late
  int round = 0;
  for (const auto& [moment, behind] : moments) {
    SCOPED_TRACE(FormatDate(moment));
    SeedHead(kGlobalHead, "g0", At(2024, 1, 7, 3), end);
    SeedHead(kDailyHead, "d0", At(2024, 1, 13, 3), end);
    now = moment;
    serverBehind = behind;
    const std::string userId = fmt::format("u{}", round++);
    RankingDeviceUnderTest device(Client(userId), userId, &now);
    const RankingInfo global = Await(device.rankings->CheckGlobal());
    const RankingInfo daily = Await(device.rankings->CheckDaily());
    EXPECT_NE(global.id, "g0");
    EXPECT_NE(daily.id, "d0");
    EXPECT_GT(global.GetEndTime(), moment);
    EXPECT_GT(daily.GetEndTime(), moment);
    EXPECT_EQ(Read(*game.Operator(), kGlobalHead).Text("Current"), global.id);
    EXPECT_EQ(Read(*game.Operator(), kDailyHead).Text("Current"), daily.id);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, RankingRace, kAllGameBackends, GameBackendName);

}  // namespace
}  // namespace golf::testing
