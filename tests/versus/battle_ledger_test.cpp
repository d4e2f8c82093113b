// A battle's result is paid exactly once, whatever moment the game stops at: the battle in play
// is on record from its fee to its paid result.
#include <gtest/gtest.h>

#include "core/game_manager_god.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/support/test_app.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_ranking.hpp"

namespace golf::testing {
namespace {

class BattleLedgerTest : public ::testing::Test {
 protected:
  BattleLedgerTest() : game_() {
    gm = std::make_unique<GameManagerGod>(GameContent{}, prefs, log);
    gm->Initialize();
    gm->playerData.totalCoins = 100;
    gm->playerData.totalBattleMedals = 20;
    gm->playerData.battlesPlayed = 4;
  }

  // The fee of a battle in world `world` with prize 50, as the lobby takes it.
  void PayFee(int32_t world = 1) {
    ASSERT_TRUE(StoreBattleTicket(OpenBattleTicket(*gm, world, 50)));
    gm->totalCoins() -= 25;
    gm->SavePlayerData();
  }
  SaveData Stored() const {
    auto parsed = SaveData::FromJson(prefs.GetString(GameManagerGod::kSavedDataKey, ""));
    return parsed ? *parsed.value : SaveData{};
  }

  static constexpr BattleEnd kWinByTwo{3, 5, true, true, true};
  static constexpr BattleEnd kLossByOne{4, 3, false, true, true};

  HeadlessGame game_;
  MemoryPreferences prefs;
  RecordingLogSink log;
  std::unique_ptr<GameManagerGod> gm;
};

std::vector<int32_t> QueuedMedals() {
  std::vector<int32_t> medals;
  for (const RankedBattle& b : QueuedBattleMedals()) medals.push_back(b.medals);
  return medals;
}

TEST_F(BattleLedgerTest, AWinPaysPrizeMedalsTrophyAndCountsInOneSaveThenNeverAgain) {
  PayFee();
  const std::string battleId = LoadBattleTicket()->battleId;
  const BattleSettlement paid = DecideAndSettle(*gm, kWinByTwo);
  EXPECT_TRUE(paid.paid);
  EXPECT_TRUE(paid.won);
  EXPECT_EQ(paid.prize, 50);
  EXPECT_EQ(paid.medals, 5 + 2 + 2 * 1);
  EXPECT_TRUE(paid.trofy);
  // On their way to the rankings (this game runs no ranking manager: they stay queued).
  EXPECT_EQ(QueuedBattleMedals(), (std::vector<RankedBattle>{{battleId, 9}}));
  EXPECT_EQ(gm->battleMedalsToReceive, 9);
  const SaveData stored = Stored();
  EXPECT_EQ(stored.totalCoins, 125);
  EXPECT_EQ(stored.totalBattleMedals, 29);
  EXPECT_EQ(stored.trofys, 1);
  EXPECT_EQ(stored.battlesPlayed, 5);
  EXPECT_EQ(stored.battlesWin, 1);
  EXPECT_EQ(stored.winSequence, 1);
  EXPECT_TRUE(stored.wonLastBattle);
  EXPECT_FALSE(LoadBattleTicket()) << "a paid battle leaves no ticket";

  // The screen asked again, or the menu looks for leftovers: nothing more is paid.
  EXPECT_FALSE(DecideAndSettle(*gm, kWinByTwo).paid);
  EXPECT_FALSE(SettleLeftoverBattle(*gm));
  EXPECT_EQ(Stored().totalCoins, 125);
  EXPECT_EQ(QueuedMedals(), std::vector<int32_t>{9});
}

TEST_F(BattleLedgerTest, ALossPaysNothingTakesNoMedalsAndEndsTheWinningRun) {
  gm->playerData.winSequence = 3;
  PayFee(0);
  const BattleSettlement paid = DecideAndSettle(*gm, kLossByOne);
  EXPECT_TRUE(paid.paid);
  EXPECT_FALSE(paid.won);
  EXPECT_EQ(paid.medals, -6);
  EXPECT_TRUE(QueuedBattleMedals().empty());
  const SaveData stored = Stored();
  EXPECT_EQ(stored.totalCoins, 75);
  EXPECT_EQ(stored.totalBattleMedals, 20);
  EXPECT_EQ(stored.battlesPlayed, 5);
  EXPECT_EQ(stored.battlesLoses, 1);
  EXPECT_EQ(stored.winSequence, 0);
  EXPECT_EQ(stored.trofys, 1) << "holing out earns the trophy even in a loss";
}

// Where the game may stop, and what its next start finds.
TEST_F(BattleLedgerTest, AGameStoppedBetweenDecidingAndSavingPaysAtItsNextStartOnce) {
  PayFee();
  std::optional<BattleTicket> ticket = LoadBattleTicket();
  ASSERT_TRUE(ticket);
  ticket->decided = true;
  ticket->won = true;
  ticket->localHasCompleted = true;
  ticket->medals = 9;
  ASSERT_TRUE(StoreBattleTicket(*ticket));  // written, then the game was killed

  std::optional<BattleSettlement> late = SettleLeftoverBattle(*gm);
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->paid);
  EXPECT_EQ(Stored().totalCoins, 125);
  EXPECT_EQ(Stored().battlesPlayed, 5);
  EXPECT_FALSE(SettleLeftoverBattle(*gm));
  EXPECT_EQ(Stored().totalCoins, 125);
  EXPECT_EQ(QueuedMedals(), std::vector<int32_t>{9});
}

TEST_F(BattleLedgerTest, AGameStoppedBetweenQueueingTheMedalsAndSavingQueuesThemOnce) {
  PayFee();
  std::optional<BattleTicket> ticket = LoadBattleTicket();
  ASSERT_TRUE(ticket);
  ticket->decided = true;
  ticket->won = true;
  ticket->medals = 9;
  ASSERT_TRUE(StoreBattleTicket(*ticket));
  ASSERT_TRUE(QueueBattleMedals(ticket->battleId, 9));  // queued, then the game was killed

  ASSERT_TRUE(SettleLeftoverBattle(*gm));
  EXPECT_EQ(QueuedBattleMedals(), (std::vector<RankedBattle>{{ticket->battleId, 9}}));
  EXPECT_EQ(Stored().totalBattleMedals, 29);

  // A second battle queues behind the first, and a bad queue reads as empty without harm.
  ASSERT_TRUE(QueueBattleMedals("next", 5));
  EXPECT_EQ(QueuedMedals(), (std::vector<int32_t>{9, 5}));
  game_.app->prefs().SetString(kBattleMedalsToRankKey, "[1,");
  EXPECT_TRUE(QueuedBattleMedals().empty());
  EXPECT_EQ(Stored().totalBattleMedals, 29);
}

TEST_F(BattleLedgerTest, ATicketLeftAfterItsSaveOrNeverDecidedIsDroppedUnpaid) {
  struct Case {
    const char* what;
    bool decided;
    int32_t countBehind;  // how far the ticket's count is behind the record
  } cases[] = {
      {"paid and saved, killed before the ticket went", true, 1},
      {"abandoned during play: the fee stays taken", false, 0},
  };
  for (const Case& c : cases) {
    BattleTicket ticket = OpenBattleTicket(*gm, 1, 50);
    ticket.battlesPlayed -= c.countBehind;
    ticket.decided = c.decided;
    ticket.won = true;
    ticket.medals = 9;
    ASSERT_TRUE(StoreBattleTicket(ticket));
    const int32_t coins = gm->totalCoins();
    EXPECT_FALSE(SettleLeftoverBattle(*gm)) << c.what;
    EXPECT_EQ(gm->totalCoins(), coins) << c.what;
    EXPECT_FALSE(LoadBattleTicket()) << c.what;
  }
}

TEST_F(BattleLedgerTest, AResultWithoutATicketOrWithAnUnreadableOnePaysNothing) {
  EXPECT_FALSE(DecideAndSettle(*gm, kWinByTwo).paid) << "a battle whose fee was never taken";
  game_.app->prefs().SetString(kBattleInPlayKey, "{\"battleId\": 7");
  EXPECT_FALSE(DecideAndSettle(*gm, kWinByTwo).paid);
  EXPECT_FALSE(game_.app->prefs().HasKey(kBattleInPlayKey));
  EXPECT_EQ(gm->totalCoins(), 100);
  EXPECT_EQ(gm->playerData.battlesPlayed, 4);
}

}  // namespace
}  // namespace golf::testing
