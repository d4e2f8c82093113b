/*
 * Covers the player's save record, both its JSON form and the methods that change it.
 * SaveData::FromJson starts from a new record and overwrites the fields it finds, and ToJson
 * writes the fields in a fixed order, so record and text can both be compared after a round trip.
 * The SaveDataQuests fixture installs a sink that collects what the unlocking and club methods
 * report to quests. Start and end dates of rankings are kept as strings in the record.
 */
#include "core/save_data.hpp"

#include <gtest/gtest.h>

#include "core/quest_type.hpp"

namespace golf {
namespace {

// The top-level numbers, flags and name all differ from their new-record defaults, so a key lost
// in writing or reading shows in the round trip. currentTutorialStep is negative, and some nested
// lists and strings are empty, to cover those forms too.
SaveData SampleSave() {
  SaveData s;
  s.playerName = "Ana Lúcia";
  s.totalCoins = 1234;
  s.totalDiamonds = 56;
  s.totalBattleMedals = 789;
  s.currentWorld = 2;
  s.currentLevelInSequence = 17;
  s.totalPowerupRewinder = 3;
  s.totalPowerupTrajectory = 4;
  s.selectedCharacter = 5;
  s.isUnlockedInterstitial = true;
  s.charPerLevelReceived = 6;
  s.charBox = 7;
  s.clubBox = 8;
  s.trofys = 9;
  s.ticketsUsed = 10;
  s.winSequence = 11;
  s.wonLastBattle = true;
  s.currentTutorialStep = -1;
  s.difficulty = 9;
  s.medalsToLose = 12;
  s.battlesPlayed = 13;
  s.battlesWin = 8;
  s.battlesLoses = 5;
  s.equipedClubId = 3;
  s.playerSavedExploreWorldData = {
      {"world-a", true, {{"l1", 2, true, false}, {"l2", 1, false, true}}}, {"world-b", false, {}}};
  s.unlockedCharsID = {0, 4};
  s.clubs = {{0, 20}, {3, 2}};
  // The members are id, startedAt, endAt, rewards and group, so {100, 50} is the reward list and
  // the last string the group.
  s.rewardRankingGlobal = {{"g1", "5250087842427387904", "5250093890000000000", {100, 50}, ""}};
  s.rewardRankingDaily = {{"d1", "1", "2", {}, "group-7"}};
  s.quests = {{1, 2, 3}, {4, 0, 9}};
  return s;
}

TEST(SaveData, NewRecordDefaults) {
  // FromJson falls back to these values for missing keys, so changing a default also changes how
  // texts without that key are read.
  SaveData s;
  EXPECT_EQ(s.difficulty, 4);
  EXPECT_EQ(s.currentTutorialStep, 0);
  EXPECT_EQ(s.totalCoins, 0);
  EXPECT_TRUE(s.playerName.empty());
  EXPECT_TRUE(s.clubs.empty() && s.quests.empty() && s.playerSavedExploreWorldData.empty());
}

TEST(SaveData, RoundTripKeepsEveryField) {
  const SaveData save = SampleSave();
  const std::string text = save.ToJson();
  auto back = SaveData::FromJson(text);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, save);
  // Writing the record again and comparing the text also catches a difference that == might
  // overlook.
  EXPECT_EQ(back.value->ToJson(), text);
  // Equality follows the field list, nested records included.
  SaveData changed = save;
  // This flag sits two lists deep and is true in the sample, so the comparison has to descend
  // through the world into its levels.
  changed.playerSavedExploreWorldData[0].levels[1].gotPar = false;
  EXPECT_NE(changed, save);
  changed = save;
  changed.rewardRankingGlobal[0].rewards.push_back(1);
  EXPECT_NE(changed, save);
}

TEST(SaveData, TextListsKeysInOrder) {
  SaveData s;
  s.rewardRankingDaily = {{"d", "1", "2", {5}, "g"}};
  const std::string text = s.ToJson();
  EXPECT_EQ(
      text,
      R"({"playerName":"","totalCoins":0,"totalDiamonds":0,"totalBattleMedals":0,)"
      R"("currentWorld":0,"currentLevelInSequence":0,"totalPowerupRewinder":0,)"
      R"("totalPowerupTrajectory":0,"selectedCharacter":0,"isUnlockedInterstitial":false,)"
      R"("charPerLevelReceived":0,"charBox":0,"clubBox":0,"trofys":0,"ticketsUsed":0,)"
      R"("winSequence":0,"wonLastBattle":false,"currentTutorialStep":0,"difficulty":4,)"
      R"("medalsToLose":0,"battlesPlayed":0,"battlesWin":0,"battlesLoses":0,)"
      R"("equipedClubId":0,"playerSavedExploreWorldData":[],"unlockedCharsID":[],"clubs":[],)"
      R"("rewardRankingGlobal":[],)"
      R"("rewardRankingDaily":[{"id":"d","startedAt":"1","endAt":"2","rewards":[5],"group":"g"}],)"
      R"("quests":[]})");
}

TEST(SaveData, MissingKeysKeepNewRecordDefaultsAndExtraKeysAreIgnored) {
  // Records inside lists fall back field by field, as the top level does: the club gives just its
  // clubId, and the world leaves out comleted. The unknown 'bonus' is skipped even at that depth.
  auto parsed = SaveData::FromJson(
      R"({"totalCoins":50,"clubs":[{"clubId":2}],"someday":{"a":[1]},)"
      R"("playerSavedExploreWorldData":[{"worldID":"w","levels":[{"levelID":"l","bonus":1}]}]})");
  ASSERT_TRUE(parsed) << parsed.error;
  const SaveData& s = *parsed.value;
  EXPECT_EQ(s.totalCoins, 50);
  EXPECT_EQ(s.difficulty, 4);
  EXPECT_TRUE(s.quests.empty());
  ASSERT_EQ(s.clubs.size(), 1u);
  EXPECT_EQ(s.clubs[0].clubLevel, 0);
  ASSERT_EQ(s.playerSavedExploreWorldData.size(), 1u);
  EXPECT_FALSE(s.playerSavedExploreWorldData[0].comleted);
  EXPECT_EQ(s.playerSavedExploreWorldData[0].levels[0].levelState, 0);
}

TEST(SaveData, TextsThatAreNotSaveRecordsSayWhy) {
  EXPECT_NE(SaveData::FromJson("{\"totalCoins\":").error.find("not valid JSON"), std::string::npos);
  EXPECT_NE(
      SaveData::FromJson(R"({"clubs":[{"clubLevel":"max"}]})").error.find("'clubs[0].clubLevel'"),
      std::string::npos);
  EXPECT_NE(SaveData::FromJson("null").error.find("not a JSON object"), std::string::npos);
  // A number too large for its field fails that field, as any wrong value does.
  EXPECT_NE(SaveData::FromJson(R"({"playerName":"a","totalCoins":1e999})")
                .error.find("'totalCoins' is not a 32-bit integer"),
            std::string::npos);
  // The first quest is valid, so the error must carry index 1, counted from 0, to lead to the
  // faulty entry.
  EXPECT_NE(SaveData::FromJson(R"({"quests":[{"id":1},{"progress":-1e999}]})")
                .error.find("'quests[1].progress'"),
            std::string::npos);
}

class SaveDataQuests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reports arrive with the value first and the type second, and are kept in order of arrival.
    SetQuestSink([this](int32_t value, QuestType type) { reports.push_back({value, type}); });
  }
  // The sink outlives the test and holds a pointer to this fixture. If it were not replaced by an
  // empty one, a report from a later test would write into a destroyed object.
  void TearDown() override { SetQuestSink({}); }
  std::vector<std::pair<int32_t, QuestType>> reports;
  SaveData save;
};

TEST_F(SaveDataQuests, UnlockingACharacterTwiceAddsItOnceAndReportsOnce) {
  // The second call finds 3 already in the list, so it neither adds it nor reports again.
  save.SetCharacterUnlocked(3);
  save.SetCharacterUnlocked(3);
  EXPECT_EQ(save.unlockedCharsID, std::vector<int32_t>{3});
  EXPECT_TRUE(save.CharacterIsUnlocked(3));
  EXPECT_FALSE(save.CharacterIsUnlocked(2));
  ASSERT_EQ(reports.size(), 1u);
  // The reported value is 1, not the character's id 3.
  EXPECT_EQ(reports[0], std::make_pair(1, QuestType::UnlockChar));
}

TEST_F(SaveDataQuests, ClubLevelsOfOwnedAndUnownedClubs) {
  // An unowned club gives level 0, the same as a newly unlocked one, so ClubIsUnlocked is needed
  // to tell them apart.
  EXPECT_EQ(save.ClubLevel(4), 0);
  EXPECT_FALSE(save.ClubIsUnlocked(4));
  // Not owned: the club is added with that level and no quest hears of it.
  save.SetClubLevel(4, 6);
  EXPECT_TRUE(save.ClubIsUnlocked(4));
  EXPECT_EQ(save.ClubLevel(4), 6);
  EXPECT_TRUE(reports.empty());
  // Owned: the new level is reported.
  save.SetClubLevel(4, 7);
  EXPECT_EQ(save.ClubLevel(4), 7);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(7, QuestType::UpdateClub));
  // Unlocking an owned club keeps its level; a new one starts at 0.
  EXPECT_EQ(save.SetClubUnlocked(4).clubLevel, 7);
  EXPECT_EQ(save.SetClubUnlocked(1).clubLevel, 0);
  // Club 4 was already there and just club 1 was added, which makes 2 entries.
  EXPECT_EQ(save.clubs.size(), 2u);
}

TEST(SaveData, BattlesAndRankingRewards) {
  SaveData s;
  s.AddBattle(true);
  s.AddBattle(false);
  s.AddBattle(false);
  EXPECT_EQ(s.battlesPlayed, 3);
  EXPECT_EQ(s.battlesWin, 1);
  EXPECT_EQ(s.battlesLoses, 2);

  const RankingInfo a{"a", "1", "2", {1}, ""};
  const RankingInfo b{"b", "1", "2", {1}, ""};
  // a is listed twice to show that a removal takes out the first equal entry and leaves the second
  // in place.
  s.rewardRankingGlobal = {a, b, a};
  s.rewardRankingDaily = {a};
  // The flag picks the list: true for the global one, false for the daily one. The daily list also
  // holds a and must keep it.
  s.RemoveRankingReward(true, a);
  EXPECT_EQ(s.rewardRankingGlobal, (std::vector<RankingInfo>{b, a}));
  EXPECT_EQ(s.rewardRankingDaily.size(), 1u);
  s.RemoveRankingReward(false, b);  // not there: nothing changes
  EXPECT_EQ(s.rewardRankingDaily.size(), 1u);
}

}  // namespace
}  // namespace golf
