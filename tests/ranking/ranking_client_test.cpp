// The client side: the ranking manager's scores and time checks, the leaderboard's texts, the
// reward table by place and the trophy counter.
#include <chrono>

#include "core/server_time.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/text.hpp"
#include "ranking/leaderboard.hpp"
#include "ranking/ranking_manager.hpp"
#include "ranking/ranking_reward_popup.hpp"
#include "ranking/trofy_counter_canvas.hpp"
#include "tests/ranking/ranking_fixture.hpp"

namespace golf::testing {
namespace {

using namespace ranking_paths;
using namespace std::chrono;
namespace Prefs = engine::PlayerPrefs;

// Brings any chrono sum to Ticks, so a table can mix hours, minutes and seconds in one field.
Ticks T(auto d) { return duration_cast<Ticks>(d); }

TEST(RankingClock, ARankingEndsWhenItsTimeLeftDropsBelowZeroMinutes) {
  const DateTime now = At(2024, 1, 10, 12);
  struct Case {
    Ticks untilEnd;
    bool ended;
  };
  // A period stops three hours before its endAt. With exactly 3 h to go the time left is zero and
  // the ranking still runs; one second less leaves -1 s and it has ended, so a result cut towards
  // zero minutes would fail the second row. RankingFinished is expected to differ at the boundary:
  // it is already true at exactly 3 h.
  const Case cases[] = {
      {T(hours(2) + minutes(59)), true},
      {T(hours(3) - seconds(1)), true},
      {T(hours(3)), false},
      {T(hours(3) + minutes(1)), false},
  };
  for (const Case& c : cases) {
    RankingInfo info;
    info.id = "p";
    info.endAt = PackDateText(now + c.untilEnd);
    EXPECT_EQ(RankingManager::Ended(info, now), c.ended)
        << duration_cast<seconds>(c.untilEnd).count() << " s to the end";
  }
  EXPECT_FALSE(RankingManager::Ended(RankingInfo{}, now)) << "no period known";
}

TEST(RankingTexts, TimeLeftBandsAndRowColours) {
  HeadlessGame game;  // the English terms
  struct Case {
    Ticks span;
    const char* text;
  };
  // From one day up the text has days and hours, and a zero hour part leaves the space after the
  // "d" in place. Below a day only hours are shown, below an hour only minutes, and each is cut,
  // not rounded: 5 h 59 min reads "5hr" and 20 s reads "0min".
  const Case cases[] = {
      {T(days(2) + hours(5) + minutes(30)), "2d 5hr"},
      {T(days(2) + minutes(30)), "2d "},
      {T(days(1)), "1d "},
      {T(hours(5) + minutes(59)), "5hr"},
      {T(minutes(12) + seconds(40)), "12min"},
      {T(seconds(20)), "0min"},
  };
  for (const Case& c : cases) EXPECT_EQ(RankingTimeText(c.span), c.text);
  // True gives the labels of the global ranking, false those of the daily one.
  EXPECT_EQ(RankingBandLabels(true), (std::array<std::string, 4>{"1", "2", "3-10", "11-30"}));
  EXPECT_EQ(RankingBandLabels(false), (std::array<std::string, 4>{"1", "2", "3", "4-10"}));
  // Place p takes colour p - 1 and places past the table share the last colour. Place 0 means no
  // place and has a colour of its own, so it must never index the table.
  const auto colors = RankingRowColors();
  EXPECT_EQ(RankingRowColor(colors, 1), colors[0]);
  EXPECT_EQ(RankingRowColor(colors, 3), colors[2]);
  EXPECT_EQ(RankingRowColor(colors, 57), colors.back());
  EXPECT_EQ(RankingRowColor(colors, 0), kNoPlaceColor);
}

TEST(RankingRewards, TheRewardTableIsReadByPlaceWithTheLastValueBeyondIt) {
  // Place p reads entry p - 1: place 3 pays table[2], 200. Place 25 lies past the four entries and
  // pays the last one, 100. Place 0 and an empty table both pay nothing instead of reading out of
  // range.
  const std::vector<int32_t> table{500, 300, 200, 100};
  EXPECT_EQ(RankingRewardPopup::RewardFor(table, 1), 500);
  EXPECT_EQ(RankingRewardPopup::RewardFor(table, 3), 200);
  EXPECT_EQ(RankingRewardPopup::RewardFor(table, 25), 100);
  EXPECT_EQ(RankingRewardPopup::RewardFor(table, 0), 0);
  EXPECT_EQ(RankingRewardPopup::RewardFor({}, 2), 0);
}

TEST(TrofyCounter, ThePauseShowsItsLargestUnitAndCountsDownUnderAnHour) {
  HeadlessGame game;
  struct Case {
    Ticks left;
    const char* text;
    bool countsDown;
  };
  // Only the largest whole unit is shown, so 5 h 59 min reads "5 hours". The countdown flag is
  // true strictly under an hour: at exactly one hour it is still false.
  const Case cases[] = {
      {T(minutes(40)), "New trophies in 40 minutes", true},  // 5 h 20 min into the pause
      {T(hours(5) + minutes(59)), "New trophies in 5 hours", false},
      {T(seconds(59)), "New trophies in 59 seconds", true},
      {T(hours(1)), "New trophies in 1 hours", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails.
    bool countsDown = !c.countsDown;
    EXPECT_EQ(TrofyCounterCanvas::PauseText(c.left, &countsDown), c.text);
    EXPECT_EQ(countsDown, c.countsDown) << c.text;
  }
}

TEST(TrofyCounter, ANewPlayersSecondTrophyLandsAndBringsTheWheelButton) {
  HeadlessGame game;
  // The preferences and the log are declared before the manager that is given them, so they are
  // destroyed after it.
  MemoryPreferences prefs;
  RecordingLogSink log;
  GameContent content;
  GameManagerGod gm(std::move(content), prefs, log);
  ASSERT_TRUE(gm.Initialize());
  // Set before the scene loads, so the counter's first display already finds one trophy of the
  // two: "1/2" and half a bar.
  gm.playerData.trofys = 1;
  game.Load("Counter", [](engine::Scene&) {
    engine::GameObject& canvas = engine::ui::MakeCanvas("Canvas");
    MakeTrofyCounter(canvas, engine::ui::Place::Center({900, 200}));
  });
  auto* counter = engine::Find("TrofyCounter")->GetComponent<TrofyCounterCanvas>();
  game.app->Step(2);
  EXPECT_EQ(counter->ticketCount->text(), "1/2");
  EXPECT_FLOAT_EQ(counter->progressBar->value(), 0.5f);
  EXPECT_FALSE(counter->button->gameObject().activeSelf());

  // A battle won: the trophy is counted, its arrival not shown yet.
  gm.playerData.trofys = 2;
  // One of the two trophies is still on its way, so the counter must show 2 - 1 = 1 until it
  // arrives.
  gm.battleTrofysToReceive = 1;
  // Turning the object off and on makes the counter start over with the changed numbers.
  counter->gameObject().SetActive(false);
  counter->gameObject().SetActive(true);
  game.app->Step(1);
  EXPECT_EQ(counter->ticketCount->text(), "1/2");
  EXPECT_FALSE(counter->button->gameObject().activeSelf()) << "hidden until the trophy lands";
  ASSERT_TRUE(game.app->StepUntil([&] { return counter->ticketCount->text() == "2/2"; }, 600));
  EXPECT_FLOAT_EQ(counter->progressBar->value(), 1.0f);
  EXPECT_TRUE(counter->button->gameObject().activeSelf());
  // The landing uses up the pending count; left at 1, the same trophy could be shown arriving
  // again.
  EXPECT_EQ(gm.battleTrofysToReceive, 0);
}

// The manager over the embedded backend with a player whose user record exists.
class RankingManagerTest : public RankingTest {
 protected:
  // The base set-up must come first, because it readies the game whose FirestoreManager is used
  // here. Settle only says that the task ended, so success is checked apart, and the id is read
  // after that since the entry paths are built from it.
  void SetUp() override {
    RankingTest::SetUp();
    engine::Task<void> create = FirestoreManager::Instance->CreateUser();
    ASSERT_TRUE(game.Settle(create));
    ASSERT_TRUE(create.IsCompleted()) << create.Error();
    userId = Prefs::GetString(FirestoreManager::kUserIdKey);
  }
  // The player already in both running periods with these medals.
  void Joined(int globalMedals, int dailyMedals) {
    // The periods lie around the running clock, not around the fixture's fixed `now`, which drives
    // the fixture's own devices.
    const DateTime real = Now();
    SeedHead(kGlobalHead, "g0", real - days(1), real + days(3));
    SeedHead(kDailyHead, "d0", real - hours(1), real + hours(20));
    auto op = game.Operator();
    ASSERT_TRUE(op->Commit(
        SetOne(GlobalEntry("g0", userId),
               {{"UserName", "Ana"}, {"Avatar", 0}, {"Club", 0}, {"Medals", globalMedals}})));
    ASSERT_TRUE(op->Commit(
        SetOne(DailyEntry("d0", "grp", userId),
               {{"UserName", "Ana"}, {"Avatar", 0}, {"Club", 0}, {"Medals", dailyMedals}})));
    // The head holds no group, so the group is filled in by hand. It must name the group of the
    // entry seeded above, or the mirror would point to an entry that does not exist.
    RankingInfo daily = RankingFromHead(Read(*op, kDailyHead));
    daily.group = "grp";
    Prefs::SetString(FirestoreManager::kGlobalRankingKey,
                     RankingFromHead(Read(*op, kGlobalHead)).ToJson());
    Prefs::SetString(FirestoreManager::kDailyRankingKey, daily.ToJson());
  }
  // Reads the stored entry itself, so a test can tell the server's count from the score the
  // manager shows.
  int64_t Medals(const std::string& path) { return Read(*game.Operator(), path).Integer("Medals"); }

  std::string userId;
};

TEST_F(RankingManagerTest, AFirstStartJoinsBothRankingsAndMirrorsThemInTheUserRecord) {
  const DateTime real = Now();
  SeedHead(kGlobalHead, "g0", real - days(1), real + days(3));
  SeedHead(kDailyHead, "d0", real - hours(1), real + hours(20));
  RankingManager& m = RankingManager::Instance();
  // Initialize only starts the work; the rankings may be read once IsInitialized turns true.
  m.Initialize();
  ASSERT_TRUE(game.StepUntil([&] { return m.IsInitialized(); }));
  EXPECT_EQ(m.currentGlobalRanking().id, "g0");
  EXPECT_EQ(m.currentDailyRanking().id, "d0");
  EXPECT_FALSE(m.currentDailyRanking().group.empty());
  EXPECT_EQ(Medals(GlobalEntry("g0", userId)), 0);
  EXPECT_EQ(Prefs::GetString(FirestoreManager::kGlobalRankingKey),
            m.currentGlobalRanking().ToJson());
  // The global mirror is written without waiting; the daily one lands with the join.
  ASSERT_TRUE(game.StepUntil([&] {
    return Read(*game.Operator(), "Users/" + userId).Text("CurrentGlobalRanking") != "-";
  }));
  const db::Snapshot user = Read(*game.Operator(), "Users/" + userId);
  EXPECT_EQ(user.Text("CurrentGlobalRanking"), m.currentGlobalRanking().ToJson());
  EXPECT_EQ(user.Text("CurrentDailyRanking"), m.currentDailyRanking().ToJson());
}

TEST_F(RankingManagerTest, TakenMedalsStopAtZeroInEachRankingApart) {
  Joined(3, 10);
  RankingManager& m = RankingManager::Instance();
  m.Initialize();
  ASSERT_TRUE(game.StepUntil([&] { return m.IsInitialized(); }));
  EXPECT_EQ(m.CurrentGlobalScore(), 3);
  EXPECT_EQ(m.CurrentDailyScore(), 10);
  ASSERT_TRUE(m.GlobalTimeLeft().has_value());
  // The end is 3 days off, less the early 3 hours: 2 d 21 h. The bound leaves an hour for the time
  // the test itself takes.
  EXPECT_GT(*m.GlobalTimeLeft(), T(days(2) + hours(20)));

  // The loss is cut to what each ranking holds: global 3 - 3 = 0, daily 10 - 5 = 5. The score
  // changes at once, while the stored entry follows later and has to be waited for.
  m.AddMedals(-5);
  EXPECT_EQ(m.CurrentGlobalScore(), 0);
  EXPECT_EQ(m.CurrentDailyScore(), 5);
  ASSERT_TRUE(game.StepUntil([&] { return Medals(DailyEntry("d0", "grp", userId)) == 5; }));
  EXPECT_EQ(Medals(GlobalEntry("g0", userId)), 0) << "the server was asked for -3, not -5";
}

// A battle sent again (its answer lost, or the game stopped before it was unqueued) is counted
// once, on the server and on screen.
TEST_F(RankingManagerTest, ABattlesMedalsCountOnceHoweverOftenTheBattleIsSent) {
  Joined(4, 7);
  RankingManager& m = RankingManager::Instance();
  m.Initialize();
  ASSERT_TRUE(game.StepUntil([&] { return m.IsInitialized(); }));
  EXPECT_TRUE(Await(m.AddMedals(6, "battle-1")));
  // The repeat also reports success, so the sender can unqueue the battle, but adds nothing: 4 + 6
  // = 10 and 7 + 6 = 13.
  EXPECT_TRUE(Await(m.AddMedals(6, "battle-1")));
  EXPECT_EQ(m.CurrentGlobalScore(), 10);
  EXPECT_EQ(m.CurrentDailyScore(), 13);
  EXPECT_EQ(Medals(GlobalEntry("g0", userId)), 10);
  EXPECT_EQ(Medals(DailyEntry("d0", "grp", userId)), 13);
  // The entry keeps the id of the battle it counted last, and a new id is added as usual: 10 + 5 =
  // 15.
  EXPECT_EQ(Read(*game.Operator(), DailyEntry("d0", "grp", userId)).Text(kLastBattleField),
            "battle-1");

  EXPECT_TRUE(Await(m.AddMedals(5, "battle-2")));
  EXPECT_EQ(Medals(GlobalEntry("g0", userId)), 15);
  EXPECT_EQ(m.CurrentDailyScore(), 18);
}

TEST_F(RankingManagerTest, APendingMedalLossIsSettledOnceAtStart) {
  Joined(8, 8);
  // The loss must be pending before Initialize, which settles it. It is taken from the battle
  // total, 30 - 2 = 28, and from both rankings, 8 - 2 = 6; settling it twice would leave 4.
  game.manager->playerData.medalsToLose = 2;
  game.manager->totalBattleMedals() = 30;
  RankingManager& m = RankingManager::Instance();
  m.Initialize();
  m.Initialize();  // a second call starts nothing
  ASSERT_TRUE(game.StepUntil([&] { return m.IsInitialized(); }));
  EXPECT_EQ(game.manager->playerData.medalsToLose, 0);
  EXPECT_EQ(game.manager->totalBattleMedals(), 28);
  EXPECT_EQ(m.CurrentGlobalScore(), 6);
  ASSERT_TRUE(game.StepUntil([&] { return Medals(GlobalEntry("g0", userId)) == 6; }));
  EXPECT_EQ(Medals(DailyEntry("d0", "grp", userId)), 6);
}

TEST_F(RankingManagerTest, AnEndedRankingIsReadAgainFromTheNextPeriod) {
  Joined(4, 4);
  RankingManager& m = RankingManager::Instance();
  m.Initialize();
  ASSERT_TRUE(game.StepUntil([&] { return m.IsInitialized(); }));
  EXPECT_EQ(m.currentDailyRanking().id, "d0");
  // The clock reaches the daily period's early end.
  ScopedServerClock later([] { return Now() + hours(18); });
  m.CheckTime();
  EXPECT_EQ(m.CurrentDailyScore(), 0) << "scores clear while the new periods are read";
  ASSERT_TRUE(game.StepUntil([&] { return !m.gettingData(); }));
  EXPECT_NE(m.currentDailyRanking().id, "d0");
  EXPECT_EQ(m.currentGlobalRanking().id, "g0");
  EXPECT_EQ(m.CurrentGlobalScore(), 4);
  EXPECT_EQ(m.CurrentDailyScore(), 0);
  // The player had an entry in the ended period, so that period is queued for its reward; the new
  // one starts from 0.
  ASSERT_EQ(game.manager->playerData.rewardRankingDaily.size(), 1u);
  EXPECT_EQ(game.manager->playerData.rewardRankingDaily[0].id, "d0");
}

}  // namespace
}  // namespace golf::testing
