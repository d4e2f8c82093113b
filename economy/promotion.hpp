#pragma once

#include <cstdint>
#include <optional>

#include "core/save_data.hpp"
#include "economy/economy_content.hpp"
#include "economy/item_rules.hpp"
#include "economy/record_change.hpp"

namespace golf {

class GameManagerGod;

// The rewarded-ad placements of the free offers.
inline constexpr const char* kFreeDiamondsPlacement = "FreeDiamonds";
inline constexpr const char* kFreeCoinsPlacement = "FreeCoins";
// The placement an ad offer plays; empty for offers paid in coins or diamonds.
const char* AdPlacement(PromotionItemType itemType);

// An offer of a character or club the player owns by now.
bool OfferItemOwned(const ButtonData& offer, const SaveData& save);
// What an offer costs; an ad offer costs no coins or diamonds.
Price OfferPrice(const ButtonData& offer);

// Buys an offer paid in coins or diamonds: the balance is checked, the price taken and the
// reward given in one save. Ad offers and offers of items owned already are refused.
ChangeResult BuyOffer(GameManagerGod& gm, const ButtonData& offer);
// Exchanges a coin pack's diamonds for its coins in one save.
ChangeResult BuyCoinPack(GameManagerGod& gm, const CoinShopItem& pack);
// Gives what a watched ad pays for an ad offer, in one save.
ChangeResult GrantAdOffer(GameManagerGod& gm, const ButtonData& offer);

// Stored state of an offer button, the integer under its key: n >= 1 deals dataList[n - 1]
// and it is available; kBought shows the fixed offer, available; kFixedBought shows the fixed
// offer, spent. An absent key keeps the button as laid out.
inline constexpr int32_t kOfferBought = 0;
inline constexpr int32_t kOfferFixedBought = -1;

// The index of a new offer: uniform over the pool less the item offers the player owns (the
// same odds as drawing again until one fits). None when every entry is such an offer.
std::optional<size_t> DealOffer(const OfferButtonContent& button, const SaveData& save,
                                const Pick& pick);

}  // namespace golf
