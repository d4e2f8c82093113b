#pragma once

#include <cstdint>

#include "core/save_data.hpp"

namespace golf {

// How one goal of a solo level (completed, par, every coin) stands after an attempt. The
// values index the finish screen's bar colours.
enum class GoalOutcome : int32_t { AchievedNow = 0, NotAchieved = 1, AchievedBefore = 2 };

// A completed solo level's result: the level's saved entry as it was before the attempt was
// counted, and the attempt's own result. Each goal achieved for the first time pays
// kGoalCoins. The rules here decide what is earned; InGameSceneManager::SaveSceneStats counts
// it into the player's record, and the finish screen shows it.
struct LevelResult {
  static constexpr int32_t kGoalCoins = 100;

  SavedLevelData before;
  SavedLevelData attempt;

  static GoalOutcome Outcome(bool achievedBefore, bool achievedNow) {
    if (achievedBefore) return GoalOutcome::AchievedBefore;
    return achievedNow ? GoalOutcome::AchievedNow : GoalOutcome::NotAchieved;
  }

  // A level that was locked or open before is completed now.
  GoalOutcome completion() const {
    return Outcome(before.levelState == static_cast<int32_t>(LevelState::Completed), true);
  }
  GoalOutcome par() const { return Outcome(before.gotPar, attempt.gotPar); }
  GoalOutcome allCoins() const { return Outcome(before.collectedCoins, attempt.collectedCoins); }

  int32_t coinsEarned() const;
  // Never completed before (the CompleteLevel quest counts it).
  bool firstCompletion() const {
    return before.levelState <= static_cast<int32_t>(LevelState::Open);
  }
  // Par and every coin are both in for the first time (the PlatineLevels quest counts it).
  bool firstPlatinum() const {
    return !(before.gotPar && before.collectedCoins) && attempt.gotPar && attempt.collectedCoins;
  }
};

}  // namespace golf
