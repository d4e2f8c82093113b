// The customise window as a player uses it: browsing what is owned, picking the golfer and
// the club in use (and seeing them in play), and upgrading a club.
#include <gtest/gtest.h>

#include "core/quest_type.hpp"
#include "economy/customize_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/in_game_canvas.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

// Drives the customise window through its buttons and reads the result from its labels, the game
// manager and the stored record. The first test follows a picked golfer from the window, through
// the save on closing, into a level. The second upgrades a club from one level below the top and
// checks the stats, the price paid and what the window then allows. Both start from a prepared
// save, and the size of the small squares tells which entry is being shown.
float SquareSide(const engine::ui::Image* square) {
  return square->GetComponent<engine::ui::RectTransform>()->sizeDelta.x;
}

TEST(CustomizeScreen, PickingAGolferSavesWhenTheWindowClosesAndShowsInPlay) {
  // Unlocked in the order 3, 1 on purpose, so the list can only come out right if the window sorts
  // it. The golfer owned from the start makes three.
  EconomyGame g([](SaveData& s) {
    s.SetCharacterUnlocked(3);  // Pellan, type 3
    s.SetCharacterUnlocked(1);  // Marela, type 1
  });
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("CustomizeWindowButton"));
  auto* c = g.Find<CustomizeGroup>("CustomizeWindow");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->characters().size(), 3u);
  EXPECT_EQ(c->characters()[1]->id, 1) << "ordered by type: Tavio, Marela, Pellan";
  EXPECT_EQ(c->charName->term(), "char_tavio");
  EXPECT_FALSE(c->leftArrow->activeSelf());
  EXPECT_TRUE(c->rightArrow->activeSelf());
  EXPECT_TRUE(c->selectedChar->activeSelf());
  EXPECT_FLOAT_EQ(SquareSide(c->miniSquares[0]), 60);
  EXPECT_FLOAT_EQ(SquareSide(c->miniSquares[1]), 30);
  // Three golfers use squares 0 to 2, so the fourth must be hidden and not left behind empty.
  EXPECT_FALSE(c->miniSquares[3]->gameObject().activeSelf());

  ASSERT_TRUE(g.Press("RightArrow"));
  EXPECT_EQ(c->charName->term(), "char_marela");
  EXPECT_EQ(c->charDescription->term(), "char_marela_desc");
  EXPECT_TRUE(c->selectButtonChar->activeSelf());
  EXPECT_TRUE(c->leftArrow->activeSelf());
  ASSERT_TRUE(g.Press("CharacterGroup/SelectButton"));
  EXPECT_EQ(g.gm().selectedCharacter(), 1);
  EXPECT_EQ(c->miniSquares[1]->color, c->green);
  // The pick lives in memory until the window closes. Checking the stored record both here and
  // after leaving shows which of the two moments writes it.
  EXPECT_EQ(g.Stored().selectedCharacter, 0) << "not saved at each pick";

  // One club owned: its tab shows no arrow.
  ASSERT_TRUE(g.Press("ClubTab"));
  EXPECT_FALSE(c->characterTabOpen());
  EXPECT_FALSE(c->leftArrow->activeSelf());
  EXPECT_FALSE(c->rightArrow->activeSelf());

  // Opening another window is what closes this one, and with it triggers the save.
  ASSERT_TRUE(g.Open("ExploreWindowButton"));
  EXPECT_EQ(g.Stored().selectedCharacter, 1) << "saved when the window closed";

  g.gm().currentLevelInSequence() = 0;
  g.app.LoadScene("InGameScene");
  ASSERT_TRUE(g.LevelReady());
  CanvasManager* canvas = CanvasManager::Instance;
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->characterAnchor, nullptr);
  auto* figure = canvas->characterAnchor->GetComponentInChildren<engine::ui::Image>();
  ASSERT_NE(figure, nullptr);
  // The figure in the level must carry the picture of the golfer picked, which shows that the
  // choice survived the change of scene.
  EXPECT_EQ(figure->sprite, g.gm().charactersData[1].characterThumbnail);
}

TEST(CustomizeScreen, AnUpgradeShowsTheStatsBeforeAndAfterAndStopsAtTheTopLevel) {
  EconomyGame g([](SaveData& s) {
    // Enough for the putter's last upgrade, yet what remains is less than the next club's first
    // one. Changing the prices may mean changing this amount.
    s.totalCoins = 570;
    s.SetClubLevel(0, 19);
    s.SetClubUnlocked(1);
  });
  std::vector<int32_t> clubLevels;
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("CustomizeWindowButton"));
  ASSERT_TRUE(g.Press("ClubTab"));
  auto* c = g.Find<CustomizeGroup>("CustomizeWindow");
  ASSERT_NE(c, nullptr);
  const Club& putter = g.gm().clubs[0];
  ASSERT_EQ(c->clubName->term(), putter.clubName);
  // Control of the putter runs from 45 to 85: 83 at level 19, 85 at 20.
  const auto& control = c->stats.rows[0];
  EXPECT_EQ(control.base->text(), "45");
  EXPECT_EQ(control.extra->text(), "+38");
  EXPECT_EQ(control.next->text(), "+40");
  EXPECT_TRUE(control.nextArrow->gameObject().activeSelf());
  EXPECT_EQ(c->upgradePrice->text(), std::to_string(putter.UpgradePrice(19)));
  EXPECT_EQ(c->clubLevel->text(), "Level 19/20");

  ASSERT_TRUE(g.Press("UpgradeButton"));
  EXPECT_EQ(g.gm().totalCoins(), 570 - putter.UpgradePrice(19));
  EXPECT_EQ(g.gm().playerData.ClubLevel(0), 20);
  EXPECT_EQ(g.Stored(), g.gm().playerData);
  ASSERT_NE(QuestManager::Progress(g.gm().playerData, 2), nullptr);
  // A single press leaves 20, the level reached, and not 1 for one upgrade made.
  EXPECT_EQ(QuestManager::Progress(g.gm().playerData, 2)->progress, 20) << "the club quest";
  EXPECT_FALSE(c->upgradeButton->gameObject().activeSelf()) << "no upgrade past the top";
  EXPECT_TRUE(c->maxLevelMark->activeSelf());
  EXPECT_EQ(control.extra->text(), "+40");
  // At the top there is no next value, so the label is emptied and its arrow hidden.
  EXPECT_EQ(control.next->text(), "");
  EXPECT_FALSE(control.nextArrow->gameObject().activeSelf());

  // The next club costs more than is left: its upgrade cannot be pressed.
  ASSERT_TRUE(g.Press("RightArrow"));
  EXPECT_EQ(c->clubName->term(), g.gm().clubs[1].clubName);
  EXPECT_LT(g.gm().totalCoins(), g.gm().clubs[1].UpgradePrice(0));
  // Too little money leaves the button visible but disabled, unlike the top level, where it is
  // gone. Selecting the club still works.
  EXPECT_FALSE(c->upgradeButton->interactable());
  ASSERT_TRUE(g.Press("ClubGroup/SelectButton"));
  EXPECT_EQ(g.gm().equipedClubId(), 1);
}

}  // namespace
}  // namespace golf::testing
