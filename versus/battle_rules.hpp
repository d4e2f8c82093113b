#pragma once

// The arithmetic of a battle, apart from any screen: the fee, the level draw, the opponent's
// pick among the server's recordings, the winner and the medals.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/level_data.hpp"

namespace golf {

// The fee is half the world's prize (whole coins); a win pays the prize.
constexpr int32_t BattleFee(int32_t battlePrize) { return battlePrize / 2; }

// The most recent battle levels that the draw avoids.
inline constexpr size_t kLevelsPlayedKept = 5;

// Whether level `k` (of level difficulty `levelDifficulty`) may be drawn for a player with
// `battlesWin` wins: up to 3 wins only difficulty 0, up to 7 wins difficulty 0 or 1, then
// any; never one of the last battle levels.
bool BattleLevelAllowed(int32_t k, int32_t levelDifficulty, int32_t battlesWin,
                        const std::vector<int32_t>& levelsPlayed);

// Draws a level index of `levels` with `pick(n)` (a uniform index below n). When no level is
// allowed the draw widens: first the recent levels are allowed again, then any difficulty. Empty
// only for a world without levels.
std::optional<int32_t> DrawBattleLevel(const std::vector<LevelData>& levels, int32_t battlesWin,
                                       const std::vector<int32_t>& levelsPlayed,
                                       const std::function<int32_t(int32_t)>& pick);

// The world a battle of challenge `w` is played in: 0 stays 0; 1 is 0 or 1; from 2 on, w half of
// the time, else 0 or 1. `coin()` is a fair coin toss.
int32_t BattleWorldFor(int32_t w, const std::function<bool()>& coin);

// Which of `count` recordings, ordered most strokes first, a player of `difficulty` (0..10)
// meets: low difficulties meet the most strokes. Needs count > 0.
int32_t MatchIndexForDifficulty(int32_t count, int32_t difficulty);

// Adds the latest battle level to the recent ones, keeping at most kLevelsPlayedKept.
void RememberLevelPlayed(std::vector<int32_t>& levelsPlayed, int32_t level);

// How the two balls ended.
struct BattleEnd {
  int32_t strokes = 0;
  int32_t oponentStrokes = 0;
  bool finishFirst = false;
  bool localHasCompleted = false;
  bool remoteHasCompleted = false;
};

bool PlayerWins(const BattleEnd& end);

// Medals won (positive) or lost (negative) in world `world`; a loss never takes more than
// `totalMedals`.
int32_t BattleMedals(const BattleEnd& end, bool won, int32_t world, int32_t totalMedals);

// A ranking's time left as the lobby shows it: "2d 5hr", "5hr", "42min". Whole units; the
// minutes only when there are neither days nor hours.
std::string RankingTimeLeftText(std::chrono::seconds left);

}  // namespace golf
