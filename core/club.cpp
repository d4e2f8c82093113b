#include "core/club.hpp"

#include <algorithm>

namespace golf {

using json_io::Json;
using json_io::ReadField;

engine::Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return engine::Color::White();
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const GradientKey& a = keys[i - 1];
      const GradientKey& b = keys[i];
      const float span = b.time - a.time;
      return engine::Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
    }
  }
  return keys.back().color;
}

void ReadJson(const Json& j, std::string_view path, RangeValue& out) {
  ReadField(j, path, "min", out.min);
  ReadField(j, path, "max", out.max);
}

void ReadJson(const Json& j, std::string_view path, GradientKey& out) {
  ReadField(j, path, "time", out.time);
  ReadField(j, path, "color", out.color);
}

void ReadJson(const Json& j, std::string_view path, ColorGradient& out) {
  ReadField(j, path, "keys", out.keys);
  std::stable_sort(out.keys.begin(), out.keys.end(),
                   [](const GradientKey& a, const GradientKey& b) { return a.time < b.time; });
}

void ReadJson(const Json& j, std::string_view path, Club& out) {
  ReadField(j, path, "clubName", out.clubName);
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "rarity", out.rarity);
  ReadField(j, path, "clubSprite", out.clubSprite);
  ReadField(j, path, "trailColor", out.trailColor);
  ReadField(j, path, "guidLineUpgradeRange", out.guidLineUpgradeRange);
  ReadField(j, path, "accuracyUpgradeRange", out.accuracyUpgradeRange);
  ReadField(j, path, "forceUpgradeRange", out.forceUpgradeRange);
  ReadField(j, path, "upgradePriceBase", out.upgradePriceBase);
  ReadField(j, path, "upgradePriceLevel", out.upgradePriceLevel);
}

}  // namespace golf
