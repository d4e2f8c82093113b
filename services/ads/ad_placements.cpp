/*
 * Maps the ad placement enumerators to their text names and back. One constexpr table per ad
 * format holds both directions, and two small templates do the searching, so the public functions
 * only choose a table.
 */
#include "services/ads/ad_placements.hpp"

#include <array>
#include <utility>

namespace golf {

namespace {
// The array size is fixed, so a new placement needs a larger count and a row here. An enumerator
// without a row still compiles but is named "Unknown".
constexpr std::array<std::pair<RewardedAdPlacement, std::string_view>, 4> kRewarded = {{
    {RewardedAdPlacement::FreeCoins, "FreeCoins"},
    {RewardedAdPlacement::FreeDiamonds, "FreeDiamonds"},
    {RewardedAdPlacement::OpenCharBox, "OpenCharBox"},
    {RewardedAdPlacement::VersusModeBonusRewards, "VersusModeBonusRewards"},
}};
constexpr std::array<std::pair<InterstitialAdPlacement, std::string_view>, 2> kInterstitial = {{
    {InterstitialAdPlacement::ExploreMode, "ExploreMode"},
    {InterstitialAdPlacement::VersusMode, "VersusMode"},
}};

template <class Table, class E>
std::string_view NameIn(const Table& table, E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  // No row carries this name, so parsing it back gives nullopt.
  return "Unknown";
}

// E appears only in the return type and cannot be deduced, so callers must name it. The match is
// exact: "freecoins" does not find "FreeCoins".
template <class E, class Table>
std::optional<E> ParseIn(const Table& table, std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return std::nullopt;
}
}  // namespace

std::string_view PlacementName(RewardedAdPlacement placement) {
  return NameIn(kRewarded, placement);
}
std::string_view PlacementName(InterstitialAdPlacement placement) {
  return NameIn(kInterstitial, placement);
}
std::optional<RewardedAdPlacement> ParseRewardedPlacement(std::string_view name) {
  return ParseIn<RewardedAdPlacement>(kRewarded, name);
}
std::optional<InterstitialAdPlacement> ParseInterstitialPlacement(std::string_view name) {
  return ParseIn<InterstitialAdPlacement>(kInterstitial, name);
}

}  // namespace golf
