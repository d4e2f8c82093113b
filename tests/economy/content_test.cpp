// The economy's content file: the shipped tables load and hold together, and a broken file
// is refused with the place and the reason.
#include <gtest/gtest.h>

#include <set>

#include "economy/promotion.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using testing::ShippedGameContent;

// Checks the shop's content file from two sides. One test loads the tables as they stand, passing
// the club and character counts of the game content, and then deals offers to a player who has it
// all. The other reads the raw JSON, breaks one thing per case and expects the parser to refuse it
// with a telling message. Both depend on the game content loading first, since offers refer to
// clubs and characters by id.
TEST(EconomyContent, ShippedTablesLoadAndEveryOfferCanBeDealt) {
  const GameContent game = ShippedGameContent();
  // ShippedGameContent returns an empty GameContent when loading fails, so an empty club list here
  // means the game tables did not load.
  ASSERT_FALSE(game.clubs.empty());
  auto loaded =
      LoadEconomyContent(GOLF_TEST_ASSETS_DIR, {game.clubs.size(), game.charactersData.size()});
  ASSERT_TRUE(loaded) << loaded.error;
  const EconomyContent& c = *loaded.value;
  EXPECT_EQ(c.boxes.clubBoxPrice, 100);
  EXPECT_EQ(c.boxes.charBoxPrice, 300);
  EXPECT_FALSE(c.coinsItems.empty());

  // A player who owns everything still gets an offer on every button.
  SaveData everything;
  for (const Club& club : game.clubs) everything.SetClubUnlocked(club.id);
  for (const CharacterData& ch : game.charactersData) everything.SetCharacterUnlocked(ch.id);
  for (const auto* list : {&c.dailyOffers, &c.freeOffers})
    for (const OfferButtonContent& button : *list)
      EXPECT_TRUE(DealOffer(button, everything, [](int32_t) { return 0; }))
          << button.changeableButtonKey;

  // One quest per activity, so every report lands somewhere.
  std::set<QuestType> types;
  // The set folds quests that share a type into one entry, so the size counts distinct activities
  // and not quests. A seventh type needs the 6 below changed.
  for (const Quest& q : c.quests) types.insert(q.questType);
  EXPECT_EQ(types.size(), 6u);
  // The first spin's slice pays something whoever spins it first.
  EXPECT_LT(c.roulette.firstSpinSlice, static_cast<int32_t>(c.roulette.items.size()));
}

TEST(EconomyContent, BrokenFilesNameThePlaceAndTheReason) {
  const GameContent game = ShippedGameContent();
  const ItemCounts items{game.clubs.size(), game.charactersData.size()};
  const auto shipped = ReadTextFile(std::string(GOLF_TEST_ASSETS_DIR) + "/content/economy.json");
  ASSERT_TRUE(shipped);
  // Each case breaks one thing in the shipped file (a JSON merge patch).
  struct Case {
    const char* patch;
    // A part of the expected message, looked up as a substring, so the wording around it may
    // change freely.
    const char* mentions;
  };
  // A merge patch merges objects key by key but replaces arrays whole. The one-slice wheel
  // therefore keeps the shipped firstSpinSlice of 3, which is out of range for it, and the reused
  // offer key clashes with a button the patch left in place.
  const Case cases[] = {
      {R"({"coinsItems": [{"coins": 10, "diamondPrice": -1}]})", "coinsItems[0]"},
      {R"({"dailyOffers": [{"changeableButtonKey": "a", "dataList": [
          {"descrition": "x", "promotionItemType": "Coin_For_Nothing", "price": 1}]}]})",
       "\"Coin_For_Nothing\" is not one of"},
      {R"({"dailyOffers": [{"changeableButtonKey": "a", "dataList": [
          {"descrition": "x", "promotionItemType": "Char_With_Coin", "price": 5,
           "reward": 99}]}]})",
       "dailyOffers[0].dataList[0]: character 99 does not exist"},
      {R"({"dailyOffers": [{"changeableButtonKey": "a", "dataList": [
          {"descrition": "x", "promotionItemType": "Coin_With_Diamond", "price": 0,
           "reward": 9}]}]})",
       "price above 0"},
      {R"({"dailyOffers": [{"changeableButtonKey": "a", "dataList": []}]})",
       "dailyOffers[0]: 'dataList' is empty"},
      {R"({"freeOffers": [
          {"changeableButtonKey": "shop_offer_club", "dataList": [{"descrition": "x",
           "promotionItemType": "Coin_With_ADS", "reward": 1}]}]})",
       "key \"shop_offer_club\" is used by another button"},
      {R"({"roulette": {"items": []}})", "roulette.items is empty"},
      {R"({"roulette": {"items": ["Coin_1"]}})", "firstSpinSlice 3"},
      {R"({"quests": [{"questType": "UsePowerUp", "id": 1, "title": "t",
          "valuesPerLevel": [3, 0]}]})",
       "quests[0]: every target"},
      {R"({"quests": [{"questType": "UsePowerUp", "id": 1, "title": "t", "valuesPerLevel": [1]},
          {"questType": "UpdateClub", "id": 1, "title": "u", "valuesPerLevel": [1]}]})",
       "quest id 1 is used twice"},
      {R"({"boxes": {"clubBoxPrice": "cheap"}})", "boxes.clubBoxPrice"},
      {R"({"timedReward": {"hours": 0}})", "timedReward.hours"},
      {R"({"quests": "none"})", "quests"},
  };
  for (const Case& c : cases) {
    // Parsed afresh for each case, so that one patch cannot leave its damage behind for the next.
    nlohmann::json doc = nlohmann::json::parse(*shipped);
    doc.merge_patch(nlohmann::json::parse(c.patch));
    auto result = ParseEconomyContent(doc.dump(), items);
    ASSERT_FALSE(result) << c.patch;
    EXPECT_NE(result.error.find(c.mentions), std::string::npos)
        << "error \"" << result.error << "\" should mention " << c.mentions;
  }
  // Text that is not JSON at all must also come back as a failed result, not as an exception
  // leaving the parser.
  EXPECT_FALSE(ParseEconomyContent("{ not json", items));
}

}  // namespace
}  // namespace golf
