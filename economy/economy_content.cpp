/*
 * Turns the text of economy.json into an EconomyContent and refuses content that breaks the shop's
 * rules. The JSON reader fills the structs, with the ReadValue overloads here turning names into
 * enum values; CheckContent then tests ranges, missing fields and duplicates. A broken rule throws
 * a ReadError that names the place in the file, and ParseEconomyContent turns it into a failed
 * result, so callers get either checked content or one message. The remaining functions answer
 * questions about offer kinds and wheel rewards, and the checks use them too.
 */
#include "economy/economy_content.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/content_loader.hpp"

namespace golf {

using json_io::ReadError;

namespace {

// The order must match the PromotionItemType values: ReadKind casts a name's index to the enum,
// and PromotionItemTypeName goes the other way.
constexpr std::array<std::string_view, kPromotionItemTypeCount> kPromotionNames = {
    "Coin_With_Diamond", "Diamond_With_Coin", "Diamond_With_ADS",
    "Char_With_Coin",    "Char_With_Diamond", "Club_With_Coin",
    "Club_With_Diamond", "Coin_With_ADS",     "Powerup_With_Coin"};

// In the order of RouletRewardType. The check of the wheel's amounts also relies on the two boxes
// coming last.
constexpr std::array<std::string_view, kRouletRewardTypeCount> kRouletNames = {
    "Coin_1", "Coin_2", "Diamond_1", "Diamond_2", "CharBox", "ClubBox"};

constexpr std::array<std::string_view, 6> kQuestNames = {
    "CompleteLevel", "UsePowerUp", "UpdateClub", "UnlockChar", "PlatineLevels", "CollectStars"};

// The match is exact, including case. "Char_With_Coin" is at index 3 of its list and so becomes
// the enum value 3; an unknown name fails with a message listing the accepted ones.
template <class Enum, size_t N>
void ReadKind(json_io::Reader& in, const json_io::Path& path,
              const std::array<std::string_view, N>& names, Enum& out) {
  std::string text;
  json_io::ReadValue(in, path, text);
  auto it = std::find(names.begin(), names.end(), text);
  if (it == names.end()) {
    std::string known;
    for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    throw ReadError(fmt::format("'{}': \"{}\" is not one of {}", path.ToString(), text, known));
  }
  out = static_cast<Enum>(it - names.begin());
}

// Builds the paths used in messages: At("dailyOffers", 0) gives "dailyOffers[0]", and Key of that
// with "price" gives "dailyOffers[0].price".
std::string Key(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}
std::string At(std::string_view path, size_t index) { return fmt::format("{}[{}]", path, index); }

// Zero passes; fields that need more than that are tested separately.
void NotNegative(int32_t value, std::string_view path) {
  if (value < 0) throw ReadError(fmt::format("{} is {}: it may not be negative", path, value));
}

void CheckOffer(const ButtonData& offer, std::string_view path, ItemCounts items) {
  NotNegative(offer.price, Key(path, "price"));
  NotNegative(offer.reward, Key(path, "reward"));
  if (offer.descrition.empty()) throw ReadError(fmt::format("{}: 'descrition' is missing", path));
  const auto currency = GetCurrency(offer.promotionItemType);
  // Only offers paid with an ad may have price 0. A type without a currency compares unequal to
  // RewardedAd, so it needs a price as well.
  if (currency != Currency::RewardedAd && offer.price <= 0)
    throw ReadError(fmt::format("{}: a paid offer needs a price above 0", path));
  // For the other offers `reward` is an amount and has no upper limit here.
  if (!IsItemOffer(offer.promotionItemType)) return;
  const size_t count = IsCharacterOffer(offer.promotionItemType) ? items.characters : items.clubs;
  // Here `reward` is the number of a character or club: with 5 clubs, 0 to 4 pass. The cast relies
  // on the check for negative values above.
  if (static_cast<size_t>(offer.reward) >= count) {
    throw ReadError(fmt::format("{}: {} {} does not exist", path,
                                IsCharacterOffer(offer.promotionItemType) ? "character" : "club",
                                offer.reward));
  }
}

// `keys` is shared by the calls for daily and free offers, so a key must be unique across both
// lists. A button stores its state under its key, and two buttons with one key would overwrite
// each other.
void CheckOfferButtons(const std::vector<OfferButtonContent>& buttons, std::string_view path,
                       ItemCounts items, std::set<std::string>& keys) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    const OfferButtonContent& button = buttons[i];
    const std::string at = At(path, i);
    if (button.changeableButtonKey.empty())
      throw ReadError(fmt::format("{}: 'changeableButtonKey' is missing", at));
    if (!keys.insert(button.changeableButtonKey).second)
      throw ReadError(
          fmt::format("{}: key \"{}\" is used by another button", at, button.changeableButtonKey));
    if (button.dataList.empty()) throw ReadError(fmt::format("{}: 'dataList' is empty", at));
    for (size_t k = 0; k < button.dataList.size(); ++k)
      CheckOffer(button.dataList[k], At(Key(at, "dataList"), k), items);
    if (button.permanentData) CheckOffer(*button.permanentData, Key(at, "permanentData"), items);
  }
}

// Stops at the first broken rule, so a file with several mistakes reports them one at a time.
void CheckContent(const EconomyContent& c, ItemCounts items) {
  NotNegative(c.boxes.clubBoxPrice, "boxes.clubBoxPrice");
  NotNegative(c.boxes.charBoxPrice, "boxes.charBoxPrice");
  NotNegative(c.boxes.clubBoxAllOwnedCoins, "boxes.clubBoxAllOwnedCoins");
  NotNegative(c.boxes.charBoxAllOwnedCoins, "boxes.charBoxAllOwnedCoins");
  for (size_t i = 0; i < c.coinsItems.size(); ++i) {
    const std::string at = At("coinsItems", i);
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
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(wheel.vel > 0)) throw ReadError("roulette.vel must be above 0");
  // With 8 slices, 0 to 7 pass.
  if (wheel.firstSpinSlice < 0 || wheel.firstSpinSlice >= static_cast<int32_t>(wheel.items.size()))
    throw ReadError(fmt::format("roulette.firstSpinSlice {} is not a slice of the wheel",
                                wheel.firstSpinSlice));
  // Only the coin and diamond rewards have amounts in the file; AmountOf gives a fixed 1 for the
  // two boxes.
  for (size_t i = 0; i < 4; ++i)
    NotNegative(wheel.AmountOf(static_cast<RouletRewardType>(i)),
                fmt::format("roulette.amounts.{}", kRouletNames[i]));

  std::set<int32_t> ids;
  for (size_t i = 0; i < c.quests.size(); ++i) {
    const Quest& q = c.quests[i];
    const std::string at = At("quests", i);
    // Ids need only be unique; gaps and any order are accepted.
    if (!ids.insert(q.id).second)
      throw ReadError(fmt::format("{}: quest id {} is used twice", at, q.id));
    if (q.title.empty()) throw ReadError(fmt::format("{}: 'title' is missing", at));
    if (q.valuesPerLevel.empty()) throw ReadError(fmt::format("{}: 'valuesPerLevel' is empty", at));
    for (int32_t target : q.valuesPerLevel)
      if (target <= 0) throw ReadError(fmt::format("{}: every target must be above 0", at));
    NotNegative(q.reward, Key(at, "reward"));
  }
}

}  // namespace

// The switch has no default, so a value outside the enum falls through to an empty result.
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
  // Relies on the enum's order: 3 to 6 are the two character and the two club offers. A new type
  // placed before or among them shifts this range.
  return n >= 3 && n <= 6;
}

bool IsCharacterOffer(PromotionItemType itemType) {
  return itemType == PromotionItemType::Char_With_Coin ||
         itemType == PromotionItemType::Char_With_Diamond;
}

std::string_view PromotionItemTypeName(PromotionItemType itemType) {
  // A negative value becomes a huge size_t, so one test covers both ends; out of range gives an
  // empty name.
  const auto n = static_cast<size_t>(itemType);
  return n < kPromotionNames.size() ? kPromotionNames[n] : std::string_view{};
}

int32_t RouletteContent::AmountOf(RouletRewardType type) const {
  switch (type) {
    case RouletRewardType::Coin_1: return amounts.Coin_1;
    case RouletRewardType::Coin_2: return amounts.Coin_2;
    case RouletRewardType::Diamond_1: return amounts.Diamond_1;
    case RouletRewardType::Diamond_2: return amounts.Diamond_2;
    case RouletRewardType::CharBox:
    case RouletRewardType::ClubBox: return 1;
  }
  return 0;
}

void ReadValue(json_io::Reader& in, const json_io::Path& path, PromotionItemType& out) {
  ReadKind(in, path, kPromotionNames, out);
}

void ReadValue(json_io::Reader& in, const json_io::Path& path, RouletRewardType& out) {
  ReadKind(in, path, kRouletNames, out);
}

void ReadValue(json_io::Reader& in, const json_io::Path& path, QuestType& out) {
  ReadKind(in, path, kQuestNames, out);
}

void ReadValue(json_io::Reader& in, const json_io::Path& path, std::optional<ButtonData>& out) {
  // Read into a local first, so `out` keeps its old value if reading throws.
  ButtonData offer;
  json_io::ReadValue(in, path, offer);
  out = std::move(offer);
}

ParseResult<EconomyContent> ParseEconomyContent(std::string_view text, ItemCounts items) {
  auto read = json_io::ReadText<EconomyContent>(text);
  // A syntax or type error is passed on as it is; the rules are checked only on content that was
  // read completely.
  if (!read) return read;
  try {
    CheckContent(*read.value, items);
  } catch (const ReadError& e) {
    return ParseResult<EconomyContent>::Fail(e.what());
  }
  return read;
}

ParseResult<EconomyContent> LoadEconomyContent(const std::filesystem::path& assetsRoot,
                                               ItemCounts items) {
  const auto file = assetsRoot / "content" / "economy.json";
  auto text = ReadFileText(file);
  if (!text) return ParseResult<EconomyContent>::Fail(std::move(text.error));
  auto content = ParseEconomyContent(*text.value, items);
  // Puts the file in front of the place, as in "economy.json: quests[1]: 'title' is missing", with
  // the file's path written out as built above.
  if (!content) content.error = fmt::format("{}: {}", file.string(), content.error);
  return content;
}

}  // namespace golf
