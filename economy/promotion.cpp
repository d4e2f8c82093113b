/*
 * Sells the shop's offers and hands out their rewards. OfferPrice's currency decides the route:
 * BuyOffer takes coin and diamond offers through Pay, GrantAdOffer takes ad offers through a
 * RecordChange, and both end in Grant. Coin packs add their coins directly, and DealOffer only
 * chooses an index without touching the record.
 */
#include "economy/promotion.hpp"

#include "core/game_manager_god.hpp"

namespace golf {

const char* AdPlacement(PromotionItemType itemType) {
  if (itemType == PromotionItemType::Diamond_With_ADS) return kFreeDiamondsPlacement;
  if (itemType == PromotionItemType::Coin_With_ADS) return kFreeCoinsPlacement;
  return "";
}

bool OfferItemOwned(const ButtonData& offer, const SaveData& save) {
  // `reward` is an id only for item offers and an amount for the rest. Without this test a reward
  // of 5 coins could be taken for club 5.
  if (!IsItemOffer(offer.promotionItemType)) return false;
  return IsCharacterOffer(offer.promotionItemType) ? save.CharacterIsUnlocked(offer.reward)
                                                   : save.ClubIsUnlocked(offer.reward);
}

Price OfferPrice(const ButtonData& offer) {
  const auto currency = GetCurrency(offer.promotionItemType);
  // An offer without a currency is reported like an ad offer, so BuyOffer refuses it.
  if (!currency || *currency == Currency::RewardedAd) return {Currency::RewardedAd, 0};
  return {*currency, offer.price};
}

namespace {

// Gives the reward of an offer; false when there is nothing to give.
bool Grant(GameManagerGod& gm, const ButtonData& offer) {
  SaveData& save = gm.playerData;
  switch (offer.promotionItemType) {
    case PromotionItemType::Coin_With_Diamond:
    case PromotionItemType::Coin_With_ADS:
      AddCurrency(save, Currency::Coin, offer.reward);
      return true;
    case PromotionItemType::Diamond_With_Coin:
    case PromotionItemType::Diamond_With_ADS:
      AddCurrency(save, Currency::Diamond, offer.reward);
      return true;
    case PromotionItemType::Char_With_Coin:
    case PromotionItemType::Char_With_Diamond:
      // An id missing from the table is refused before it can be marked as unlocked in the record.
      if (FindCharacter(gm.charactersData, offer.reward) == nullptr) return false;
      save.SetCharacterUnlocked(offer.reward);
      return true;
    case PromotionItemType::Club_With_Coin:
    case PromotionItemType::Club_With_Diamond:
      if (FindClub(gm.clubs, offer.reward) == nullptr) return false;
      save.SetClubUnlocked(offer.reward);
      return true;
    case PromotionItemType::Powerup_With_Coin:
      if (offer.reward <= 0) return false;
      // The reward counts for both power-ups: 3 adds three of each.
      save.totalPowerupTrajectory += offer.reward;
      save.totalPowerupRewinder += offer.reward;
      return true;
  }
  return false;
}

}  // namespace

ChangeResult BuyOffer(GameManagerGod& gm, const ButtonData& offer) {
  const Price price = OfferPrice(offer);
  // A price of zero or less is refused, so an offer can't be had for nothing by this route.
  if (price.currency == Currency::RewardedAd || offer.price <= 0) return ChangeResult::kNotPossible;
  if (OfferItemOwned(offer, gm.playerData)) return ChangeResult::kNotPossible;
  return Pay(gm, price, [&gm, &offer] { return Grant(gm, offer); });
}

ChangeResult BuyCoinPack(GameManagerGod& gm, const CoinShopItem& pack) {
  if (pack.coins <= 0 || pack.diamondPrice <= 0) return ChangeResult::kNotPossible;
  return Pay(gm, {Currency::Diamond, pack.diamondPrice}, [&gm, &pack] {
    AddCurrency(gm.playerData, Currency::Coin, pack.coins);
    return true;
  });
}

ChangeResult GrantAdOffer(GameManagerGod& gm, const ButtonData& offer) {
  if (OfferPrice(offer).currency != Currency::RewardedAd) return ChangeResult::kNotPossible;
  RecordChange change(gm);
  // Grant returns false only before its first write, so nothing has been given when this leaves
  // without a commit.
  if (!Grant(gm, offer)) return ChangeResult::kNotPossible;
  return change.Commit() ? ChangeResult::kDone : ChangeResult::kNotSaved;
}

std::optional<size_t> DealOffer(const OfferButtonContent& button, const SaveData& save,
                                const Pick& pick) {
  // Positions in dataList are kept, not offers. With four entries and the second owned, `fits` is
  // {0, 2, 3}, and a pick of 1 returns 2.
  std::vector<size_t> fits;
  for (size_t i = 0; i < button.dataList.size(); ++i)
    if (!OfferItemOwned(button.dataList[i], save)) fits.push_back(i);
  if (fits.empty()) return std::nullopt;
  return fits[static_cast<size_t>(pick(static_cast<int32_t>(fits.size())))];
}

}  // namespace golf
