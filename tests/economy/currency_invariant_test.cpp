// Over a long scripted session of purchases, spins, upgrades, boxes and quest collections,
// with saves that now and then fail, coins and diamonds always equal the start plus what was
// granted minus what was paid, and never fall below zero. The expected balance is kept by the
// test from the content tables alone.
#include <gtest/gtest.h>

#include <random>

#include "economy/item_rules.hpp"
#include "economy/promotion.hpp"
#include "economy/quest_manager.hpp"
#include "economy/roulette_rules.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using testing::Economy;
using testing::SeededPick;

// Plays a random session against the real economy functions while a separate ledger predicts both
// balances. Each step reads the player's state first, works out from the tables whether the action
// should succeed, runs it, and moves the ledger on success. After the step the ledger is compared
// with the record in memory and with the stored one. Saves are made to fail at random, so a
// refused save has to leave both records as they were. Apply adds to diamonds for any currency but
// Coin, so callers must rule out RewardedAd first.
struct Ledger {
  int64_t coins = 0;
  int64_t diamonds = 0;
  void Apply(Currency currency, int64_t amount) {
    (currency == Currency::Coin ? coins : diamonds) += amount;
  }
};

// What the test expects an offer to cost and give, from its kind alone.
struct OfferTerms {
  Currency paidWith;
  Currency given;  // RewardedAd: an item or power-ups, no currency
};
// Written out by hand instead of asking the shop code, so a mistake in that code cannot also slip
// into the expected balance. A new kind of offer needs a case here.
OfferTerms TermsOf(PromotionItemType type) {
  using T = PromotionItemType;
  switch (type) {
    case T::Coin_With_Diamond: return {Currency::Diamond, Currency::Coin};
    case T::Diamond_With_Coin: return {Currency::Coin, Currency::Diamond};
    case T::Char_With_Coin:
    case T::Club_With_Coin:
    case T::Powerup_With_Coin: return {Currency::Coin, Currency::RewardedAd};
    case T::Char_With_Diamond:
    case T::Club_With_Diamond: return {Currency::Diamond, Currency::RewardedAd};
    case T::Diamond_With_ADS: return {Currency::RewardedAd, Currency::Diamond};
    case T::Coin_With_ADS: return {Currency::RewardedAd, Currency::Coin};
  }
  return {Currency::RewardedAd, Currency::RewardedAd};
}

// Anything but Coin reads the diamonds, so call it with Coin or Diamond; the offer step has
// already dealt with ads by then.
int64_t Held(const SaveData& s, Currency c) {
  return c == Currency::Coin ? s.totalCoins : s.totalDiamonds;
}

TEST(CurrencyInvariant, AThousandRandomStepsNeverMakeOrLoseAnything) {
  const GameContent game = testing::ShippedGameContent();
  const EconomyContent shop = testing::ShippedEconomy(game);
  ASSERT_FALSE(shop.coinsItems.empty());
  ASSERT_FALSE(shop.quests.empty());
  Economy e(game);
  QuestManager quests(shop.quests);
  // Stores a first record while saves still work, so the comparison with the device holds even if
  // the very first step fails to save.
  ASSERT_TRUE(e.gm->SavePlayerData());
  std::mt19937 rng(20240611);
  // The picks made inside the economy code and the test's own rolls draw from the same generator.
  // A change in how many picks that code makes therefore shifts every later step of the session.
  Pick pick = SeededPick(rng);
  // Gives 0 to n - 1 and needs n above 0, which is why the tables are checked for being non-empty
  // before the loop.
  auto roll = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  Ledger expected{e.save().totalCoins, e.save().totalDiamonds};
  std::vector<ButtonData> offers;
  for (const auto* list : {&shop.dailyOffers, &shop.freeOffers})
    for (const OfferButtonContent& b : *list)
      offers.insert(offers.end(), b.dataList.begin(), b.dataList.end());

  std::map<ChangeResult, int> outcomes;
  // Compares success or failure alone. The exact reason for a refusal is counted in outcomes, not
  // checked at the step.
  auto check = [&](ChangeResult got, bool shouldSucceed, const char* what, int step) {
    ++outcomes[got];
    EXPECT_EQ(got == ChangeResult::kDone, shouldSucceed) << what << " at step " << step;
  };

  for (int step = 0; step < 1000; ++step) {
    // One save in eight fails, as on a device whose disk is full.
    e.prefs.failSaves = roll(8) == 0;
    const bool saves = !e.prefs.failSaves;
    SaveData& s = e.save();
    switch (roll(10)) {
      case 0:
      case 8:
      // Three of the ten rolls land here, which keeps refilling the purse so that later purchases
      // can succeed. Coins are 50 to 349, and one time in four 5 to 44 diamonds come with them.
      case 9: {  // a level or a battle pays out (outside the shop, saved by play)
        const int32_t coins = 50 + roll(300), diamonds = roll(4) == 0 ? 5 + roll(40) : 0;
        s.totalCoins += coins;
        s.totalDiamonds += diamonds;
        s.trofys += roll(3);
        // This step changes the balance directly, so it must also take the amounts back itself
        // when the save fails. The other steps leave that to the function they call.
        if (e.gm->SavePlayerData()) {
          expected.coins += coins;
          expected.diamonds += diamonds;
        } else {
          s.totalCoins -= coins;
          s.totalDiamonds -= diamonds;
        }
        // Quests need progress before step 7 can collect from them. The roll of 6 covers the six
        // quest types.
        ReportQuest(1 + roll(40), static_cast<QuestType>(roll(6)));
        break;
      }
      case 1: {
        const CoinShopItem& pack =
            shop.coinsItems[static_cast<size_t>(roll(static_cast<int>(shop.coinsItems.size())))];
        // Read before the purchase, because the call itself changes the balance being judged.
        const bool affordable = s.totalDiamonds >= pack.diamondPrice;
        const ChangeResult r = BuyCoinPack(*e.gm, pack);
        check(r, affordable && saves, "coin pack", step);
        if (r == ChangeResult::kDone) {
          expected.diamonds -= pack.diamondPrice;
          expected.coins += pack.coins;
        }
        break;
      }
      case 2: {
        const BoxKind kind = roll(2) == 0 ? BoxKind::Club : BoxKind::Character;
        const int32_t price =
            kind == BoxKind::Club ? shop.boxes.clubBoxPrice : shop.boxes.charBoxPrice;
        // Buying has a condition of its own beyond the price. The box is not opened here, so the
        // price is the only thing that moves; a refund can come later, in step 3.
        const bool winnable = kind == BoxKind::Club ? CanWinClubBox(game.clubs, s)
                                                    : CanWinCharBox(game.charactersData, s);
        const bool affordable = s.totalDiamonds >= price;
        const ChangeResult r = BuyBox(*e.gm, kind, price);
        check(r, winnable && affordable && saves, "box", step);
        if (r == ChangeResult::kDone) expected.diamonds -= price;
        break;
      }
      case 3: {  // open a waiting box
        const BoxKind kind = s.clubBox > 0 ? BoxKind::Club : BoxKind::Character;
        if (s.clubBox + s.charBox == 0) break;
        // Must be worked out before opening. With one golfer missing the box gives that golfer and
        // no coins, but asked afterwards the list would be empty and the test would wrongly expect
        // the refund.
        const bool empty = kind == BoxKind::Club
                               ? !HasPossibleClub(game.clubs, s)
                               : CharactersNotOwned(game.charactersData, s).empty();
        const int32_t refund = kind == BoxKind::Club ? shop.boxes.clubBoxAllOwnedCoins
                                                     : shop.boxes.charBoxAllOwnedCoins;
        BoxContents got;
        const ChangeResult r = OpenBox(*e.gm, kind, std::nullopt, true, refund, pick, got);
        check(r, saves, "open box", step);
        if (r == ChangeResult::kDone) {
          if (empty) expected.coins += refund;
          EXPECT_EQ(got.coins, empty ? refund : 0) << step;
        }
        break;
      }
      case 4: {
        const ButtonData& offer =
            offers[static_cast<size_t>(roll(static_cast<int>(offers.size())))];
        const OfferTerms terms = TermsOf(offer.promotionItemType);
        // An offer paid by watching an ad has no price or ownership to check, so success hangs on
        // the save alone. What it gives is coins or diamonds, which makes Apply valid here.
        if (terms.paidWith == Currency::RewardedAd) {
          const ChangeResult r = GrantAdOffer(*e.gm, offer);
          check(r, saves, "ad offer", step);
          if (r == ChangeResult::kDone) expected.Apply(terms.given, offer.reward);
          break;
        }
        // For a golfer or a club, reward is the item's id; for currency it is an amount.
        // IsItemOffer has to come first, or an amount would be looked up as an id.
        const bool owned =
            IsItemOffer(offer.promotionItemType) &&
            (IsCharacterOffer(offer.promotionItemType) ? s.CharacterIsUnlocked(offer.reward)
                                                       : s.ClubIsUnlocked(offer.reward));
        const bool affordable = Held(s, terms.paidWith) >= offer.price;
        const ChangeResult r = BuyOffer(*e.gm, offer);
        check(r, !owned && affordable && saves, "offer", step);
        if (r == ChangeResult::kDone) {
          expected.Apply(terms.paidWith, -offer.price);
          // An item's id must not reach the ledger. Buying golfer 5 for 200 coins moves the ledger
          // by -200 and nothing else.
          if (terms.given != Currency::RewardedAd) expected.Apply(terms.given, offer.reward);
        }
        break;
      }
      case 5: {
        const Club& club =
            game.clubs[static_cast<size_t>(roll(static_cast<int>(game.clubs.size())))];
        // Level and price are taken before the upgrade, since the price depends on the level that
        // the call raises. Clubs not owned are tried as well and must be refused.
        const int32_t level = s.ClubLevel(club.id);
        const int32_t price = club.UpgradePrice(level);
        const bool possible = s.ClubIsUnlocked(club.id) && level < Club::maxClubLevel;
        const bool affordable = s.totalCoins >= price;
        const ChangeResult r = UpgradeClub(*e.gm, club.id);
        check(r, possible && affordable && saves, "upgrade", step);
        if (r == ChangeResult::kDone) expected.coins -= price;
        break;
      }
      case 6: {
        const bool ticket = e.gm->HasTicket();
        // The slice is settled before the lever is pushed. While no ticket has been used the
        // content's own first slice is passed, later on -1.
        const int32_t slice =
            ChooseSlice(shop.roulette, game.clubs, game.charactersData, s,
                        s.ticketsUsed == 0 ? shop.roulette.firstSpinSlice : -1, pick);
        const LeverPull pull = PushLever(*e.gm, shop.roulette, slice);
        check(pull.result, ticket && saves, "spin", step);
        // A refused pull pays nothing, so the ledger must not read the slice's amount.
        if (pull.result != ChangeResult::kDone) break;
        const RouletRewardType type = shop.roulette.items[static_cast<size_t>(slice)];
        const int32_t amount = shop.roulette.AmountOf(type);
        // Slices that give neither coins nor diamonds leave the ledger alone, and the comparison
        // after the step then proves that the balances did not move.
        if (type == RouletRewardType::Coin_1 || type == RouletRewardType::Coin_2)
          expected.coins += amount;
        if (type == RouletRewardType::Diamond_1 || type == RouletRewardType::Diamond_2)
          expected.diamonds += amount;
        break;
      }
      case 7: {
        const Quest& quest =
            shop.quests[static_cast<size_t>(roll(static_cast<int>(shop.quests.size())))];
        const QuestData* data = QuestManager::Progress(s, quest.id);
        const bool ready = data != nullptr && QuestManager::Completed(quest, *data);
        // Returns 0 for any refusal, so a failed save is counted as kNotPossible here, not as
        // kNotSaved.
        const int32_t paid = quests.ReceiveRewardFromQuest(quest.id);
        check(paid > 0 ? ChangeResult::kDone : ChangeResult::kNotPossible, ready && saves, "quest",
              step);
        EXPECT_EQ(paid, paid > 0 ? quest.reward : 0) << step;
        expected.diamonds += paid;
        break;
      }
    }
    // Stops at the first difference, because once the balance has drifted each later step would
    // fail too and hide the cause.
    ASSERT_EQ(e.save().totalCoins, expected.coins) << "after step " << step;
    ASSERT_EQ(e.save().totalDiamonds, expected.diamonds) << "after step " << step;
    ASSERT_GE(e.save().totalCoins, 0);
    ASSERT_GE(e.save().totalDiamonds, 0);
    // What the device holds never differs from what is shown.
    const SaveData stored = e.Stored();
    // Holds after a failed save as well: with 100 coins and a refused purchase of 30, memory,
    // device and ledger must all still say 100.
    ASSERT_EQ(stored.totalCoins, expected.coins) << "stored, after step " << step;
    ASSERT_EQ(stored.totalDiamonds, expected.diamonds) << "stored, after step " << step;
  }
  // The session went through every outcome, so the checks above were all exercised.
  EXPECT_GT(outcomes[ChangeResult::kDone], 200);
  // Low floors and not exact counts, because the standard library's distributions may turn the
  // same seed into different rolls on another platform.
  EXPECT_GT(outcomes[ChangeResult::kTooExpensive], 20);
  EXPECT_GT(outcomes[ChangeResult::kNotSaved], 20);
  EXPECT_GT(outcomes[ChangeResult::kNotPossible], 20);
}

}  // namespace
}  // namespace golf
