// Characters, clubs and boxes: the draws, the lists of the customise window, upgrades and
// what a box gives when there is nothing left to win.
#include <gtest/gtest.h>

#include <map>

#include "core/quest_type.hpp"
#include "economy/item_rules.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using testing::CyclingPick;
using testing::Economy;
using testing::MakeCharacter;
using testing::MakeClub;

// Checks the item rules against a small table built in code: which clubs and characters can still
// be drawn, how the owned ones are listed, what an upgrade costs, and how boxes are bought and
// opened. The draw and list tests hand a table and a player record straight to the rules. The
// upgrade and box tests go through a game object with stored preferences, so they also compare the
// saved copy with the live one. Item 0 of both kinds is owned from the start, which leaves items 1
// to 3 to win.
GameContent Tables() {
  GameContent c;
  // Rarities out of order, so that sorting shows.
  c.clubs = {MakeClub(0, 0), MakeClub(1, 2), MakeClub(2, 1), MakeClub(3, 0)};
  c.charactersData = {MakeCharacter(0, 0, CharType::Pellan), MakeCharacter(1, 1, CharType::Tavio),
                      MakeCharacter(2, 0, CharType::Pellan), MakeCharacter(3, 2, CharType::Marela)};
  c.initialPlayerData.SetClubUnlocked(0);
  c.initialPlayerData.SetCharacterUnlocked(0);
  return c;
}

// The list repeats an id 3 - rarity times, so a uniform pick over it becomes a weighted draw. With
// clubs 0 and 2 owned, club 3 (rarity 0) fills three entries and club 1 (rarity 2) fills one, four
// in all.
TEST(ClubDraw, EachClubEntersThreeMinusItsRarityTimes) {
  const GameContent t = Tables();
  SaveData save = t.initialPlayerData;
  save.SetClubUnlocked(2);  // left: club 3 (common) and club 1 (rare)
  const auto list = ClubDrawList(t.clubs, save);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(std::count(list.begin(), list.end(), 3), 3);
  EXPECT_EQ(std::count(list.begin(), list.end(), 1), 1);

  // Over one pick of every entry, the common club comes three times as often.
  Pick pick = CyclingPick{};
  std::map<int32_t, int> drawn;
  // The record is not changed between draws, so each of the four picks sees the same four entries.
  // The dereference holds only while some club is unowned.
  for (size_t i = 0; i < list.size(); ++i) ++drawn[*GetPossibleClubId(t.clubs, save, pick)];
  EXPECT_EQ(drawn[3], 3);
  EXPECT_EQ(drawn[1], 1);

  // Owning every club empties the draw list. The draw then returns no id, and callers must check
  // for that before using the result.
  for (const Club& c : t.clubs) save.SetClubUnlocked(c.id);
  EXPECT_FALSE(HasPossibleClub(t.clubs, save));
  EXPECT_FALSE(GetPossibleClubId(t.clubs, save, pick));
}

TEST(CharacterDraw, TheLastCharacterLackedIsAlwaysTheOneDrawn) {
  const GameContent t = Tables();
  SaveData save = t.initialPlayerData;
  save.SetCharacterUnlocked(1);
  save.SetCharacterUnlocked(3);
  // Only character 2 is left, so the result may not depend on the pick. The lambda keeps its
  // answer within 0 to k - 1 for whatever k it is given; n = 7 with k = 1 gives 6 % 1 = 0.
  for (int32_t n : {1, 2, 7})
    EXPECT_EQ(ChooseCharId(t.charactersData, save, [n](int32_t k) { return (n - 1) % k; }), 2);
  // With the last character owned there is nothing to draw, and the result is empty even though
  // the pick would answer 0.
  save.SetCharacterUnlocked(2);
  EXPECT_FALSE(ChooseCharId(t.charactersData, save, [](int32_t) { return 0; }));
}

TEST(BoxButtons, ABoxCanBeWonOnlyWhileMoreIsLeftThanIsWaiting) {
  GameContent c;
  c.clubs = {MakeClub(0, 0), MakeClub(1, 0)};
  c.charactersData = {MakeCharacter(0, 0, CharType::Tavio), MakeCharacter(1, 2, CharType::Tavio)};
  SaveData save;
  save.SetClubUnlocked(0);  // one common club left: three entries
  save.SetCharacterUnlocked(0);
  struct Case {
    int32_t pendingClub, pendingChar;
    bool club, character;
  };
  // Waiting boxes are set against what is left to draw. The common club gives three entries, so
  // two waiting boxes still allow another and three do not. For the single character left, one
  // waiting box is enough to close it.
  for (Case k : {Case{0, 0, true, true}, Case{2, 0, true, true}, Case{3, 1, false, false}}) {
    save.clubBox = k.pendingClub;
    save.charBox = k.pendingChar;
    EXPECT_EQ(CanWinClubBox(c.clubs, save), k.club) << k.pendingClub;
    EXPECT_EQ(CanWinCharBox(c.charactersData, save), k.character) << k.pendingChar;
  }
}

TEST(CustomizeLists, OwnedItemsOnlyCharactersByTypeClubsByRarityTiesInTableOrder) {
  const GameContent t = Tables();
  SaveData save;
  // Ids are unlocked out of table order, so a list that followed the order of unlocking would
  // fail. Character 1 stays locked and must not appear.
  for (int32_t id : {3, 2, 0}) save.SetCharacterUnlocked(id);
  for (int32_t id : {1, 3, 2, 0}) save.SetClubUnlocked(id);
  std::vector<int32_t> chars, clubs;
  for (const CharacterData* c : OwnedCharacters(t.charactersData, save)) chars.push_back(c->id);
  for (const Club* c : OwnedClubs(t.clubs, save)) clubs.push_back(c->id);
  EXPECT_EQ(chars, (std::vector<int32_t>{3, 0, 2}));  // Marela before the two Pellans
  // Clubs 0 and 3 share rarity 0 and keep their table order, then come club 2 with rarity 1 and
  // club 1 with rarity 2.
  EXPECT_EQ(clubs, (std::vector<int32_t>{0, 3, 2, 1}));
}

TEST(UpgradeClub, PaysTheLevelPriceRaisesTheLevelAndCountsForTheQuest) {
  GameContent t = Tables();
  t.clubs[0] = MakeClub(0, 0, 100, 50);
  Economy e(t);
  // Level 19 is one below the top, so a single upgrade reaches the limit that the refusals further
  // down rely on.
  e.save().SetClubLevel(0, 19);
  e.save().totalCoins = 1100;
  std::vector<int32_t> reported;
  SetQuestSink([&](int32_t value, QuestType type) {
    if (type == QuestType::UpdateClub) reported.push_back(value);
  });
  // The price grows with the current level: 100 + 19 * 50 = 1050, which leaves 50 of the 1100
  // coins.
  EXPECT_EQ(t.clubs[0].UpgradePrice(19), 1050);
  EXPECT_EQ(UpgradeClub(*e.gm, 0), ChangeResult::kDone);
  EXPECT_EQ(e.save().totalCoins, 50);
  EXPECT_EQ(e.save().ClubLevel(0), 20);
  EXPECT_EQ(e.Stored(), e.save()) << "saved at once";
  EXPECT_EQ(reported, (std::vector<int32_t>{20}));

  // At the top level, for a club not owned, or with too few coins: nothing changes.
  e.save().SetClubUnlocked(3);
  // Ten coins do not pay for club 3, which is owned and below the top, so it reports the price.
  // The other two clubs answer kNotPossible with the same ten coins.
  e.save().totalCoins = 10;
  const SaveData before = e.save();
  EXPECT_EQ(UpgradeClub(*e.gm, 0), ChangeResult::kNotPossible);
  EXPECT_EQ(UpgradeClub(*e.gm, 2), ChangeResult::kNotPossible);
  EXPECT_EQ(UpgradeClub(*e.gm, 3), ChangeResult::kTooExpensive);
  EXPECT_EQ(e.save(), before);
  // The sink captures a local vector by reference, so it is cleared before that vector goes out of
  // scope.
  SetQuestSink({});
}

TEST(Boxes, BuyingTakesDiamondsAndQueuesTheBoxUnlessNothingIsLeft) {
  Economy e(Tables());
  e.save().totalDiamonds = 300;
  // A price equal to the whole balance is accepted and leaves exactly 0 diamonds.
  EXPECT_EQ(BuyBox(*e.gm, BoxKind::Character, 300), ChangeResult::kDone);
  EXPECT_EQ(e.save().totalDiamonds, 0);
  EXPECT_EQ(e.save().charBox, 1);
  EXPECT_EQ(e.Stored(), e.save());
  EXPECT_EQ(BuyBox(*e.gm, BoxKind::Club, 100), ChangeResult::kTooExpensive);

  // With 1000 diamonds the price cannot be the reason for the refusal; only the lack of clubs left
  // to win can.
  e.save().totalDiamonds = 1000;
  for (const Club& c : e.gm->clubs) e.save().SetClubUnlocked(c.id);
  EXPECT_EQ(BuyBox(*e.gm, BoxKind::Club, 100), ChangeResult::kNotPossible);
  EXPECT_EQ(e.save().totalDiamonds, 1000);
}

TEST(Boxes, OpeningGivesTheDrawnItemOrCoinsWhenEverythingIsOwned) {
  Economy e(Tables());
  Pick pick = CyclingPick{};
  e.save().clubBox = 2;
  BoxContents got;
  // The fourth argument says whether the box comes from the waiting counter. Here it does, so the
  // counter falls from 2 to 1.
  ASSERT_EQ(OpenBox(*e.gm, BoxKind::Club, 2, true, 500, pick, got), ChangeResult::kDone);
  EXPECT_EQ(got.itemId, 2);
  EXPECT_TRUE(e.save().ClubIsUnlocked(2));
  EXPECT_EQ(e.save().clubBox, 1);
  EXPECT_EQ(e.Stored(), e.save());

  // A draw owned by now is drawn again from what is left.
  ASSERT_EQ(OpenBox(*e.gm, BoxKind::Club, 2, false, 500, pick, got), ChangeResult::kDone);
  ASSERT_TRUE(got.itemId);
  EXPECT_NE(*got.itemId, 2);
  EXPECT_EQ(e.save().clubBox, 1) << "a box of a given item waits in no counter";

  for (const Club& c : e.gm->clubs) e.save().SetClubUnlocked(c.id);
  const int32_t coins = e.save().totalCoins;
  // No item was drawn beforehand and none is left, so the 500 coins passed in are paid instead.
  // The box still counts as opened, and the counter goes from 1 to 0.
  ASSERT_EQ(OpenBox(*e.gm, BoxKind::Club, std::nullopt, true, 500, pick, got), ChangeResult::kDone);
  EXPECT_FALSE(got.itemId);
  EXPECT_EQ(got.coins, 500);
  EXPECT_EQ(e.save().totalCoins, coins + 500);
  EXPECT_EQ(e.save().clubBox, 0);
}

}  // namespace
}  // namespace golf
