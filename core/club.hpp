#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"
#include "core/rarity.hpp"
#include "core/save_data.hpp"
#include "engine/core/math.hpp"
#include "engine/render/gradient.hpp"

namespace golf {

struct RangeValue {
  float min = 0;
  float max = 0;

  static constexpr auto Fields() {
    return std::tuple{json_io::Field{"min", &RangeValue::min},
                      json_io::Field{"max", &RangeValue::max}};
  }
  bool operator==(const RangeValue& o) const { return json_io::SameFields(*this, o); }
};

struct Club {
  static constexpr int32_t maxClubLevel = 20;

  std::string clubName;  // localisation term
  int32_t id = 0;        // equals the club's index in the club table
  int32_t rarity = 0;
  std::string clubSprite;
  engine::Gradient trailColor;  // trail behind a shot ball, from the ball (0) to the tail (1)
  RangeValue guidLineUpgradeRange{50, 100};
  RangeValue accuracyUpgradeRange{40, 95};
  RangeValue forceUpgradeRange{50, 100};
  int32_t upgradePriceBase = 0;
  int32_t upgradePriceLevel = 0;

  // Owned clubs have an entry in the save record; marking a club unlocked creates it.
  bool unlocked(const SaveData& save) const { return save.ClubIsUnlocked(id); }
  void SetUnlocked(SaveData& save) const { save.SetClubUnlocked(id); }
  int32_t clubLevel(const SaveData& save) const { return save.ClubLevel(id); }
  void SetClubLevel(SaveData& save, int32_t level) const { save.SetClubLevel(id, level); }

  // Stats on a 0-100 scale: the range's minimum at level 0, its maximum at maxClubLevel.
  float Control(int32_t level) const { return Stat(forceUpgradeRange, level); }
  float Accuracy(int32_t level) const { return Stat(accuracyUpgradeRange, level); }
  float GuidLine(int32_t level) const { return Stat(guidLineUpgradeRange, level); }
  float Control(const SaveData& save) const { return Control(clubLevel(save)); }
  float Accuracy(const SaveData& save) const { return Accuracy(clubLevel(save)); }
  float GuidLine(const SaveData& save) const { return GuidLine(clubLevel(save)); }

  // Coins to go from `level` to the next.
  int32_t UpgradePrice(int32_t level) const { return upgradePriceBase + upgradePriceLevel * level; }
  int32_t UpgradePrice(const SaveData& save) const { return UpgradePrice(clubLevel(save)); }

  // Read from the game settings file; never written.
  static constexpr auto Fields() {
    using R = Club;
    using json_io::Field;
    return std::tuple{Field{"clubName", &R::clubName},
                      Field{"id", &R::id},
                      Field{"rarity", &R::rarity},
                      Field{"clubSprite", &R::clubSprite},
                      Field{"trailColor", &R::trailColor},
                      Field{"guidLineUpgradeRange", &R::guidLineUpgradeRange},
                      Field{"accuracyUpgradeRange", &R::accuracyUpgradeRange},
                      Field{"forceUpgradeRange", &R::forceUpgradeRange},
                      Field{"upgradePriceBase", &R::upgradePriceBase},
                      Field{"upgradePriceLevel", &R::upgradePriceLevel}};
  }
  bool operator==(const Club& o) const { return json_io::SameFields(*this, o); }

 private:
  static float Stat(const RangeValue& range, int32_t level) {
    return range.min +
           (range.max - range.min) / static_cast<float>(maxClubLevel) * static_cast<float>(level);
  }
};

}  // namespace golf
