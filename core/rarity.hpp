#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/math.hpp"

namespace golf {

// Rarity is an index: 0 common, 1 uncommon, 2 rare.
inline constexpr std::array<std::string_view, 3> kRarityTerms = {"common", "uncommon", "rare"};

// Localisation term of a rarity; empty for a value outside the scale.
std::string_view RarityTerm(int32_t rarity);
// The entry of a screen's colour list for a rarity; white when the list has none for it.
engine::Color RarityColor(int32_t rarity, std::span<const engine::Color> colors);

}  // namespace golf
