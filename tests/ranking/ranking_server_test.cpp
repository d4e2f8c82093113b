/*
 * Runs ranking clients of simulated players against one shared store and compares what a check
 * returns with what the device stored and what an operator reads back. The tests first set up a
 * head, through SeedHead or the admin tool, because joining starts from the period that the head
 * names. CheckGlobal and CheckDaily then join or roll over as the shared `now` is moved, and
 * AddMedals feeds the standings. The store's commit and get counters show where a call must stay
 * cheap.
 */
#include <algorithm>
#include <iostream>
#include <sstream>

#include <fmt/format.h>

#include "tests/ranking/ranking_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

using namespace ranking_paths;
using namespace std::chrono;

TEST_F(RankingTest, GlobalJoinStaysThenRollsOverAtTheEarlyEnd) {
  SeedHead(kGlobalHead, "g0", At(2024, 1, 7, 3), At(2024, 1, 14, 3));
  auto ana = Device("ana");

  const RankingInfo joined = Await(ana->rankings->CheckGlobal());
  EXPECT_EQ(joined.id, "g0");
  EXPECT_EQ(joined.rewards, (std::vector<int32_t>{500, 300, 200, 100}));
  const db::Snapshot entry = Read(*game.Operator(), GlobalEntry("g0", "ana"));
  ASSERT_TRUE(entry.exists);
  EXPECT_EQ(entry.Integer("Medals"), 0);
  EXPECT_EQ(entry.Text("UserName"), "Player ana");
  EXPECT_EQ(ana->Stored(Rankings::kGlobalKey), joined);
  ASSERT_EQ(ana->notifications.size(), 1u);
  // The notification is due at 00:00, three hours before the stored end of 03:00.
  EXPECT_EQ(FormatDate(ana->notifications[0]), FormatDate(At(2024, 1, 14, 0)));

  // Still running and still the head's: a read, no write.
  const int commits = game.store->commits;
  EXPECT_EQ(Await(ana->rankings->CheckGlobal()).id, "g0");
  EXPECT_EQ(game.store->commits, commits);

  // 01:00 lies past the notified time of 00:00 but before the stored end of 03:00, so this
  // roll-over happens while the head's dates still run. The next period starts at that 03:00, two
  // hours ahead of `now`, and again lasts seven days.
  now = At(2024, 1, 14, 1);
  const RankingInfo next = Await(ana->rankings->CheckGlobal());
  ASSERT_EQ(ana->handedOver.size(), 1u);
  // The flag handed over with the old ranking is true for a global one and false for a daily one.
  EXPECT_TRUE(ana->handedOver[0].first);
  EXPECT_EQ(ana->handedOver[0].second.id, "g0");
  EXPECT_NE(next.id, "g0");
  EXPECT_EQ(next.GetStartedTime(), At(2024, 1, 14, 3));
  EXPECT_EQ(next.GetEndTime(), At(2024, 1, 21, 3));
  EXPECT_EQ(next.rewards, joined.rewards);
  const db::Snapshot head = Read(*game.Operator(), kGlobalHead);
  EXPECT_EQ(head.Text("Current"), next.id);
  EXPECT_TRUE(Read(*game.Operator(), GlobalEntry(next.id, "ana")).exists);
  EXPECT_EQ(ana->Stored(Rankings::kGlobalKey), next);
}

TEST_F(RankingTest, AStoredGlobalPeriodStaysWhileThePlayerHasAnEntryInTheHeadsNewOne) {
  SeedHead(kGlobalHead, "g0", At(2024, 1, 7, 3), At(2024, 1, 14, 3));
  auto ana = Device("ana");
  const RankingInfo joined = Await(ana->rankings->CheckGlobal());
  // Another device of the same player already joined the period the head names now.
  SeedHead(kGlobalHead, "g1", At(2024, 1, 7, 3), At(2024, 1, 14, 3));
  // The entry is committed directly, without a check on this device, so the device still stores g0
  // while the store also holds a seat in g1.
  ASSERT_TRUE(game.Operator()->Commit(SetOne(GlobalEntry("g1", "ana"), {{"Medals", 4}})));
  EXPECT_EQ(Await(ana->rankings->CheckGlobal()), joined);
  // Without an entry there, the player joins it.
  db::CommitRequest remove;
  remove.writes.push_back({db::Write::Kind::kDelete, GlobalEntry("g1", "ana"), {}});
  ASSERT_TRUE(game.Operator()->Commit(remove));
  EXPECT_EQ(Await(ana->rankings->CheckGlobal()).id, "g1");
}

TEST_F(RankingTest, TwentyFivePlayersFillDailyGroupsOfTenAsTheOperatorsToolShows) {
  ASSERT_EQ(Admin({"ranking", "init", "daily", "--start", "2024-01-10T03:00:00Z", "--end",
                   "2024-01-11T03:00:00Z", "--rewards", "[50,30,20,10]"})
                .code,
            0);
  // The tool chooses the period's id, so the test reads it from the head instead of assuming one.
  const std::string d0 = Read(*game.Operator(), kDailyHead).Text("Current");
  std::vector<std::unique_ptr<RankingDeviceUnderTest>> players;
  std::map<std::string, int> groupSizes;
  for (int i = 0; i < 25; ++i) {
    players.push_back(Device(fmt::format("p{}", i)));
    const RankingInfo info = Await(players.back()->rankings->CheckDaily());
    EXPECT_EQ(info.id, d0);
    EXPECT_EQ(info.rewards, (std::vector<int32_t>{50, 30, 20, 10}));
    ++groupSizes[info.group];
    // The eleventh and the twenty-first open a group of their own.
    const db::Snapshot period = Read(*game.Operator(), DailyPeriod(d0));
    EXPECT_EQ(period.Text("LastGroup"), info.group) << "player " << i;
    // The count restarts with each group: player 9 makes it 10, player 10 opens the next group at
    // 1, and player 24 leaves the last group at 5.
    EXPECT_EQ(period.Integer("UsersCount"), i % 10 + 1) << "player " << i;
  }
  std::vector<int> sizes;
  for (auto& [group, size] : groupSizes) sizes.push_back(size);
  // Sorting through reverse iterators puts the largest size first. The map is ordered by group id,
  // so the sizes come out of it in no useful order.
  std::sort(sizes.rbegin(), sizes.rend());
  EXPECT_EQ(sizes, (std::vector<int>{10, 10, 5}));

  const Outcome show = Admin({"ranking", "show", "daily"});
  ASSERT_EQ(show.code, 0) << show.err;
  std::cout << show.out;
  EXPECT_NE(show.out.find("3 groups"), std::string::npos) << show.out;
  const size_t first = show.out.find("(10 players)");
  EXPECT_NE(first, std::string::npos) << show.out;
  // Starting one past the first match makes this find a second full group rather than the same one
  // again.
  EXPECT_NE(show.out.find("(10 players)", first + 1), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("(5 players)"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("Player p24"), std::string::npos) << show.out;
}

TEST_F(RankingTest, TheOperatorsToolShowsAGlobalRankingAndRefusesBadOnes) {
  ASSERT_EQ(Admin({"ranking", "init", "global", "--start", "2024-01-07T03:00:00Z", "--end",
                   "2024-01-14T03:00:00Z", "--rewards", "[500,300,200,100]"})
                .code,
            0);
  const db::Snapshot before = Read(*game.Operator(), kGlobalHead);
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Malformed arguments exit with 2, while a well-formed `show daily` exits with 1 because no
  // daily ranking exists yet. That last case depends on the daily `init` coming only after the
  // loop.
  const Case cases[] = {
      {{"init", "global", "--start", "2024-01-07", "--end", "2024-01-14T03:00:00Z", "--rewards",
        "[1]"},
       2,
       "--start"},
      {{"init", "global", "--start", "2024-01-14T03:00:00Z", "--end", "2024-01-07T03:00:00Z",
        "--rewards", "[1]"},
       2,
       "after --start"},
      {{"init", "global", "--start", "2024-01-07T03:00:00Z", "--end", "2024-01-14T03:00:00Z",
        "--rewards", "5,1"},
       2,
       "JSON array"},
      {{"show", "weekly"}, 2, "weekly"},
      {{"show", "daily"}, 1, "ranking init"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"ranking"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = Admin(args);
    EXPECT_EQ(r.code, c.code) << c.message << ": " << r.err;
    EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << r.err << r.out;
  }
  // An unchanged version shows that the refused `init` commands did not write the head at all, not
  // even with equal values.
  EXPECT_EQ(Read(*game.Operator(), kGlobalHead).version, before.version);

  // A battle's medals go to both rankings in one batch, so the daily one has to run too.
  ASSERT_EQ(Admin({"ranking", "init", "daily", "--start", "2024-01-07T03:00:00Z", "--end",
                   "2024-01-08T03:00:00Z", "--rewards", "[50,30]"})
                .code,
            0);
  auto ana = Device("ana");
  // No check ran on this device before, so adding medals also has to make the player's entry,
  // which the tool then lists.
  EXPECT_TRUE(Await(ana->rankings->AddMedals(7, 0)));
  const Outcome show = Admin({"ranking", "show", "global"});
  EXPECT_EQ(show.code, 0) << show.err;
  EXPECT_NE(show.out.find("2024-01-14T03:00:00.000000Z"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("1 players"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("Player ana"), std::string::npos) << show.out;
}

TEST_F(RankingTest, AnEndedDailyPeriodIsHandedOverAndTheNextOneCreated) {
  SeedHead(kDailyHead, "d0", At(2024, 1, 10, 3), At(2024, 1, 11, 3));
  auto ana = Device("ana");
  const RankingInfo first = Await(ana->rankings->CheckDaily());
  // Still running: nothing is read or written.
  const int gets = game.store->gets;
  EXPECT_EQ(Await(ana->rankings->CheckDaily()), first);
  EXPECT_EQ(game.store->gets, gets);

  // This is two and a half days past the end of d0. The next period is the one that contains
  // `now`, from 03:00 on the 13th to 03:00 on the 14th, not the one that directly follows d0.
  now = At(2024, 1, 13, 15);
  const RankingInfo next = Await(ana->rankings->CheckDaily());
  ASSERT_EQ(ana->handedOver.size(), 1u);
  EXPECT_FALSE(ana->handedOver[0].first);
  EXPECT_EQ(ana->handedOver[0].second, first);
  EXPECT_NE(next.id, "d0");
  EXPECT_EQ(next.GetStartedTime(), At(2024, 1, 13, 3));
  EXPECT_EQ(next.GetEndTime(), At(2024, 1, 14, 3));
  const db::Snapshot period = Read(*game.Operator(), DailyPeriod(next.id));
  EXPECT_EQ(period.Text("LastGroup"), next.group);
  EXPECT_EQ(period.Integer("UsersCount"), 1);
  EXPECT_EQ(Read(*game.Operator(), kDailyHead).Text("Current"), next.id);
  EXPECT_TRUE(Read(*game.Operator(), DailyEntry(next.id, next.group, "ana")).exists);
}

TEST_F(RankingTest, ADailyJoinWhoseAnswerWasLostKeepsItsSeat) {
  SeedHead(kDailyHead, "d0", At(2024, 1, 10, 3), At(2024, 1, 11, 3));
  // The user record starts with "-", the same value a device reports as its ranking id when it has
  // stored none.
  ASSERT_TRUE(game.Operator()->Commit(SetOne("Users/ana", {{"CurrentDailyRanking", "-"}})));
  auto ana = Device("ana");
  const RankingInfo first = Await(ana->rankings->CheckDaily());
  // The record holds the whole joined ranking as JSON, group included, so the seat is still known
  // once the device's own copy is gone.
  EXPECT_EQ(Read(*game.Operator(), "Users/ana").Text("CurrentDailyRanking"), first.ToJson());
  // The device lost what it stored (a crash before the preference was written).
  ana->prefs.clear();
  EXPECT_EQ(Await(ana->rankings->CheckDaily()), first);
  // A second join would have raised the count to 2.
  EXPECT_EQ(Read(*game.Operator(), DailyPeriod("d0")).Integer("UsersCount"), 1);
}

TEST_F(RankingTest, MedalsGoToBothEntriesInOneCommitAndStandingsFollowThem) {
  SeedHead(kGlobalHead, "g0", At(2024, 1, 7, 3), At(2024, 1, 14, 3));
  SeedHead(kDailyHead, "d0", At(2024, 1, 10, 3), At(2024, 1, 11, 3));
  auto ana = Device("ana");
  auto bea = Device("bea");
  auto cid = Device("cid");
  // The first number goes to the global entry and the second to the daily one. Bea and cid join by
  // adding medals, ana by checking.
  EXPECT_TRUE(Await(bea->rankings->AddMedals(9, 2)));
  EXPECT_TRUE(Await(cid->rankings->AddMedals(1, 7)));
  Await(ana->rankings->CheckGlobal());
  Await(ana->rankings->CheckDaily());

  // Counted after ana's two joins, so the single commit below is the cost of the medals alone.
  const int commits = game.store->commits;
  EXPECT_TRUE(Await(ana->rankings->AddMedals(-3, -5)));
  EXPECT_EQ(game.store->commits, commits + 1);
  EXPECT_EQ(Await(ana->rankings->GlobalPoints()), -3);
  EXPECT_EQ(Await(ana->rankings->DailyPoints()), -5);
  // The changes add up: -3 + 8 gives 5 in the global ranking and -5 + 6 gives 1 in the daily one.
  // Ana is therefore second behind bea's 9 globally, but last behind 7 and 2 in the daily group.
  EXPECT_TRUE(Await(ana->rankings->AddMedals(8, 6)));

  const auto global = Await(ana->rankings->GlobalStandings());
  ASSERT_EQ(global.size(), 3u);
  EXPECT_EQ(global[0].name, "Player bea");
  EXPECT_EQ(global[0].medals, 9);
  EXPECT_EQ(global[1].medals, 5);
  EXPECT_TRUE(global[1].isLocalPlayer);
  EXPECT_FALSE(global[0].isLocalPlayer);
  // Placings count from 1, so index 2 holds placing 3.
  EXPECT_EQ(global[2].placing, 3);
  const auto daily = Await(ana->rankings->DailyStandings());
  ASSERT_EQ(daily.size(), 3u);
  EXPECT_EQ(daily[0].medals, 7);
  EXPECT_EQ(daily[1].medals, 2);
  EXPECT_EQ(daily[2].medals, 1);
  EXPECT_TRUE(daily[2].isLocalPlayer);
  EXPECT_EQ(daily[0].avatar, 2);
  EXPECT_EQ(daily[0].club, 5);

  const RankingInfo group = ana->Stored(Rankings::kDailyKey);
  // A daily result needs both the period id and the group, while the global one takes "-" for the
  // group. Both periods still run, so each result must equal the standings just read.
  EXPECT_EQ(Await(ana->rankings->Result(false, group.id, group.group)), daily);
  EXPECT_EQ(Await(ana->rankings->Result(true, "g0", "-")), global);
}

TEST_F(RankingTest, AHeadWithoutItsFieldsFailsTheCheckAndWritesNothing) {
  // The head names a period but lacks its dates and rewards, so the check has an id to follow and
  // nothing to build the ranking from.
  ASSERT_TRUE(game.Operator()->Commit(SetOne(kGlobalHead, {{"Current", "g0"}})));
  auto ana = Device("ana");
  // The task is kept and settled by hand, so that its failure and error text can be examined.
  engine::Task<RankingInfo> check = ana->rankings->CheckGlobal();
  ASSERT_TRUE(game.Settle(check));
  EXPECT_TRUE(check.IsFailed());
  EXPECT_NE(check.Error().find("StartedAt"), std::string::npos) << check.Error();
  // An id of "-" means the device stored no ranking, so the failed check left neither a local copy
  // nor an entry under g0.
  EXPECT_EQ(ana->Stored(Rankings::kGlobalKey).id, "-");
  EXPECT_TRUE(Docs(GlobalPeriod("g0") + "/Users").empty());
}

}  // namespace
}  // namespace golf::testing
