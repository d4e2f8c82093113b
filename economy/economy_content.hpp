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

// Kinds are written by name in the content file.
void ReadValue(json_io::Reader& in, const json_io::Path& path, PromotionItemType& out);
void ReadValue(json_io::Reader& in, const json_io::Path& path, QuestType& out);

// One offer of an offer button.
struct ButtonData {
  std::string descrition;  // localisation term of the offer's text
  PromotionItemType promotionItemType = PromotionItemType::Coin_With_Diamond;
  std::string sprite;      // picture of the offer
  int32_t price = 0;       // 0 or less hides the price
  int32_t reward = 0;      // amount given, or the id of the character or club
  std::string coinSprite;  // picture of the currency paid; empty hides it

  static constexpr auto Fields() {
    using R = ButtonData;
    using json_io::Field;
    return std::tuple{
        Field{"descrition", &R::descrition}, Field{"promotionItemType", &R::promotionItemType},
        Field{"sprite", &R::sprite},         Field{"price", &R::price},
        Field{"reward", &R::reward},         Field{"coinSprite", &R::coinSprite}};
  }
  // Pictures do not count.
  bool operator==(const ButtonData& o) const {
    return descrition == o.descrition && promotionItemType == o.promotionItemType &&
           price == o.price && reward == o.reward;
  }
};

void ReadValue(json_io::Reader& in, const json_io::Path& path, std::optional<ButtonData>& out);

// One offer button: the preference key of its state, its pool and its fixed offer.
struct OfferButtonContent {
  std::string changeableButtonKey;
  std::vector<ButtonData> dataList;
  std::optional<ButtonData> permanentData;  // shown once the drawn offer is bought; left out: none

  static constexpr auto Fields() {
    using R = OfferButtonContent;
    using json_io::Field;
    return std::tuple{Field{"changeableButtonKey", &R::changeableButtonKey},
                      Field{"dataList", &R::dataList}, Field{"permanentData", &R::permanentData}};
  }
};

// One coin pack of the shop.
struct CoinShopItem {
  int32_t coins = 0;
  int32_t diamondPrice = 0;
  std::string sprite;

  static constexpr auto Fields() {
    using R = CoinShopItem;
    using json_io::Field;
    return std::tuple{Field{"coins", &R::coins}, Field{"diamondPrice", &R::diamondPrice},
                      Field{"sprite", &R::sprite}};
  }
};

struct BoxContent {
  int32_t clubBoxPrice = 100;  // diamonds
  int32_t charBoxPrice = 300;  // diamonds
  // A box opened when every club (character) is owned pays these coins instead.
  int32_t clubBoxAllOwnedCoins = 0;
  int32_t charBoxAllOwnedCoins = 0;

  static constexpr auto Fields() {
    using R = BoxContent;
    using json_io::Field;
    return std::tuple{Field{"clubBoxPrice", &R::clubBoxPrice},
                      Field{"charBoxPrice", &R::charBoxPrice},
                      Field{"clubBoxAllOwnedCoins", &R::clubBoxAllOwnedCoins},
                      Field{"charBoxAllOwnedCoins", &R::charBoxAllOwnedCoins}};
  }
};

// The gift button of the shop: coins and diamonds every `hours`.
struct TimedRewardContent {
  std::string buttonKey;
  int32_t hours = 24;
  int32_t coins = 0;
  int32_t diamonds = 0;

  static constexpr auto Fields() {
    using R = TimedRewardContent;
    using json_io::Field;
    return std::tuple{Field{"buttonKey", &R::buttonKey}, Field{"hours", &R::hours},
                      Field{"coins", &R::coins}, Field{"diamonds", &R::diamonds}};
  }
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

// Coins of the coin slices and diamonds of the diamond slices.
struct RoulettePrizeAmounts {
  int32_t Coin_1 = 400;
  int32_t Coin_2 = 400;
  int32_t Diamond_1 = 50;
  int32_t Diamond_2 = 100;

  static constexpr auto Fields() {
    using R = RoulettePrizeAmounts;
    using json_io::Field;
    return std::tuple{Field{"Coin_1", &R::Coin_1}, Field{"Coin_2", &R::Coin_2},
                      Field{"Diamond_1", &R::Diamond_1}, Field{"Diamond_2", &R::Diamond_2}};
  }
};

void ReadValue(json_io::Reader& in, const json_io::Path& path, RouletRewardType& out);

struct RouletteContent {
  std::vector<RouletRewardType> items;  // the slices in wheel order, slice 0 first
  int32_t rotateCount = 5;              // whole turns before the wheel stops
  float vel = 10;                       // top turning speed, degrees per second
  int32_t firstSpinSlice = 3;           // where a player's first spin always stops
  RoulettePrizeAmounts amounts;

  // The coins or diamonds a slice pays; 1 box for a box slice.
  int32_t AmountOf(RouletRewardType type) const;

  static constexpr auto Fields() {
    using R = RouletteContent;
    using json_io::Field;
    return std::tuple{Field{"items", &R::items}, Field{"rotateCount", &R::rotateCount},
                      Field{"vel", &R::vel}, Field{"firstSpinSlice", &R::firstSpinSlice},
                      Field{"amounts", &R::amounts}};
  }
};

// One long-running goal with a ladder of targets.
struct Quest {
  QuestType questType = QuestType::CompleteLevel;
  int32_t id = 0;
  std::string title;  // localisation term; "XX" in its text stands for the current target
  std::vector<int32_t> valuesPerLevel;  // the target of each level, level 0 first
  int32_t reward = 0;                   // diamonds for each level collected

  static constexpr auto Fields() {
    using R = Quest;
    using json_io::Field;
    return std::tuple{Field{"questType", &R::questType}, Field{"id", &R::id},
                      Field{"title", &R::title}, Field{"valuesPerLevel", &R::valuesPerLevel},
                      Field{"reward", &R::reward}};
  }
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

  static constexpr auto Fields() {
    using R = EconomyContent;
    using json_io::Field;
    return std::tuple{Field{"boxes", &R::boxes},
                      Field{"coinsItems", &R::coinsItems},
                      Field{"dailyOffers", &R::dailyOffers},
                      Field{"freeOffers", &R::freeOffers},
                      Field{"timedReward", &R::timedReward},
                      Field{"roulette", &R::roulette},
                      Field{"quests", &R::quests}};
  }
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

}  // namespace golf
