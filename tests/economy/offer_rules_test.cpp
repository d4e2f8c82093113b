// Shop offers: what each kind costs and gives, dealing new offers, and the daily clock.
#include <gtest/gtest.h>

#include "economy/offer_clock.hpp"
#include "economy/promotion.hpp"
#include "tests/economy/economy_fixture.hpp"

namespace golf {
namespace {

using namespace std::chrono;
using testing::CyclingPick;
using testing::Economy;
using testing::MakeCharacter;
using testing::MakeClub;

// Covers shop offers and the clock that renews them. Purchases run against a full game object, so
// each one can be checked in the balance, in the unlocked items and in the saved copy. Dealing
// needs only a button's list of offers, a record and a pick. The clock functions take every time
// as an argument, so the tests give fixed dates and never read the real time. Item 0 of each kind
// is owned from the start and item 1 is the one for sale.
GameContent Tables() {
  GameContent c;
  c.clubs = {MakeClub(0, 0), MakeClub(1, 1)};
  c.charactersData = {MakeCharacter(0, 0, CharType::Tavio), MakeCharacter(1, 0, CharType::Marela)};
  c.initialPlayerData.SetClubUnlocked(0);
  c.initialPlayerData.SetCharacterUnlocked(0);
  return c;
}

// Reward means different things by type: an amount for coins, diamonds and power-ups, but the id
// of the item for character and club offers.
ButtonData Offer(PromotionItemType type, int32_t price, int32_t reward) {
  ButtonData b;
  b.descrition = "offer";
  b.promotionItemType = type;
  b.price = price;
  b.reward = reward;
  return b;
}

TEST(Offers, EachKindTakesItsCurrencyAndGivesItsReward) {
  using T = PromotionItemType;
  struct Case {
    T type;
    std::optional<Currency> currency;
    int32_t coins, diamonds;  // change when bought from 1000 coins and 100 diamonds
    bool character, club;
  };
  const Case cases[] = {
      {T::Coin_With_Diamond, Currency::Diamond, +50, -10, false, false},
      {T::Diamond_With_Coin, Currency::Coin, -10, +1, false, false},
      {T::Char_With_Coin, Currency::Coin, -10, 0, true, false},
      {T::Char_With_Diamond, Currency::Diamond, 0, -10, true, false},
      {T::Club_With_Coin, Currency::Coin, -10, 0, false, true},
      {T::Club_With_Diamond, Currency::Diamond, 0, -10, false, true},
      {T::Powerup_With_Coin, Currency::Coin, -10, 0, false, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh game, since a character or club unlocked by one case would
    // make the next offer for it impossible.
    Economy e(Tables());
    e.save().totalCoins = 1000;
    e.save().totalDiamonds = 100;
    // Item offers name id 1, the one not yet owned. Coin_With_Diamond gives 50, so that case ends
    // at 1050 coins and 90 diamonds; the other kinds give 1.
    const int32_t reward = IsItemOffer(c.type) ? 1 : (c.type == T::Coin_With_Diamond ? 50 : 1);
    // Read before buying, because the starting number of power-ups is not set by this test.
    const int32_t powerups = e.save().totalPowerupTrajectory;
    EXPECT_EQ(GetCurrency(c.type), c.currency);
    ASSERT_EQ(BuyOffer(*e.gm, Offer(c.type, 10, reward)), ChangeResult::kDone)
        << PromotionItemTypeName(c.type);
    EXPECT_EQ(e.save().totalCoins, 1000 + c.coins) << PromotionItemTypeName(c.type);
    EXPECT_EQ(e.save().totalDiamonds, 100 + c.diamonds) << PromotionItemTypeName(c.type);
    EXPECT_EQ(e.save().CharacterIsUnlocked(1), c.character);
    EXPECT_EQ(e.save().ClubIsUnlocked(1), c.club);
    if (c.type == T::Powerup_With_Coin) {
      EXPECT_EQ(e.save().totalPowerupTrajectory, powerups + 1);
    }
    EXPECT_EQ(e.Stored(), e.save());
    // The same item twice is not sold.
    if (IsItemOffer(c.type)) {
      // The balance still covers a second price of 10, so the refusal comes from the item being
      // owned and not from the money.
      EXPECT_EQ(BuyOffer(*e.gm, Offer(c.type, 10, 1)), ChangeResult::kNotPossible);
    }
  }
  EXPECT_EQ(GetCurrency(static_cast<T>(9)), std::nullopt);
}

TEST(Offers, AnAdOfferIsNotForSaleAndPaysOnlyWhenTheAdDid) {
  Economy e(Tables());
  const int32_t coins = e.save().totalCoins;
  const ButtonData ad = Offer(PromotionItemType::Coin_With_ADS, 0, 150);
  // A price of 0 does not make an ad offer free to buy; its 150 coins come through GrantAdOffer.
  EXPECT_EQ(BuyOffer(*e.gm, ad), ChangeResult::kNotPossible);
  EXPECT_EQ(e.save().totalCoins, coins);
  EXPECT_STREQ(AdPlacement(ad.promotionItemType), "FreeCoins");
  EXPECT_EQ(GrantAdOffer(*e.gm, ad), ChangeResult::kDone);
  EXPECT_EQ(e.save().totalCoins, coins + 150);
  // The reverse is refused too: granting a diamond-priced offer as an ad would hand out its coins
  // without payment.
  EXPECT_EQ(GrantAdOffer(*e.gm, Offer(PromotionItemType::Coin_With_Diamond, 1, 5)),
            ChangeResult::kNotPossible);
}

TEST(Offers, DealingSkipsItemsOwnedAndFindsNothingWhenThePoolIsAllOwned) {
  OfferButtonContent button;
  button.dataList = {Offer(PromotionItemType::Char_With_Coin, 5, 0),
                     Offer(PromotionItemType::Club_With_Coin, 5, 1),
                     Offer(PromotionItemType::Char_With_Diamond, 5, 1)};
  SaveData save;
  save.SetCharacterUnlocked(0);
  Pick pick = CyclingPick{};
  std::vector<size_t> dealt;
  // DealOffer returns a position in dataList, not an item id. Position 0 offers character 0, which
  // is owned, so the draws alternate between positions 1 and 2.
  for (int i = 0; i < 4; ++i) dealt.push_back(*DealOffer(button, save, pick));
  EXPECT_EQ(dealt, (std::vector<size_t>{1, 2, 1, 2}));
  // Character 1 and club 1 were the items behind positions 1 and 2, so no offer can be dealt any
  // more.
  save.SetCharacterUnlocked(1);
  save.SetClubUnlocked(1);
  EXPECT_FALSE(DealOffer(button, save, pick));
}

// Builds a time from calendar parts: the date's midnight plus the time of day, converted to the
// tick unit that DateTime counts in.
DateTime At(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return time_point_cast<Ticks>(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) +
                                seconds(ss));
}

TEST(OfferClock, NewOffersComeAtTheNextServerMidnight) {
  EXPECT_EQ(NextMidnight(At(2024, 3, 9, 23, 59, 50)), At(2024, 3, 10, 0, 0, 0));
  // Exactly at midnight the answer is the following midnight, a full day later, so the wait for
  // new offers is never zero.
  EXPECT_EQ(NextMidnight(At(2024, 3, 10, 0, 0, 0)), At(2024, 3, 11, 0, 0, 0));
  EXPECT_EQ(NextMidnight(At(2024, 12, 31, 12, 0, 0)), At(2025, 1, 1, 0, 0, 0));
  EXPECT_EQ(NextMidnight(At(2024, 2, 28, 8, 0, 0)), At(2024, 2, 29, 0, 0, 0));
}

TEST(OfferClock, TimeLeftIsShownInItsLargestWholeUnit) {
  struct Case {
    Ticks span;
    int64_t amount;
    std::string_view unit;
    bool soon;
  };
  // Amounts are cut down, not rounded: 23 h 59 min shows 23 hours. A unit takes over as soon as
  // one whole of it is left, so 60 seconds is already 1 minute. A span below zero shows 0 seconds,
  // and among these cases only those shown in seconds set refreshSoon.
  const Case cases[] = {
      {hours(23) + minutes(59), 23, "hours", false},
      {hours(1), 1, "hours", false},
      {minutes(59) + seconds(59), 59, "minutes", false},
      {seconds(60), 1, "minutes", false},
      {seconds(10), 10, "seconds", true},
      {Ticks(-5), 0, "seconds", true},
  };
  for (const Case& c : cases) {
    const TimeLeft left = TimeLeftIn(c.span);
    EXPECT_EQ(left.amount, c.amount) << c.span.count();
    EXPECT_EQ(left.unitTerm, c.unit) << c.span.count();
    EXPECT_EQ(left.refreshSoon, c.soon) << c.span.count();
  }
}

TEST(OfferClock, TheGiftComesBackAfterItsHours) {
  const DateTime last = At(2024, 5, 1, 10, 0, 0);
  // The gift taken at 10:00 with an eight-hour wait is due at 18:00. One second earlier it is not
  // ready, and at 18:00 itself it is.
  EXPECT_FALSE(TimedRewardReady(last, 8, At(2024, 5, 1, 17, 59, 59)));
  EXPECT_TRUE(TimedRewardReady(last, 8, At(2024, 5, 1, 18, 0, 0)));
  EXPECT_EQ(TimedRewardWait(last, 8, At(2024, 5, 1, 17, 0, 0)), hours(1));
}

}  // namespace
}  // namespace golf
