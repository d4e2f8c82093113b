// Every purchase lands whole and saved, or not at all.
#include <gtest/gtest.h>

#include "economy/promotion.hpp"
#include "economy/quest_manager.hpp"
#include "economy/record_change.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using testing::Economy;
using testing::MakeCharacter;
using testing::MakeClub;

// Checks that a purchase changes the record and its saved copy together or leaves both alone. A
// switch on the test preferences makes saving fail, and the record is compared with a copy taken
// beforehand. RecordChange is tried through BuyOffer and also directly, one step nested in
// another.
GameContent Tables() {
  GameContent c;
  c.clubs = {MakeClub(0, 0)};
  c.charactersData = {MakeCharacter(0, 0, CharType::Tavio), MakeCharacter(1, 0, CharType::Marela)};
  c.initialPlayerData.SetClubUnlocked(0);
  c.initialPlayerData.SetCharacterUnlocked(0);
  c.initialPlayerData.totalCoins = 1000;
  return c;
}

// Reward 1 is the id of the character not yet owned, and 600 is within the starting 1000 coins.
ButtonData CharacterOffer() {
  ButtonData offer;
  offer.descrition = "offer_character";
  offer.promotionItemType = PromotionItemType::Char_With_Coin;
  offer.price = 600;
  offer.reward = 1;
  return offer;
}

TEST(RecordChange, AFailedSaveLeavesTheRecordAndTheStoredCopyAsTheyWere) {
  Economy e(Tables());
  // This manager listens for unlocked characters, so buying one also changes quest progress, a
  // second change that must be undone with the first.
  QuestManager quests({Quest{QuestType::UnlockChar, 7, "q", {1}, 5}});
  // Saved up front so that a stored copy equal to the starting record exists to compare with after
  // the failure.
  ASSERT_TRUE(e.gm->SavePlayerData());
  const SaveData before = e.save();

  e.prefs.failSaves = true;
  EXPECT_EQ(BuyOffer(*e.gm, CharacterOffer()), ChangeResult::kNotSaved);
  EXPECT_EQ(e.save(), before) << "coins, the character and the quest progress are put back";
  EXPECT_EQ(e.Stored(), before);
  EXPECT_EQ(e.prefs.savesDropped, 1) << "the quest's own save waited for the purchase's";

  e.prefs.failSaves = false;
  EXPECT_EQ(BuyOffer(*e.gm, CharacterOffer()), ChangeResult::kDone);
  EXPECT_EQ(e.save().totalCoins, 400);
  EXPECT_TRUE(e.save().CharacterIsUnlocked(1));
  ASSERT_NE(QuestManager::Progress(e.save(), 7), nullptr);
  EXPECT_EQ(QuestManager::Progress(e.save(), 7)->progress, 1);
  EXPECT_EQ(e.Stored(), e.save());
}

TEST(RecordChange, AStepInsideAnotherIsSavedAndPutBackWithIt) {
  Economy e(Tables());
  const SaveData before = e.save();
  e.prefs.failSaves = true;
  {
    RecordChange outer(*e.gm);
    e.save().totalCoins += 5;
    {
      RecordChange inner(*e.gm);
      e.save().totalDiamonds += 3;
      // Success of an inner step does not mean anything is on disk. Saves fail here, yet it
      // returns true, and only the outer Commit reports the failure.
      EXPECT_TRUE(inner.Commit()) << "the outer step saves";
    }
    EXPECT_EQ(e.save().totalDiamonds, before.totalDiamonds + 3);
    EXPECT_TRUE(RecordChange::Open());
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_FALSE(RecordChange::Open());
  // Both changes are gone, the 5 coins of the outer step and the 3 diamonds of the inner one,
  // although the inner step had been committed.
  EXPECT_EQ(e.save(), before);
}

TEST(RecordChange, TooFewCoinsChangesAndSavesNothing) {
  Economy e(Tables());
  // One coin short of the price of 600.
  e.save().totalCoins = 599;
  const std::string stored = e.prefs.GetString(GameManagerGod::kSavedDataKey, "");
  const SaveData before = e.save();
  EXPECT_EQ(BuyOffer(*e.gm, CharacterOffer()), ChangeResult::kTooExpensive);
  EXPECT_EQ(e.save(), before);
  EXPECT_EQ(e.prefs.GetString(GameManagerGod::kSavedDataKey, ""), stored);
}

}  // namespace
}  // namespace golf
