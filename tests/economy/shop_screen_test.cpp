// The shop as a player uses it: coin packs, offers bought, offers dealt at the server's
// midnight, ad offers that pay only for a watched ad.
#include <gtest/gtest.h>

#include "core/server_time.hpp"
#include "economy/box_screens.hpp"
#include "economy/changeable_button.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/offer_clock.hpp"
#include "economy/promotion.hpp"
#include "economy/shop_canvas.hpp"
#include "economy/timed_buttons.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/reward_flight.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

using namespace std::chrono;

// Builds a server time from calendar parts. sys_days turns the date into whole days, and the clock
// parts are added before the cast to Ticks, so the result compares directly with nextTime and with
// the unpacked preference.
DateTime At(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
  return time_point_cast<Ticks>(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) +
                                seconds(ss));
}

// Null covers both a missing object and one without the component, so the tests assert the result
// before they dereference it.
ChangeableButton* Offer(const char* key) {
  engine::GameObject* g = engine::Find(key);
  return g != nullptr ? g->GetComponent<ChangeableButton>() : nullptr;
}

// Index + 1 of the first entry of a pool that satisfies `fits`.
template <class Fits>
int32_t StateOf(const ChangeableButton& button, Fits fits) {
  // Stored states count from one, which leaves 0 free to mean that nothing matched. A match at
  // index 2 gives 3, and the entry is read back as dataList[3 - 1].
  for (size_t i = 0; i < button.dataList.size(); ++i)
    if (fits(button.dataList[i])) return static_cast<int32_t>(i) + 1;
  return 0;
}

TEST(ShopScreen, ACoinPackTakesItsDiamondsAtOnceAndTheCoinsCountUp) {
  // The save is seeded before the menu opens, so the labels start from 100 coins and 40 diamonds.
  EconomyGame g([](SaveData& s) {
    s.totalCoins = 100;
    s.totalDiamonds = 40;
  });
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  // Price and amount come from the game's own tables, so the expectations follow a rebalanced pack
  // without edits here.
  const CoinShopItem pack = g.tables().coinsItems[0];
  ASSERT_TRUE(g.Press("CoinPack0"));
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  EXPECT_EQ(g.gm().totalDiamonds(), 40 - pack.diamondPrice);
  EXPECT_EQ(menu.diamondsLabel->text(), std::to_string(40 - pack.diamondPrice));
  EXPECT_EQ(g.gm().totalCoins(), 100 + pack.coins);
  EXPECT_EQ(g.Stored(), g.gm().playerData) << "paid and given in one save";
  // While the coins fly the counter climbs from the old total.
  ASSERT_NE(CoinsMovimentGroup::Instance, nullptr);
  EXPECT_TRUE(CoinsMovimentGroup::Instance->IsShowing());
  // The balance is already final while the label lags behind it. Code that needs the amount must
  // read totalCoins, not the counter's text.
  EXPECT_LT(std::stoi(menu.coinsLabel->text()), 100 + pack.coins);
  // A flight that cannot start while this one runs does not keep its caller waiting.
  bool goOn = false;
  // The callback has to run inside this call: goOn is checked with no frame stepped in between.
  FlyToCounter(Currency::Diamond, *menu.diamondsLabel->GetComponent<engine::ui::RectTransform>(), 0,
               1, [&goOn] { goOn = true; });
  EXPECT_TRUE(goOn);
  ASSERT_TRUE(g.StepUntil([] { return !CoinsMovimentGroup::Instance->IsShowing(); }, 5));
  EXPECT_EQ(menu.coinsLabel->text(), std::to_string(100 + pack.coins));

  // Not enough diamonds for the dearest pack: nothing changes.
  const SaveData before = g.gm().playerData;
  // Comparing the whole player data, not just the two balances, also catches an item or flag
  // changed by a refused purchase.
  ASSERT_TRUE(g.Press("CoinPack2"));
  EXPECT_EQ(g.gm().playerData, before);
}

TEST(ShopScreen, DailyOffersAreDealtAnewAtTheServersMidnight) {
  DateTime now = At(2024, 3, 9, 23, 59, 50);
  // The clock reads `now` by reference, so assigning to it later moves the server's time. It is
  // declared before the game and is therefore in place at startup and destroyed after the game.
  ScopedServerClock clock([&now] { return now; });
  EconomyGame g(Wealthy);
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  // Waiting runs frames but leaves the fixed server time at 23:59:50, which is why the text below
  // can be exact: ten seconds to midnight.
  g.Wait(0.3);
  auto* group = g.Find<TimedChangeableGroupButton>("Content");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->nextTime, At(2024, 3, 10, 0, 0, 0)) << "a first visit deals for today";
  EXPECT_EQ(group->timeText->text(), "New offers in 10 seconds");

  // Buy the currency offer: it shows its fixed offer until the next deal.
  ChangeableButton* currency = Offer("shop_offer_currency");
  ASSERT_NE(currency, nullptr);
  ASSERT_TRUE(g.Press("shop_offer_currency"));
  // Buying replaces the dealt entry's number with kOfferBought. The button then shows
  // permanentData, which is optional and so is asserted before it is dereferenced.
  EXPECT_EQ(currency->StoredState(), kOfferBought);
  ASSERT_TRUE(currency->permanentData);
  EXPECT_EQ(currency->currentData, *currency->permanentData);
  EXPECT_TRUE(currency->permanentPanel->activeSelf());

  // One second past the deadline, with the shop still open, so the new deal must come from the
  // running group and not from reopening the window.
  now = At(2024, 3, 10, 0, 0, 1);
  g.Wait(1);
  EXPECT_EQ(group->nextTime, At(2024, 3, 11, 0, 0, 0));
  // The next deal's time is kept in the preferences as well as in memory. If the two differed, a
  // restart would work from another deadline.
  EXPECT_EQ(UnpackDateText(engine::PlayerPrefs::GetString(std::string(kPromotionGroupKey))),
            At(2024, 3, 11, 0, 0, 0));
  // A state of 1 or more points into the button's pool, so this loop shows that the bought offer
  // was dealt again along with the others.
  for (ChangeableButton* b : group->buttons) {
    ASSERT_TRUE(b->StoredState()) << b->changeableButtonKey;
    EXPECT_GE(*b->StoredState(), 1) << b->changeableButtonKey << " has a new offer";
  }
  EXPECT_FALSE(currency->permanentPanel->activeSelf());
  EXPECT_TRUE(currency->button->interactable());
  // 23:59:59 remains, and the text gives whole hours rounded down: 23, not 24.
  EXPECT_EQ(group->timeText->text(), "New offers in 23 hours");
}

TEST(ShopScreen, AnAdOfferWaitsForAnAdAndPaysOnlyWhenItWasWatched) {
  EconomyGame g(Wealthy);
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  ChangeableButton* free = Offer("shop_free_coins");
  ASSERT_NE(free, nullptr);
  EXPECT_FALSE(free->button->interactable()) << "no ad service: not free, just unavailable";
  EXPECT_TRUE(free->unavailableText->gameObject().activeSelf());
  EXPECT_EQ(free->unavailableText->term(), "offer_no_video");

  // The fake ad keeps the reward callback instead of running it, so the test can look at the
  // balance between showing the ad and finishing it.
  std::function<void()> paid;
  std::string placement;
  MenuHooks().rewardedAdAvailable = [](std::string_view) { return true; };
  MenuHooks().showRewardedAd = [&](std::string_view where, std::function<void()> onReward) {
    placement = where;
    paid = std::move(onReward);
  };
  // Ad availability is looked at again at intervals of kCheckSeconds. The extra 0.2 seconds
  // carries the wait past the next check.
  g.Wait(ShopCanvas::kCheckSeconds + 0.2);
  ASSERT_TRUE(free->button->interactable());
  ScrollShopToTheEnd();
  g.Step(2);
  const int32_t coins = g.gm().totalCoins();
  ASSERT_TRUE(g.Press("shop_free_coins"));
  EXPECT_EQ(placement, kFreeCoinsPlacement);
  EXPECT_EQ(g.gm().totalCoins(), coins) << "an ad not watched to the end gives nothing";
  // Calling an empty std::function throws, so the hook must have delivered a callback before it is
  // run.
  ASSERT_TRUE(paid);
  paid();
  EXPECT_EQ(g.gm().totalCoins(), coins + free->dataList[0].reward);
  // The reward has to reach the save too, not just the balance in memory.
  EXPECT_EQ(g.Stored().totalCoins, coins + free->dataList[0].reward);
  EXPECT_FALSE(free->button->interactable()) << "watched once until the next deal";
}

TEST(ShopScreen, AnItemOfferShowsTheItemAndIsReplacedOnceTheItemIsOwnedElsewhere) {
  EconomyGame g(Wealthy);
  // The day's deal is stored already: a golfer and a club.
  engine::PlayerPrefs::SetString(std::string(kPromotionGroupKey),
                                 PackDateText(NextMidnight(ServerTime())));
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  ChangeableButton* golfer = Offer("shop_offer_character");
  ChangeableButton* club = Offer("shop_offer_club");
  ASSERT_TRUE(golfer && club);
  // For an item offer, `reward` is the item's id and not an amount: the 2 here is the character
  // checked with CharacterIsUnlocked(2) below.
  const int32_t golferState = StateOf(*golfer, [](const ButtonData& d) {
    return d.promotionItemType == PromotionItemType::Char_With_Diamond && d.reward == 2;
  });
  const int32_t clubState = StateOf(*club, [](const ButtonData& d) {
    return d.promotionItemType == PromotionItemType::Club_With_Coin && d.reward == 1;
  });
  // StateOf gives 0 for no match, so the product is positive just when both entries were found.
  ASSERT_GT(golferState * clubState, 0);
  // These states are written behind the open shop's back. Going to the customize window and
  // returning makes the buttons read them again.
  engine::PlayerPrefs::SetInt(golfer->changeableButtonKey, golferState);
  engine::PlayerPrefs::SetInt(club->changeableButtonKey, clubState);
  ASSERT_TRUE(g.Open("CustomizeWindowButton"));
  ASSERT_TRUE(g.Open("ShopWindowButton"));
  EXPECT_EQ(golfer->descriptionText->term(), "char_gearbolt") << "the offer names its golfer";
  EXPECT_FALSE(golfer->amountText->gameObject().activeSelf()) << "items show no amount";

  const int32_t diamonds = g.gm().totalDiamonds();
  ASSERT_TRUE(g.Press("shop_offer_character"));
  EXPECT_EQ(g.gm().totalDiamonds(), diamonds - golfer->dataList[golferState - 1].price);
  EXPECT_TRUE(g.gm().playerData.CharacterIsUnlocked(2));
  EXPECT_EQ(g.Stored(), g.gm().playerData);
  EXPECT_EQ(golfer->StoredState(), kOfferBought);
  // Unlike the currency offer, this button has no permanentData to fall back on, so it stays
  // disabled after the purchase.
  EXPECT_FALSE(golfer->button->interactable()) << "no fixed offer: spent until the next deal";
  auto* received = g.Find<CharReceivedCanvas>("CharReceivedCanvas");
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->parts.nameText->term(), "char_gearbolt");
  ASSERT_TRUE(g.Press("CharReceivedCanvas/CloseButton"));
  EXPECT_TRUE(g.StepUntil([] { return engine::Find("CharReceivedCanvas") == nullptr; }, 1));

  // The club on offer is won in a box: within five seconds the button offers something else.
  g.gm().playerData.SetClubUnlocked(1);
  // The unlock bypasses the shop, so nothing tells the button about it. It is the periodic check
  // that has to notice the owned club and choose another entry.
  g.Wait(ShopCanvas::kCheckSeconds + 0.2);
  EXPECT_FALSE(club->currentData.promotionItemType == PromotionItemType::Club_With_Coin &&
               club->currentData.reward == 1);
  // The stored state must move as well, or reopening the shop would bring back the owned club.
  EXPECT_NE(club->StoredState(), clubState);
}

}  // namespace
}  // namespace golf::testing
