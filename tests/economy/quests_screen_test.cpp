// The quests window: each row's target and progress, and a reward collected once per target.
#include <gtest/gtest.h>

#include "economy/quest_item.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/explore_window.hpp"
#include "menus/reward_flight.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

// Runs the quests window inside the whole game with the shipped quest tables. The record is
// prepared before the start, the window is opened and the reward collected by pressing buttons,
// and the rows are then compared with the tables and the saved record. Rows are found by their
// object name, and a null result is how the test sees that a row is hidden.
QuestItem* Row(int32_t id) {
  engine::GameObject* g = engine::Find("Quest" + std::to_string(id));
  return g != nullptr ? g->GetComponent<QuestItem>() : nullptr;
}

TEST(QuestsScreen, RowsShowTheirTargetAndAReachedOneIsCollectedOnce) {
  EconomyGame g([](SaveData& s) {
    s.totalDiamonds = 0;
    s.quests = {QuestData{1, 0, 5},     // power-ups: 5 of 3
                QuestData{2, 99, 20}};  // clubs: every level collected
  });
  ASSERT_TRUE(g.MenuReady());
  auto* explore = g.Find<ExploreGroup>("ExploreWindow");
  ASSERT_NE(explore, nullptr);
  EXPECT_EQ(explore->questPanelBtn->color, explore->yellow) << "a quest waits to be collected";
  ASSERT_TRUE(g.Press("QuestButton"));
  ASSERT_TRUE(explore->questPanel->activeSelf());

  const Quest& levels = *QuestManager::Instance->FindQuest(0);
  const Quest& powerups = *QuestManager::Instance->FindQuest(1);
  ASSERT_EQ(powerups.questType, QuestType::UsePowerUp);
  // These guard the prepared record against changed tables: 5 power-ups must reach the first
  // target, and the 2 left after collecting must fall short of the second.
  ASSERT_LE(powerups.valuesPerLevel[0], 5);
  ASSERT_GT(powerups.valuesPerLevel[1], 2);
  QuestItem* levelRow = Row(0);
  QuestItem* powerRow = Row(1);
  ASSERT_TRUE(levelRow && powerRow);
  EXPECT_EQ(levelRow->progressText->text(), "0/1") << "a level number is reached or not";
  EXPECT_FLOAT_EQ(levelRow->progressFill->fillAmount, 0);
  EXPECT_FALSE(levelRow->collectButton->gameObject().activeSelf());
  EXPECT_EQ(levelRow->titleText->text(), "Reach level " + std::to_string(levels.valuesPerLevel[0]));
  EXPECT_EQ(Row(2), nullptr) << "a finished quest hides its row";
  ASSERT_TRUE(powerRow->collectButton->gameObject().activeSelf());
  EXPECT_EQ(powerRow->progressText->term(), "get");

  ASSERT_TRUE(g.Press("Quest1/CollectButton"));
  // Diamonds began at 0, so the total equals the reward alone. It is in the record right after the
  // press, before the flight of diamonds has ended.
  EXPECT_EQ(g.gm().totalDiamonds(), powerups.reward);
  EXPECT_EQ(g.Stored(), g.gm().playerData);
  const int32_t next = powerups.valuesPerLevel[1];
  EXPECT_EQ(powerRow->progressText->text(), "2/" + std::to_string(next)) << "the excess stays";
  EXPECT_EQ(powerRow->titleText->text(), "Use " + std::to_string(next) + " power-ups");
  EXPECT_FALSE(powerRow->collectButton->gameObject().activeSelf());
  // The bar is scaled by the share of the new target, 2 / next, matching the text.
  EXPECT_FLOAT_EQ(powerRow->progressBar->transform().localScale().x, 2.0f / next);
  // The label is read only after the flight has finished, since the record is ahead of what the
  // screen shows until then.
  ASSERT_TRUE(g.StepUntil([] { return !CoinsMovimentGroup::Instance->IsShowing(); }, 5));
  EXPECT_EQ(InitialSceneManager::Instance->diamondsLabel->text(), std::to_string(powerups.reward));
}

}  // namespace
}  // namespace golf::testing
