// Gift codes on every backend: which codes grant, that a code grants once however many ask at
// once, and that a grant the game closed on is credited once.
#include <gtest/gtest.h>

#include "engine/platform/prefs.hpp"
#include "online/gift_codes.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/game_backends.hpp"

namespace golf::testing {
namespace {

namespace Prefs = engine::PlayerPrefs;

class GiftCodeTest : public GameBackendTest {
 protected:
  std::unique_ptr<OnlineGame> game_;

  void SetUp() override {
    GameBackendTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    game_ = std::make_unique<OnlineGame>(GameOptions());
    ASSERT_TRUE(game().Ready());
    Prefs::SetString(FirestoreManager::kUserIdKey, "player-1");
    // The server credits a code only to the caller's own user record.
    if (OnServer()) {
      ASSERT_TRUE(op->Commit(SetOne("Users/player-1", {{"AuthID", playerAccount}})));
    }
  }
  OnlineGame& game() { return *game_; }
  void MakeCode(const std::string& code, int64_t received, int64_t amount) {
    ASSERT_TRUE(game().Operator()->Commit(
        SetOne("RedeemCode/" + code, {{"Received", received}, {"Amount", amount}})));
  }
  RedeemOutcome Redeem(const std::string& code) {
    auto task = FirestoreManager::Instance->RedeemGiftCode(code);
    EXPECT_TRUE(game().Settle(task));
    EXPECT_TRUE(task.IsCompleted()) << code;
    return task.IsCompleted() ? task.Result() : RedeemOutcome{};
  }
};

TEST_P(GiftCodeTest, OnlyAnUnusedCodeGrantsAndOnlyOnce) {
  MakeCode("WELCOME50", 0, 50);
  MakeCode("OLDCODE", 1, 80);
  MakeCode("EMPTY", 0, 0);
  struct Case {
    std::string code;
    RedeemStatus status;
    int32_t amount;
  };
  const Case cases[] = {
      {"WELCOME50 ", RedeemStatus::kUnknown, 0},  // looked up exactly as typed
      {"welcome50", RedeemStatus::kUnknown, 0},
      {"OLDCODE", RedeemStatus::kUsed, 0},
      {"EMPTY", RedeemStatus::kUnknown, 0},                 // a code worth nothing grants nothing
      {"RedeemCode/WELCOME50", RedeemStatus::kUnknown, 0},  // no way to another document
      {"..", RedeemStatus::kUnknown, 0},
      {"WELCOME50", RedeemStatus::kGranted, 50},
      {"WELCOME50", RedeemStatus::kUsed, 0},  // the second time
  };
  for (const Case& c : cases) {
    const RedeemOutcome got = Redeem(c.code);
    EXPECT_EQ(got.status, c.status) << "'" << c.code << "'";
    EXPECT_EQ(got.amount, c.amount) << "'" << c.code << "'";
  }
  const db::Snapshot doc = Read(*game().Operator(), "RedeemCode/WELCOME50");
  EXPECT_EQ(doc.Integer("Received"), 1);
  EXPECT_EQ(doc.Text("ReceivedBy"), "player-1");
  EXPECT_EQ(Read(*game().Operator(), "RedeemCode/EMPTY").Integer("Received"), 0);

  auto plain = FirestoreManager::Instance->RequestRedeemCode("OLDCODE");
  ASSERT_TRUE(game().Settle(plain));
  EXPECT_EQ(plain.Result(), 0);
}

TEST_P(GiftCodeTest, FiftyPlayersAtOnceAndOneGetsTheDiamonds) {
  MakeCode("RACE", 0, 40);
  std::vector<engine::Task<RedeemOutcome>> asks;
  for (int i = 0; i < 50; ++i) asks.push_back(FirestoreManager::Instance->RedeemGiftCode("RACE"));
  ASSERT_TRUE(game().StepUntil(
      [&] {
        for (auto& t : asks)
          if (!t.IsDone()) return false;
        return true;
      },
      60));
  int granted = 0;
  int refused = 0;
  int diamonds = 0;
  for (auto& t : asks) {
    // A transaction that lost every retry fails; the player is told to try again.
    if (!t.IsCompleted()) continue;
    const RedeemOutcome o = t.Result();
    if (o.status == RedeemStatus::kGranted) ++granted, diamonds += o.amount;
    if (o.status == RedeemStatus::kUsed) ++refused;
  }
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(diamonds, 40);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(Read(*game().Operator(), "RedeemCode/RACE").Integer("Received"), 1);
}

// The server granted the code, and the game was killed before or after the diamonds were
// saved: the next start credits them only when they are not in the record yet.
TEST_P(GiftCodeTest, AGrantTheGameClosedOnIsCreditedOnce) {
  MakeCode("KILLED", 0, 30);
  GameManagerGod& gm = *game().manager;
  gm.totalDiamonds() = 5;
  Prefs::SetString(kPendingRedeemKey, PendingRedeem{"KILLED", 5}.ToJson());
  ASSERT_EQ(Redeem("KILLED").status, RedeemStatus::kGranted);
  // ... killed here: the diamonds never reached the record.

  auto first = FirestoreManager::Instance->ReconcilePendingRedeem();
  ASSERT_TRUE(game().Settle(first));
  EXPECT_TRUE(first.Result());
  EXPECT_EQ(gm.totalDiamonds(), 35);
  EXPECT_FALSE(Prefs::HasKey(kPendingRedeemKey));

  // Killed after the save but before the marker went: the record already holds them.
  Prefs::SetString(kPendingRedeemKey, PendingRedeem{"KILLED", 5}.ToJson());
  auto again = FirestoreManager::Instance->ReconcilePendingRedeem();
  ASSERT_TRUE(game().Settle(again));
  EXPECT_FALSE(again.Result());
  EXPECT_EQ(gm.totalDiamonds(), 35);
  EXPECT_FALSE(Prefs::HasKey(kPendingRedeemKey));

  // A code someone else received is never credited here.
  ASSERT_TRUE(game().Operator()->Commit(
      SetOne("RedeemCode/THEIRS", {{"Received", 1}, {"Amount", 70}, {"ReceivedBy", "player-2"}})));
  Prefs::SetString(kPendingRedeemKey, PendingRedeem{"THEIRS", 35}.ToJson());
  auto theirs = FirestoreManager::Instance->ReconcilePendingRedeem();
  ASSERT_TRUE(game().Settle(theirs));
  EXPECT_FALSE(theirs.Result());
  EXPECT_EQ(gm.totalDiamonds(), 35);
}

INSTANTIATE_TEST_SUITE_P(Backends, GiftCodeTest, kAllGameBackends, GameBackendName);

}  // namespace
}  // namespace golf::testing
