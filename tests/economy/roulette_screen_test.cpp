// The prize wheel as a player uses it: a ticket per pull, the first spin's slice, and a spin
// cut short that neither loses its prize nor spins twice.
#include <gtest/gtest.h>

#include <cmath>

#include "economy/box_screens.hpp"
#include "economy/roulet_canvas.hpp"
#include "menus/reward_flight.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

TEST(RouletteScreen, ASpinCutShortKeepsItsPrizeAndTheNextPullSpendsOneMoreTicket) {
  SaveData stored;
  {
    EconomyGame g([](SaveData& s) {
      s.trofys = 7;  // the first ticket costs 2, the next 5
      s.ticketsUsed = 0;
    });
    ASSERT_TRUE(g.MenuReady());
    ASSERT_TRUE(g.Open("ShopWindowButton"));
    ScrollShopToTheEnd();
    ASSERT_TRUE(g.Press("WheelCard"));
    auto* wheel = g.Find<RouletCanvas>("RouletCanvas");
    ASSERT_NE(wheel, nullptr);
    const RouletteContent& content = g.tables().roulette;
    EXPECT_EQ(wheel->itemSorted, content.firstSpinSlice) << "a first spin is decided";
    EXPECT_TRUE(wheel->readyToUse);
    EXPECT_TRUE(wheel->blockScreen->activeSelf()) << "no way out before the first spin";

    ASSERT_TRUE(g.Press("RouletCanvas/Screen/Panel/Lever/Knob"));
    ASSERT_TRUE(wheel->spinning());
    const RoulettePrize prize =
        PrizeOf(content, content.items[static_cast<size_t>(content.firstSpinSlice)]);
    ASSERT_GT(prize.charBoxes + prize.clubBoxes, 0) << "the shipped first spin pays a box";
    // Decided and saved before the wheel turns.
    stored = g.Stored();
    EXPECT_EQ(stored.trofys, 5);
    EXPECT_EQ(stored.ticketsUsed, 1);
    EXPECT_EQ(stored.charBox, prize.charBoxes);
    EXPECT_EQ(stored.clubBox, prize.clubBoxes);
    EXPECT_EQ(stored.totalCoins, g.gm().totalCoins());
    EXPECT_EQ(wheel->itemSorted, -1);

    // The player leaves in the middle of the spin.
    g.Wait(1);
    ASSERT_TRUE(wheel->spinning());
    wheel->gameObject().SetActive(false);
    g.Step(2);
    EXPECT_FLOAT_EQ(wheel->wheelAngle(), 0);
    EXPECT_EQ(g.gm().playerData.trofys, 5) << "the spin cut short is not paid again or undone";

    // Back at the wheel: one ticket left, one pull, and this time the spin runs to its end.
    ScrollShopToTheEnd();
    ASSERT_TRUE(g.Press("WheelCard"));
    ASSERT_TRUE(wheel->readyToUse);
    const int32_t coins = g.gm().totalCoins();
    const int32_t diamonds = g.gm().totalDiamonds();
    ASSERT_TRUE(g.Press("RouletCanvas/Screen/Panel/Lever/Knob"));
    EXPECT_EQ(g.gm().playerData.trofys, 0);
    EXPECT_EQ(g.gm().playerData.ticketsUsed, 2);
    const int32_t won = g.gm().totalCoins() - coins + g.gm().totalDiamonds() - diamonds;
    ASSERT_TRUE(g.StepUntil([&] { return !wheel->spinning(); }, 20));
    // It rests on a slice, under the pointer.
    const float slice = WheelSpin::ItemAngleSize(static_cast<int32_t>(content.items.size()));
    EXPECT_NEAR(std::fmod(wheel->wheelAngle(), slice), slice / 2, 0.01f);
    ASSERT_TRUE(g.StepUntil(
        [] {
          return CoinsMovimentGroup::Instance == nullptr ||
                 !CoinsMovimentGroup::Instance->IsShowing();
        },
        5));
    g.Step(2);
    EXPECT_EQ(InitialSceneManager::Instance->coinsLabel->text(),
              std::to_string(g.gm().totalCoins()));
    EXPECT_GE(won, 0);
    EXPECT_EQ(InitialSceneManager::Instance->currentWindowType, WindowType::Versus)
        << "no ticket left: the way to more is the versus window";

    stored = g.Stored();
  }
  // A restart finds the boxes won still waiting, and the menu opens the shop to open them.
  ASSERT_GT(stored.charBox + stored.clubBox, 0);
  EconomyGame again([stored](SaveData& s) { s = stored; });
  ASSERT_TRUE(again.MenuReady());
  EXPECT_EQ(InitialSceneManager::Instance->currentWindowType, WindowType::Shop);
  EXPECT_TRUE(again.StepUntil(
      [] { return engine::Find("CharBox") != nullptr || engine::Find("ClubBox") != nullptr; }, 2));
}

}  // namespace
}  // namespace golf::testing
