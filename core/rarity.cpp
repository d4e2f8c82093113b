/*
 * Looks up the term or colour for a rarity index, checking both ends of the range before the cast
 * to an unsigned index.
 */
#include "core/rarity.hpp"

namespace golf {

std::string_view RarityTerm(int32_t rarity) {
  if (rarity < 0 || rarity >= static_cast<int32_t>(kRarityTerms.size())) return {};
  return kRarityTerms[static_cast<size_t>(rarity)];
}

engine::Color RarityColor(int32_t rarity, std::span<const engine::Color> colors) {
  if (rarity < 0 || static_cast<size_t>(rarity) >= colors.size()) return engine::Color::White();
  return colors[static_cast<size_t>(rarity)];
}

}  // namespace golf
