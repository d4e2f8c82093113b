// Quest ladders: progress by kind, collecting once per target, the next target after it.
#include <gtest/gtest.h>

#include "economy/quest_manager.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using testing::Economy;
using testing::MakeClub;

// Checks how quest progress is counted, collected and saved. ReportQuest passes progress to the
// one active manager, which keeps it in the player record; collecting pays diamonds and moves the
// quest to its next target. Three quest types are used because each counts differently: a running
// sum, a highest value, and a target reached or not. Both clubs are owned, so the club quest can
// follow two levels.
GameContent Tables() {
  GameContent c;
  c.clubs = {MakeClub(0, 0), MakeClub(1, 0)};
  c.initialPlayerData.SetClubUnlocked(0);
  c.initialPlayerData.SetClubUnlocked(1);
  return c;
}

// Each quest lists its type, id, title, targets and reward. The callback writes into events
// through this, so events is declared before quests: it then exists before the manager does and
// outlives it.
struct QuestWorld {
  Economy e{Tables()};
  std::vector<std::string> events;
  QuestManager quests{{Quest{QuestType::UsePowerUp, 1, "q_powerup", {5, 10}, 7},
                       Quest{QuestType::UpdateClub, 2, "q_club", {5, 4, 9}, 11},
                       Quest{QuestType::CompleteLevel, 3, "q_level", {10, 20}, 13}},
                      [this](bool complete, const std::string& title, int32_t level) {
                        events.push_back((complete ? "complete " : "collect ") + title + " " +
                                         std::to_string(level));
                      }};
  // The lookup returns null for a quest without a progress entry, so this may only be asked for
  // ids that have one.
  const QuestData& Progress(int32_t id) { return *QuestManager::Progress(e.save(), id); }
};

TEST(Quests, ExcessProgressCarriesOverToTheNextTarget) {
  QuestWorld w;
  w.e.save().totalDiamonds = 0;
  // Seven reports against a target of 5: collecting takes off 5 and leaves 2 towards the next
  // target, 10. The sixth and seventh reports add progress but no second "complete" event.
  for (int i = 0; i < 7; ++i) ReportQuest(1, QuestType::UsePowerUp);
  EXPECT_TRUE(w.quests.HasQuestCompleted());
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(1), 7);
  EXPECT_EQ(w.Progress(1).level, 1);
  EXPECT_EQ(w.Progress(1).progress, 2);
  EXPECT_EQ(QuestManager::Target(*w.quests.FindQuest(1), w.Progress(1)), 10);
  EXPECT_EQ(w.e.save().totalDiamonds, 7);
  EXPECT_EQ(w.e.Stored(), w.e.save());
  EXPECT_EQ(w.events, (std::vector<std::string>{"complete q_powerup 0", "collect q_powerup 0"}));

  // Short of the next target: collecting again pays nothing and changes nothing.
  const SaveData before = w.e.save();
  EXPECT_FALSE(w.quests.HasQuestCompleted());
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(1), 0);
  EXPECT_EQ(w.e.save(), before);
}

TEST(Quests, AClubLevelCountsAsTheHighestReachedAndStaysAfterCollecting) {
  QuestWorld w;
  w.e.save().SetClubLevel(0, 3);
  w.e.save().SetClubLevel(1, 5);
  // Lowering club 0 to level 4 after club 1 reached 5 must not pull the progress down. No report
  // is made by hand; setting the levels is enough.
  w.e.save().SetClubLevel(0, 4);
  EXPECT_EQ(w.Progress(2).progress, 5);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(2), 11);
  EXPECT_EQ(w.Progress(2).progress, 5) << "kept: it counts from the start";
  EXPECT_TRUE(w.quests.HasQuestCompleted()) << "the next target, 4, is reached already";
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(2), 11);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(2), 0) << "target 9 is not";
}

TEST(Quests, ALevelQuestWaitsForALevelNumberedAtItsTarget) {
  QuestWorld w;
  // Levels below the target of 10 leave no partial progress, not even 9.
  for (int32_t level : {1, 4, 9}) {
    ReportQuest(level, QuestType::CompleteLevel);
    EXPECT_EQ(w.Progress(3).progress, 0) << level;
  }
  ReportQuest(12, QuestType::CompleteLevel);
  // Level 12 is stored as 10, the target itself, so nothing is left over after collecting. Level
  // 25 later counts as 20 in the same way.
  EXPECT_EQ(w.Progress(3).progress, 10);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(3), 13);
  EXPECT_EQ(w.Progress(3).progress, 0);
  ReportQuest(25, QuestType::CompleteLevel);
  EXPECT_EQ(w.Progress(3).progress, 20);
}

TEST(Quests, AFinishedQuestTakesNoMoreProgressAndPaysNoMore) {
  QuestWorld w;
  // 15 is the sum of both targets, 5 + 10, so one report pays for two collections and ends the
  // quest.
  ReportQuest(15, QuestType::UsePowerUp);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(1), 7);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(1), 7);
  EXPECT_TRUE(QuestManager::Finished(*w.quests.FindQuest(1), w.Progress(1)));
  const SaveData before = w.e.save();
  ReportQuest(50, QuestType::UsePowerUp);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(1), 0);
  EXPECT_EQ(w.e.save(), before);
  EXPECT_EQ(w.quests.ReceiveRewardFromQuest(99), 0) << "unknown quest";
}

TEST(Quests, OnlyOneManagerListensAndUpdatesAreSavedAtOnce) {
  QuestWorld w;
  // Created while the first manager is alive, so it stays inactive: its quest 9 gets no entry, and
  // the report of 2 is counted once.
  QuestManager second({Quest{QuestType::UsePowerUp, 9, "other", {1}, 1}});
  EXPECT_FALSE(second.active());
  EXPECT_EQ(QuestManager::Instance, &w.quests);
  ReportQuest(2, QuestType::UsePowerUp);
  EXPECT_EQ(QuestManager::Progress(w.e.save(), 9), nullptr);
  EXPECT_EQ(w.Progress(1).progress, 2);
  EXPECT_EQ(w.e.Stored(), w.e.save());
}

}  // namespace
}  // namespace golf
