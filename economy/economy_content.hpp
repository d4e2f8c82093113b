#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fields.hpp"
#include "core/quest_type.hpp"

namespace golf {

// What an offer costs and gives.
enum class PromotionItemType : int32_t {
  Coin_With_Diamond = 0,  // price diamonds -> reward coins
  Diamond_With_Coin = 1,  // price coins -> reward diamonds
  Diamond_With_ADS = 2,   // a rewarded ad (FreeDiamonds) -> reward diamonds
  Char_With_Coin = 3,     // price coins -> character `reward`
  Char_With_Diamond = 4,  // price diamonds -> character `reward`
  Club_With_Coin = 5,     // price coins -> club `reward`
  Club_With_Diamond = 6,  // price diamonds -> club `reward`
  Coin_With_ADS = 7,      // a rewarded ad (FreeCoins) -> reward coins
  Powerup_With_Coin = 8,  // price coins -> `reward` of each power-up
};
inline constexpr int32_t kPromotionItemTypeCount = 9;

enum class Currency : int32_t { Coin = 0, Diamond = 1, RewardedAd = 2 };

// The currency an offer is paid with; none for a value that is not an offer type.
std::optional<Currency> GetCurrency(PromotionItemType itemType);
// Character and club offers.
bool IsItemOffer(PromotionItemType itemType);
bool IsCharacterOffer(PromotionItemType itemType);
std::string_view PromotionItemTypeName(PromotionItemType itemType);

// One offer of an offer button.
struct ButtonData {
  std::string descrition;  // localisation term of the offer's text
  PromotionItemType promotionItemType = PromotionItemType::Coin_With_Diamond;
  std::string sprite;      // picture of the offer
  int32_t price = 0;       // 0 or less hides the price
  int32_t reward = 0;      // amount given, or the id of the character or club
  std::string coinSprite;  // picture of the currency paid; empty hides it

  // Pictures do not count.
  bool operator==(const ButtonData& o) const {
    return descrition == o.descrition && promotionItemType == o.promotionItemType &&
           price == o.price && reward == o.reward;
  }
};

// One offer button: the preference key of its state, its pool and its fixed offer.
struct OfferButtonContent {
  std::string changeableButtonKey;
  std::vector<ButtonData> dataList;
  std::optional<ButtonData> permanentData;  // shown once the drawn offer is bought
};

// One coin pack of the shop.
struct CoinShopItem {
  int32_t coins = 0;
  int32_t diamondPrice = 0;
  std::string sprite;
};

struct BoxContent {
  int32_t clubBoxPrice = 100;  // diamonds
  int32_t charBoxPrice = 300;  // diamonds
  // A box opened when every club (character) is owned pays these coins instead.
  int32_t clubBoxAllOwnedCoins = 0;
  int32_t charBoxAllOwnedCoins = 0;
};

// The gift button of the shop: coins and diamonds every `hours`.
struct TimedRewardContent {
  std::string buttonKey;
  int32_t hours = 24;
  int32_t coins = 0;
  int32_t diamonds = 0;
};

// Slices of the prize wheel.
enum class RouletRewardType : int32_t {
  Coin_1 = 0,
  Coin_2 = 1,
  Diamond_1 = 2,
  Diamond_2 = 3,
  CharBox = 4,
  ClubBox = 5,
};
inline constexpr int32_t kRouletRewardTypeCount = 6;

struct RouletteContent {
  std::vector<RouletRewardType> items;  // the slices in wheel order, slice 0 first
  int32_t rotateCount = 5;              // whole turns before the wheel stops
  float vel = 10;                       // top turning speed, degrees per second
  int32_t firstSpinSlice = 3;           // where a player's first spin always stops
  // Coins of Coin_1 and Coin_2, diamonds of Diamond_1 and Diamond_2 (box slices: unused).
  std::array<int32_t, kRouletRewardTypeCount> amounts{400, 400, 50, 100, 1, 1};
};

// One long-running goal with a ladder of targets.
struct Quest {
  QuestType questType = QuestType::CompleteLevel;
  int32_t id = 0;
  std::string title;  // localisation term; "XX" in its text stands for the current target
  std::vector<int32_t> valuesPerLevel;  // the target of each level, level 0 first
  int32_t reward = 0;                   // diamonds for each level collected
};

// Prices and tables of the shop, the boxes, the wheel and the quests
// (assets/content/economy.json).
struct EconomyContent {
  BoxContent boxes;
  std::vector<CoinShopItem> coinsItems;
  std::vector<OfferButtonContent> dailyOffers;  // dealt anew every day
  std::vector<OfferButtonContent> freeOffers;   // paid with a rewarded ad
  TimedRewardContent timedReward;
  RouletteContent roulette;
  std::vector<Quest> quests;
};

// The sizes of the club and character tables that offers name items of.
struct ItemCounts {
  size_t clubs = 0;
  size_t characters = 0;
};

// Reads the economy tables and checks them against the item tables: unknown kinds, negative
// prices, empty pools and ladders, items that do not exist and duplicate keys or ids fail the
// load with the key path and the reason.
ParseResult<EconomyContent> ParseEconomyContent(std::string_view text, ItemCounts items);
ParseResult<EconomyContent> LoadEconomyContent(const std::filesystem::path& assetsRoot,
                                               ItemCounts items);

void ReadJson(const json_io::Json& j, std::string_view path, ButtonData& out);
void ReadJson(const json_io::Json& j, std::string_view path, OfferButtonContent& out);
void ReadJson(const json_io::Json& j, std::string_view path, CoinShopItem& out);
void ReadJson(const json_io::Json& j, std::string_view path, BoxContent& out);
void ReadJson(const json_io::Json& j, std::string_view path, TimedRewardContent& out);
void ReadJson(const json_io::Json& j, std::string_view path, RouletteContent& out);
void ReadJson(const json_io::Json& j, std::string_view path, Quest& out);

}  // namespace golf
