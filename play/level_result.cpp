/*
 * Pays kGoalCoins for each goal newly achieved: two new goals give 200.
 */
#include "play/level_result.hpp"

namespace golf {

int32_t LevelResult::coinsEarned() const {
  int32_t coins = 0;
  for (GoalOutcome goal : {completion(), par(), allCoins()})
    if (goal == GoalOutcome::AchievedNow) coins += kGoalCoins;
  return coins;
}

}  // namespace golf
