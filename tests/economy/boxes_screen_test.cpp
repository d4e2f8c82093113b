// Boxes as a player opens them: one after the other from the shop, the item owned and saved
// at the first tap, and coins instead once the collection is complete.
#include <gtest/gtest.h>

#include "economy/box_screens.hpp"
#include "economy/shop_canvas.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

// Taps a box until it has gone; false if it never does.
bool OpenAndClose(EconomyGame& g, const char* box) {
  g.Wait(0.5);  // taps while the box appears do not count
  if (!g.Press(std::string(box) + "/Dim")) return false;
  // The opening takes about three seconds; then one more tap closes it.
  g.Wait(3.2);
  g.Press(std::string(box) + "/Dim");
  return g.StepUntil([&] { return engine::Find(box) == nullptr; }, 5);
}

TEST(BoxScreens, WaitingBoxesOpenInTurnAndAFullCollectionPaysCoinsInstead) {
  EconomyGame g([](SaveData& s) {
    Wealthy(s);
    for (int32_t id = 0; id < 5; ++id) s.SetCharacterUnlocked(id);  // all but the last
    for (int32_t id = 0; id < 9; ++id) s.SetClubUnlocked(id);       // every club
    s.charBox = 1;
    s.clubBox = 1;
  });
  ASSERT_TRUE(g.MenuReady());
  auto* shop = g.Find<ShopCanvas>("ShopWindow");
  ASSERT_NE(shop, nullptr) << "a waiting box opens the menu on the shop";
  ASSERT_TRUE(g.StepUntil([&] { return g.Find<CharBoxcanvas>("CharBox") != nullptr; }, 2));
  EXPECT_EQ(g.gm().playerData.charBox, 1) << "nothing is given before the tap";
  g.Wait(0.5);

  ASSERT_TRUE(g.Press("CharBox/Dim"));
  // Owned and saved at the tap, before the animation: quitting now keeps the golfer.
  EXPECT_EQ(g.gm().playerData.charBox, 0);
  EXPECT_TRUE(g.gm().playerData.CharacterIsUnlocked(5)) << "the last golfer lacked is the one";
  EXPECT_EQ(g.Stored(), g.gm().playerData);
  CharBoxcanvas* charBox = g.Find<CharBoxcanvas>("CharBox");
  ASSERT_NE(charBox, nullptr);
  g.Wait(3.2);
  EXPECT_EQ(charBox->parts.nameText->term(), "char_marela_star");
  g.Press("CharBox/Dim");
  ASSERT_TRUE(g.StepUntil([] { return engine::Find("CharBox") == nullptr; }, 3));

  // Then the club box: every club is owned, so it pays coins and says why.
  ASSERT_TRUE(g.StepUntil([&] { return g.Find<ClubBox>("ClubBox") != nullptr; }, 2));
  const int32_t coins = g.gm().totalCoins();
  ClubBox* clubBox = g.Find<ClubBox>("ClubBox");
  g.Wait(0.5);
  ASSERT_TRUE(g.Press("ClubBox/Dim"));
  const int32_t paid = g.tables().boxes.clubBoxAllOwnedCoins;
  ASSERT_GT(paid, 0);
  EXPECT_EQ(g.gm().totalCoins(), coins + paid);
  EXPECT_EQ(g.gm().playerData.clubBox, 0);
  EXPECT_EQ(g.Stored().totalCoins, coins + paid);
  g.Wait(3.2);
  EXPECT_TRUE(clubBox->parts.coinsGroup->activeInHierarchy());
  EXPECT_EQ(clubBox->parts.coinsReason->term(), "box_all_clubs_owned");
  EXPECT_FALSE(clubBox->parts.itemGroup->activeSelf()) << "no empty item is shown";
  g.Press("ClubBox/Dim");
  ASSERT_TRUE(g.StepUntil([] { return engine::Find("ClubBox") == nullptr; }, 5));
  EXPECT_TRUE(g.StepUntil([&] { return !shop->openingBoxes(); }, 1)) << "the queue is done";
  EXPECT_EQ(InitialSceneManager::Instance->coinsLabel->text(), std::to_string(coins + paid));
}

TEST(BoxScreens, ABoughtBoxTakesItsDiamondsAndOpensAtOnce) {
  EconomyGame g([](SaveData& s) { s.totalDiamonds = 300; });
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  const SaveData before = g.gm().playerData;
  ASSERT_TRUE(g.Press("CharBoxCard"));
  EXPECT_EQ(g.gm().totalDiamonds(), 0);
  EXPECT_EQ(g.gm().playerData.charBox, 1);
  EXPECT_EQ(g.Stored(), g.gm().playerData);
  ASSERT_TRUE(g.StepUntil([&] { return g.Find<CharBoxcanvas>("CharBox") != nullptr; }, 2));
  ASSERT_TRUE(OpenAndClose(g, "CharBox"));
  EXPECT_EQ(g.gm().playerData.unlockedCharsID.size(), before.unlockedCharsID.size() + 1);
  EXPECT_EQ(g.gm().playerData.charBox, 0);

  // No diamonds left: the club box cannot be bought and nothing changes.
  const SaveData now = g.gm().playerData;
  ASSERT_TRUE(g.Press("ClubBoxCard"));
  EXPECT_EQ(g.gm().playerData, now);
  EXPECT_EQ(g.Find<ClubBox>("ClubBox"), nullptr);
}

TEST(BoxScreens, ABoxOfAGivenClubGivesItWithoutTouchingTheWaitingBoxes) {
  EconomyGame g([](SaveData& s) { s.clubBox = 0; });
  ASSERT_TRUE(g.MenuReady());
  ClubBox& box = MakeClubBox();
  box.SetClubToReceive(4);
  EXPECT_TRUE(g.gm().playerData.ClubIsUnlocked(4)) << "owned at once";
  EXPECT_TRUE(g.Stored().ClubIsUnlocked(4));
  g.Step(20);
  ASSERT_TRUE(OpenAndClose(g, "ClubBox"));
  EXPECT_EQ(g.gm().playerData.clubBox, 0);
  EXPECT_EQ(g.gm().playerData.clubs.size(), 2u);
}

}  // namespace
}  // namespace golf::testing
