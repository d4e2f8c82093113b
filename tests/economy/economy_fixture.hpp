#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/log_sink.hpp"
#include "core/preferences.hpp"
#include "economy/economy_content.hpp"
#include "economy/item_rules.hpp"

namespace golf::testing {

// The device store with a switch that makes saving the player's record fail, as a full or
// broken disk would: the write is dropped and the old text stays.
class FlakyPreferences final : public Preferences {
 public:
  bool failSaves = false;
  int savesDropped = 0;

  int32_t GetInt(std::string_view key, int32_t fallback) const override {
    return inner_.GetInt(key, fallback);
  }
  bool SetInt(std::string_view key, int32_t value) override { return inner_.SetInt(key, value); }
  float GetFloat(std::string_view key, float fallback) const override {
    return inner_.GetFloat(key, fallback);
  }
  bool SetFloat(std::string_view key, float value) override { return inner_.SetFloat(key, value); }
  std::string GetString(std::string_view key, std::string_view fallback) const override {
    return inner_.GetString(key, fallback);
  }
  bool SetString(std::string_view key, std::string_view value) override {
    if (failSaves && key == GameManagerGod::kSavedDataKey) {
      ++savesDropped;
      return false;
    }
    return inner_.SetString(key, value);
  }
  bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
  bool DeleteKey(std::string_view key) override { return inner_.DeleteKey(key); }
  bool CopyKey(std::string_view from, std::string_view to) override {
    return inner_.CopyKey(from, to);
  }
  bool SameValue(std::string_view a, std::string_view b) const override {
    return inner_.SameValue(a, b);
  }

 private:
  MemoryPreferences inner_;
};

inline Club MakeClub(int32_t id, int32_t rarity, int32_t priceBase = 100, int32_t priceLevel = 50) {
  Club club;
  club.id = id;
  club.clubName = "club_" + std::to_string(id);
  club.rarity = rarity;
  club.upgradePriceBase = priceBase;
  club.upgradePriceLevel = priceLevel;
  return club;
}

inline CharacterData MakeCharacter(int32_t id, int32_t rarity, CharType type) {
  CharacterData c;
  c.id = id;
  c.name = "char_" + std::to_string(id);
  c.rarity = rarity;
  c.charType = type;
  return c;
}

// The shipped game tables, or small ones made in the test.
inline GameContent ShippedGameContent() {
  std::vector<std::string> problems;
  auto content = LoadGameContent(GOLF_TEST_ASSETS_DIR, problems);
  return content ? std::move(*content.value) : GameContent{};
}

inline EconomyContent ShippedEconomy(const GameContent& game) {
  auto economy =
      LoadEconomyContent(GOLF_TEST_ASSETS_DIR, {game.clubs.size(), game.charactersData.size()});
  return economy ? std::move(*economy.value) : EconomyContent{};
}

// A running game manager over a store that can be made to fail.
struct Economy {
  FlakyPreferences prefs;
  RecordingLogSink log;
  std::unique_ptr<GameManagerGod> gm;

  explicit Economy(GameContent content) {
    gm = std::make_unique<GameManagerGod>(std::move(content), prefs, log);
    gm->Initialize();
  }
  SaveData& save() { return gm->playerData; }
  // The record as the device last stored it.
  SaveData Stored() const {
    auto parsed = SaveData::FromJson(prefs.GetString(GameManagerGod::kSavedDataKey, ""));
    return parsed ? *parsed.value : SaveData{};
  }
};

// A pick that walks through every value in turn: over n calls with the same n it takes each
// value once, so the odds of a draw can be counted exactly.
struct CyclingPick {
  int32_t next = 0;
  int32_t operator()(int32_t n) { return next++ % n; }
};

inline Pick SeededPick(std::mt19937& rng) {
  return [&rng](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(rng); };
}

}  // namespace golf::testing
