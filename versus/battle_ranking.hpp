#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace golf {

// What battles need of the rankings: adding the medals of a win and reading both rankings'
// scores and time left. The app's wiring connects the ranking manager here. Each hook left
// empty falls back to the player's record: the medals are kept in `totalBattleMedals`, both
// scores read it, and no ranking period is known (the lobby shows "-" for the time left).
struct BattleRanking {
  // Adds `medals` (> 0) to the player's medals and to both rankings.
  std::function<void(int32_t medals)> addMedals;
  // The scores shown in the lobby; none while the rankings are not known.
  std::function<std::optional<int32_t>()> globalScore;
  std::function<std::optional<int32_t>()> dailyScore;
  // Time until each ranking period ends, by the server's clock; none when unknown.
  std::function<std::optional<std::chrono::seconds>()> globalTimeLeft;
  std::function<std::optional<std::chrono::seconds>()> dailyTimeLeft;
};

// The running game's connection.
BattleRanking& BattleRankingHooks();

// The calls the battle screens make, each through its hook or its fallback.
void AddBattleMedals(int32_t medals);
std::optional<int32_t> GlobalMedals();
std::optional<int32_t> DailyMedals();
std::optional<std::chrono::seconds> GlobalTimeLeft();
std::optional<std::chrono::seconds> DailyTimeLeft();

}  // namespace golf
