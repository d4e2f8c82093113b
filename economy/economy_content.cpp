#include "economy/economy_content.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/content_loader.hpp"

namespace golf {

using json_io::Json;
using json_io::ReadError;
using json_io::ReadField;

namespace {

constexpr std::array<std::string_view, kPromotionItemTypeCount> kPromotionNames = {
    "Coin_With_Diamond", "Diamond_With_Coin", "Diamond_With_ADS",
    "Char_With_Coin",    "Char_With_Diamond", "Club_With_Coin",
    "Club_With_Diamond", "Coin_With_ADS",     "Powerup_With_Coin"};

constexpr std::array<std::string_view, kRouletRewardTypeCount> kRouletNames = {
    "Coin_1", "Coin_2", "Diamond_1", "Diamond_2", "CharBox", "ClubBox"};

constexpr std::array<std::string_view, 6> kQuestNames = {
    "CompleteLevel", "UsePowerUp", "UpdateClub", "UnlockChar", "PlatineLevels", "CollectStars"};

// Kinds are written by name in the content file.
template <class Enum, size_t N>
void ReadKind(const Json& j, std::string_view path, const std::array<std::string_view, N>& names,
              Enum& out) {
  if (!j.is_string()) json_io::Fail(path, "a kind name");
  const std::string text = j.get<std::string>();
  auto it = std::find(names.begin(), names.end(), text);
  if (it == names.end()) {
    std::string known;
    for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    throw ReadError(fmt::format("{}: \"{}\" is not one of {}", path, text, known));
  }
  out = static_cast<Enum>(it - names.begin());
}

template <class Enum, size_t N>
void ReadKindField(const Json& object, std::string_view path, const char* key,
                   const std::array<std::string_view, N>& names, Enum& out) {
  auto it = object.find(key);
  if (it != object.end()) ReadKind(*it, json_io::Child(path, key), names, out);
}

void NotNegative(int32_t value, std::string_view path) {
  if (value < 0) throw ReadError(fmt::format("{} is {}: it may not be negative", path, value));
}

void CheckOffer(const ButtonData& offer, std::string_view path, ItemCounts items) {
  NotNegative(offer.price, json_io::Child(path, "price"));
  NotNegative(offer.reward, json_io::Child(path, "reward"));
  if (offer.descrition.empty()) throw ReadError(fmt::format("{}: 'descrition' is missing", path));
  const auto currency = GetCurrency(offer.promotionItemType);
  if (currency != Currency::RewardedAd && offer.price <= 0)
    throw ReadError(fmt::format("{}: a paid offer needs a price above 0", path));
  if (!IsItemOffer(offer.promotionItemType)) return;
  const size_t count = IsCharacterOffer(offer.promotionItemType) ? items.characters : items.clubs;
  if (static_cast<size_t>(offer.reward) >= count) {
    throw ReadError(fmt::format("{}: {} {} does not exist", path,
                                IsCharacterOffer(offer.promotionItemType) ? "character" : "club",
                                offer.reward));
  }
}

void CheckOfferButtons(const std::vector<OfferButtonContent>& buttons, std::string_view path,
                       ItemCounts items, std::set<std::string>& keys) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    const OfferButtonContent& button = buttons[i];
    const std::string at = json_io::Child(path, i);
    if (button.changeableButtonKey.empty())
      throw ReadError(fmt::format("{}: 'changeableButtonKey' is missing", at));
    if (!keys.insert(button.changeableButtonKey).second)
      throw ReadError(
          fmt::format("{}: key \"{}\" is used by another button", at, button.changeableButtonKey));
    if (button.dataList.empty()) throw ReadError(fmt::format("{}: 'dataList' is empty", at));
    for (size_t k = 0; k < button.dataList.size(); ++k)
      CheckOffer(button.dataList[k], json_io::Child(json_io::Child(at, "dataList"), k), items);
    if (button.permanentData)
      CheckOffer(*button.permanentData, json_io::Child(at, "permanentData"), items);
  }
}

void CheckContent(const EconomyContent& c, ItemCounts items) {
  NotNegative(c.boxes.clubBoxPrice, "boxes.clubBoxPrice");
  NotNegative(c.boxes.charBoxPrice, "boxes.charBoxPrice");
  NotNegative(c.boxes.clubBoxAllOwnedCoins, "boxes.clubBoxAllOwnedCoins");
  NotNegative(c.boxes.charBoxAllOwnedCoins, "boxes.charBoxAllOwnedCoins");
  for (size_t i = 0; i < c.coinsItems.size(); ++i) {
    const std::string at = json_io::Child("coinsItems", i);
    if (c.coinsItems[i].coins <= 0 || c.coinsItems[i].diamondPrice <= 0)
      throw ReadError(fmt::format("{}: a pack needs coins and a price above 0", at));
  }
  std::set<std::string> keys;
  CheckOfferButtons(c.dailyOffers, "dailyOffers", items, keys);
  CheckOfferButtons(c.freeOffers, "freeOffers", items, keys);
  if (c.timedReward.hours <= 0) throw ReadError("timedReward.hours must be above 0");
  NotNegative(c.timedReward.coins, "timedReward.coins");
  NotNegative(c.timedReward.diamonds, "timedReward.diamonds");
  if (c.timedReward.buttonKey.empty()) throw ReadError("timedReward.buttonKey is missing");

  const RouletteContent& wheel = c.roulette;
  if (wheel.items.empty()) throw ReadError("roulette.items is empty");
  if (wheel.rotateCount < 1) throw ReadError("roulette.rotateCount must be 1 or more");
  if (!(wheel.vel > 0)) throw ReadError("roulette.vel must be above 0");
  if (wheel.firstSpinSlice < 0 || wheel.firstSpinSlice >= static_cast<int32_t>(wheel.items.size()))
    throw ReadError(fmt::format("roulette.firstSpinSlice {} is not a slice of the wheel",
                                wheel.firstSpinSlice));
  for (size_t i = 0; i < wheel.amounts.size(); ++i)
    NotNegative(wheel.amounts[i], fmt::format("roulette.amounts.{}", kRouletNames[i]));

  std::set<int32_t> ids;
  for (size_t i = 0; i < c.quests.size(); ++i) {
    const Quest& q = c.quests[i];
    const std::string at = json_io::Child("quests", i);
    if (!ids.insert(q.id).second)
      throw ReadError(fmt::format("{}: quest id {} is used twice", at, q.id));
    if (q.title.empty()) throw ReadError(fmt::format("{}: 'title' is missing", at));
    if (q.valuesPerLevel.empty()) throw ReadError(fmt::format("{}: 'valuesPerLevel' is empty", at));
    for (int32_t target : q.valuesPerLevel)
      if (target <= 0) throw ReadError(fmt::format("{}: every target must be above 0", at));
    NotNegative(q.reward, json_io::Child(at, "reward"));
  }
}

}  // namespace

std::optional<Currency> GetCurrency(PromotionItemType itemType) {
  switch (itemType) {
    case PromotionItemType::Coin_With_Diamond: return Currency::Diamond;
    case PromotionItemType::Diamond_With_Coin: return Currency::Coin;
    case PromotionItemType::Diamond_With_ADS: return Currency::RewardedAd;
    case PromotionItemType::Char_With_Coin: return Currency::Coin;
    case PromotionItemType::Char_With_Diamond: return Currency::Diamond;
    case PromotionItemType::Club_With_Coin: return Currency::Coin;
    case PromotionItemType::Club_With_Diamond: return Currency::Diamond;
    case PromotionItemType::Coin_With_ADS: return Currency::RewardedAd;
    case PromotionItemType::Powerup_With_Coin: return Currency::Coin;
  }
  return std::nullopt;
}

bool IsItemOffer(PromotionItemType itemType) {
  const auto n = static_cast<int32_t>(itemType);
  return n >= 3 && n <= 6;
}

bool IsCharacterOffer(PromotionItemType itemType) {
  return itemType == PromotionItemType::Char_With_Coin ||
         itemType == PromotionItemType::Char_With_Diamond;
}

std::string_view PromotionItemTypeName(PromotionItemType itemType) {
  const auto n = static_cast<size_t>(itemType);
  return n < kPromotionNames.size() ? kPromotionNames[n] : std::string_view{};
}

void ReadJson(const Json& j, std::string_view path, ButtonData& out) {
  ReadField(j, path, "descrition", out.descrition);
  ReadKindField(j, path, "promotionItemType", kPromotionNames, out.promotionItemType);
  ReadField(j, path, "sprite", out.sprite);
  ReadField(j, path, "price", out.price);
  ReadField(j, path, "reward", out.reward);
  ReadField(j, path, "coinSprite", out.coinSprite);
}

void ReadJson(const Json& j, std::string_view path, OfferButtonContent& out) {
  ReadField(j, path, "changeableButtonKey", out.changeableButtonKey);
  ReadField(j, path, "dataList", out.dataList);
  auto it = j.find("permanentData");
  if (it != j.end() && !it->is_null()) {
    ButtonData fixed;
    json_io::ReadValue(*it, json_io::Child(path, "permanentData"), fixed);
    out.permanentData = std::move(fixed);
  }
}

void ReadJson(const Json& j, std::string_view path, CoinShopItem& out) {
  ReadField(j, path, "coins", out.coins);
  ReadField(j, path, "diamondPrice", out.diamondPrice);
  ReadField(j, path, "sprite", out.sprite);
}

void ReadJson(const Json& j, std::string_view path, BoxContent& out) {
  ReadField(j, path, "clubBoxPrice", out.clubBoxPrice);
  ReadField(j, path, "charBoxPrice", out.charBoxPrice);
  ReadField(j, path, "clubBoxAllOwnedCoins", out.clubBoxAllOwnedCoins);
  ReadField(j, path, "charBoxAllOwnedCoins", out.charBoxAllOwnedCoins);
}

void ReadJson(const Json& j, std::string_view path, TimedRewardContent& out) {
  ReadField(j, path, "buttonKey", out.buttonKey);
  ReadField(j, path, "hours", out.hours);
  ReadField(j, path, "coins", out.coins);
  ReadField(j, path, "diamonds", out.diamonds);
}

void ReadJson(const Json& j, std::string_view path, RouletteContent& out) {
  auto items = j.find("items");
  if (items != j.end()) {
    const std::string at = json_io::Child(path, "items");
    if (!items->is_array()) json_io::Fail(at, "an array");
    out.items.clear();
    for (size_t i = 0; i < items->size(); ++i) {
      RouletRewardType slice{};
      ReadKind((*items)[i], json_io::Child(at, i), kRouletNames, slice);
      out.items.push_back(slice);
    }
  }
  ReadField(j, path, "rotateCount", out.rotateCount);
  ReadField(j, path, "vel", out.vel);
  ReadField(j, path, "firstSpinSlice", out.firstSpinSlice);
  auto amounts = j.find("amounts");
  if (amounts != j.end()) {
    const std::string at = json_io::Child(path, "amounts");
    if (!amounts->is_object()) json_io::Fail(at, "an object");
    for (size_t i = 0; i < kRouletNames.size(); ++i)
      ReadField(*amounts, at, std::string(kRouletNames[i]).c_str(), out.amounts[i]);
  }
}

void ReadJson(const Json& j, std::string_view path, Quest& out) {
  ReadKindField(j, path, "questType", kQuestNames, out.questType);
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "title", out.title);
  ReadField(j, path, "valuesPerLevel", out.valuesPerLevel);
  ReadField(j, path, "reward", out.reward);
}

ParseResult<EconomyContent> ParseEconomyContent(std::string_view text, ItemCounts items) {
  return json_io::ParseText<EconomyContent>(text, [items](const Json& j) {
    EconomyContent c;
    ReadField(j, "", "boxes", c.boxes);
    ReadField(j, "", "coinsItems", c.coinsItems);
    ReadField(j, "", "dailyOffers", c.dailyOffers);
    ReadField(j, "", "freeOffers", c.freeOffers);
    ReadField(j, "", "timedReward", c.timedReward);
    ReadField(j, "", "roulette", c.roulette);
    ReadField(j, "", "quests", c.quests);
    CheckContent(c, items);
    return c;
  });
}

ParseResult<EconomyContent> LoadEconomyContent(const std::filesystem::path& assetsRoot,
                                               ItemCounts items) {
  const auto file = assetsRoot / "content" / "economy.json";
  const auto text = ReadTextFile(file);
  if (!text) return ParseResult<EconomyContent>::Fail(file.string() + ": cannot be read");
  auto content = ParseEconomyContent(*text, items);
  if (!content) content.error = fmt::format("{}: {}", file.string(), content.error);
  return content;
}

}  // namespace golf
