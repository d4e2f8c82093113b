/*
 * Copies the members of a JSON object into a club or a value range, one key at a time, passing the
 * path along with each read.
 */
#include "core/club.hpp"

namespace golf {

using json_io::Json;
using json_io::ReadField;

void ReadJson(const Json& j, std::string_view path, RangeValue& out) {
  ReadField(j, path, "min", out.min);
  ReadField(j, path, "max", out.max);
}

void ReadJson(const Json& j, std::string_view path, Club& out) {
  ReadField(j, path, "clubName", out.clubName);
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "rarity", out.rarity);
  ReadField(j, path, "clubSprite", out.clubSprite);
  ReadField(j, path, "trailColor", out.trailColor);
  // The key is spelled as in Club::Fields; respelling it here alone would make the two lists
  // differ.
  ReadField(j, path, "guidLineUpgradeRange", out.guidLineUpgradeRange);
  ReadField(j, path, "accuracyUpgradeRange", out.accuracyUpgradeRange);
  ReadField(j, path, "forceUpgradeRange", out.forceUpgradeRange);
  ReadField(j, path, "upgradePriceBase", out.upgradePriceBase);
  ReadField(j, path, "upgradePriceLevel", out.upgradePriceLevel);
}

}  // namespace golf
