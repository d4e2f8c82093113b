/*
 * Declares the rewarded and interstitial placements as separate enums, with overloads that name
 * them and parsers that return nullopt for a name outside their own format.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace golf {

// Placements are known to the mediation service by these names.
enum class RewardedAdPlacement : int32_t {
  FreeCoins = 0,
  FreeDiamonds = 1,
  OpenCharBox = 2,
  VersusModeBonusRewards = 3,
};

enum class InterstitialAdPlacement : int32_t {
  ExploreMode = 0,
  VersusMode = 1,
};

std::string_view PlacementName(RewardedAdPlacement placement);
std::string_view PlacementName(InterstitialAdPlacement placement);
// "VersusMode" is an interstitial name, so this gives nullopt for it.
std::optional<RewardedAdPlacement> ParseRewardedPlacement(std::string_view name);
std::optional<InterstitialAdPlacement> ParseInterstitialPlacement(std::string_view name);

}  // namespace golf
