// What a completed solo level earns, from the saved entry before the attempt and the attempt.
#include <gtest/gtest.h>

#include "play/level_result.hpp"

namespace golf::testing {
namespace {

using Goal = GoalOutcome;

// The parameters run par then coins, but the braces fill coins before par, so the two flags change
// places here. Both are bool, so a mix-up would still compile and only the goal checks would show
// it.
SavedLevelData Entry(int32_t state, bool par, bool coins) { return {"level", state, coins, par}; }
// An attempt is an entry in state 2, the same state the rows use for a level completed earlier.
SavedLevelData Attempt(bool par, bool coins) { return Entry(2, par, coins); }

TEST(LevelResultRules, GoalsCoinsAndQuests) {
  struct Case {
    const char* what;
    SavedLevelData before, attempt;
    Goal completion, par, coins;
    // Adds 100 for each goal that is AchievedNow and nothing for the others: three new goals give
    // 300, par alone gives 100.
    int32_t earned;
    // Platinum takes par and coins in the same attempt, so the fifth row, with new par but coins
    // from earlier, stays false.
    bool firstCompletion, firstPlatinum;
  };
  const Goal Now = Goal::AchievedNow, Not = Goal::NotAchieved, Before = Goal::AchievedBefore;
  const Case cases[] = {
      {"a first completion at par with every coin", Entry(1, false, false), Attempt(true, true),
       Now, Now, Now, 300, true, true},
      {"a locked entry counts as never completed", Entry(0, false, false), Attempt(false, false),
       Now, Not, Not, 100, true, false},
      {"a fully achieved level played again", Entry(2, true, true), Attempt(true, true), Before,
       Before, Before, 0, false, false},
      {"par for the first time on a completed level", Entry(2, false, true), Attempt(true, true),
       Before, Now, Before, 100, false, true},
      {"par and coins, but not both in one attempt", Entry(2, false, true), Attempt(true, false),
       Before, Now, Before, 100, false, false},
      {"a worse attempt loses nothing", Entry(2, true, true), Attempt(false, false), Before, Before,
       Before, 0, false, false},
      {"coins without par", Entry(2, false, false), Attempt(false, true), Before, Not, Now, 100,
       false, false},
  };
  // The row's text is streamed into each check, since the line number is the same for all rows.
  for (const Case& c : cases) {
    const LevelResult result{c.before, c.attempt};
    EXPECT_EQ(result.completion(), c.completion) << c.what;
    EXPECT_EQ(result.par(), c.par) << c.what;
    EXPECT_EQ(result.allCoins(), c.coins) << c.what;
    EXPECT_EQ(result.coinsEarned(), c.earned) << c.what;
    EXPECT_EQ(result.firstCompletion(), c.firstCompletion) << c.what;
    EXPECT_EQ(result.firstPlatinum(), c.firstPlatinum) << c.what;
  }
}

}  // namespace
}  // namespace golf::testing
