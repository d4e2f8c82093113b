// The arithmetic of a battle: the fee, the level draw, which recording a player meets, the
// winner, the medals and the rankings' time left.
#include <gtest/gtest.h>

#include <set>

#include "versus/battle_rules.hpp"

namespace golf::testing {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// A level's position in `difficulties` is the index that the draw returns, so the expected sets
// below are positions in this list. Fields other than the difficulty keep their defaults.
std::vector<LevelData> Levels(const std::vector<int32_t>& difficulties) {
  std::vector<LevelData> levels;
  for (int32_t d : difficulties) {
    LevelData level;
    level.difficulty = d;
    levels.push_back(level);
  }
  return levels;
}

// Every level a draw can give: the pick runs through every index of the candidates.
std::set<int32_t> AllDraws(const std::vector<LevelData>& levels, int32_t wins,
                           const std::vector<int32_t>& recent) {
  std::set<int32_t> seen;
  // Taking i % n reaches every index as long as a draw has at most 32 candidates; the longest list
  // here has ten levels. A longer one needs a higher bound, or some levels would never be seen.
  for (int32_t i = 0; i < 32; ++i) {
    auto k = DrawBattleLevel(levels, wins, recent, [i](int32_t n) { return i % n; });
    if (k) seen.insert(*k);
  }
  return seen;
}

TEST(BattleRules, TheFeeIsHalfThePrizeInWholeCoins) {
  // Half of 25 is 12.5 and the half coin is dropped; a prize of 1 therefore costs nothing to play
  // for.
  EXPECT_EQ(BattleFee(25), 12);
  EXPECT_EQ(BattleFee(50), 25);
  EXPECT_EQ(BattleFee(1), 0);
}

TEST(BattleRules, TheLevelDrawFollowsTheWinsAndAvoidsTheLastLevels) {
  // Difficulty 0 sits at 0, 2, 4, 6, 7, 8 and 9, difficulty 1 at 1 and 5, difficulty 2 at 3. The
  // recent list takes out the first five easy ones, which leaves 8 and 9 for two wins.
  const std::vector<LevelData> levels = Levels({0, 1, 0, 2, 0, 1, 0, 0, 0, 0});
  const std::vector<int32_t> recent{0, 2, 4, 6, 7};
  struct Case {
    int32_t wins;
    std::set<int32_t> expected;
  } cases[] = {
      {2, {8, 9}},           // difficulty 0 only, none of the last five
      {5, {1, 5, 8, 9}},     // difficulty 0 or 1
      {8, {1, 3, 5, 8, 9}},  // any difficulty
  };
  for (const Case& c : cases) EXPECT_EQ(AllDraws(levels, c.wins, recent), c.expected) << c.wins;
}

TEST(BattleRules, AWorldWithoutAnAllowedLevelWidensTheDrawInsteadOfLoopingForever) {
  // Every easy level was among the last five: they are allowed again.
  EXPECT_EQ(AllDraws(Levels({0, 0, 2}), 0, {0, 1}), (std::set<int32_t>{0, 1}));
  // No easy level at all: any difficulty.
  EXPECT_EQ(AllDraws(Levels({2, 3}), 0, {}), (std::set<int32_t>{0, 1}));
  EXPECT_FALSE(DrawBattleLevel({}, 0, {}, [](int32_t) { return 0; }));
}

TEST(BattleRules, TheRecentLevelsKeepTheLastFive) {
  std::vector<int32_t> recent;
  for (int32_t k = 1; k <= 7; ++k) RememberLevelPlayed(recent, k);
  EXPECT_EQ(recent, (std::vector<int32_t>{3, 4, 5, 6, 7}));
}

TEST(BattleRules, TheWorldOfABattle) {
  const auto coins = [](std::vector<bool> tosses) {
    // `at` throws if more tosses are asked for than listed, so an empty list also checks that
    // world 0 tosses no coin, and {true} that a first success ends the tossing.
    return [tosses, i = size_t{0}]() mutable { return tosses.at(i++); };
  };
  EXPECT_EQ(BattleWorldFor(0, coins({})), 0);
  EXPECT_EQ(BattleWorldFor(1, coins({true})), 1);
  EXPECT_EQ(BattleWorldFor(1, coins({false})), 0);
  // Each lost toss moves the battle down one world: from 2, one loss gives 1 and two losses give
  // 0.
  EXPECT_EQ(BattleWorldFor(2, coins({true})), 2);
  EXPECT_EQ(BattleWorldFor(2, coins({false, true})), 1);
  EXPECT_EQ(BattleWorldFor(2, coins({false, false})), 0);
}

TEST(BattleRules, TheDifficultyPicksAmongRecordingsOrderedByMostStrokes) {
  struct Case {
    // The rows fit count * difficulty / 10 in whole numbers, less one and not below zero: 3
    // recordings at difficulty 5 give 1, so index 0.
    int32_t count, difficulty, index;
  } cases[] = {{10, 4, 3}, {10, 0, 0}, {10, 10, 9}, {1, 10, 0}, {3, 5, 0}, {3, 10, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(MatchIndexForDifficulty(c.count, c.difficulty), c.index)
        << c.count << " recordings, difficulty " << c.difficulty;
}

TEST(BattleRules, WinnerAndMedals) {
  // The rows fit 5 medals plus the stroke margin, at most 3, plus 2 per world for a win or 1 per
  // world for a loss. One stroke in world 2 gives 5 + 1 + 4 = 10. A loss takes no more than the
  // player holds: 5 + 3 + 1 = 9, but only 4 from a player with 4.
  struct Case {
    const char* what;
    BattleEnd end;
    int32_t world;
    int32_t totalMedals;
    bool won;
    int32_t medals;
  } cases[] = {
      {"equal strokes, finished first", {3, 3, true, true, true}, 0, 0, true, 5},
      {"equal strokes, finished second", {3, 3, false, true, true}, 0, 10, false, -5},
      {"win by one in world 0", {2, 3, false, true, true}, 0, 0, true, 6},
      {"win by one in world 2", {2, 3, false, true, true}, 2, 0, true, 10},
      {"win by five caps the bonus", {1, 6, false, true, true}, 0, 0, true, 8},
      {"opponent never holed", {9, 4, true, true, false}, 1, 0, true, 10},
      {"loss by five, world 1, 4 medals", {8, 3, false, true, true}, 1, 4, false, -4},
      {"loss by five, world 1, 20 medals", {8, 3, false, true, true}, 1, 20, false, -9},
      {"player never holed", {5, 9, false, false, true}, 0, 20, false, -8},
      {"neither holed", {5, 5, false, false, false}, 0, 20, false, -8},
      {"no medals to lose", {5, 3, false, true, true}, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerWins(c.end), c.won) << c.what;
    // The expected winner goes in, not the result of PlayerWins, so a wrong winner does not also
    // spoil the medal check.
    EXPECT_EQ(BattleMedals(c.end, c.won, c.world, c.totalMedals), c.medals) << c.what;
  }
}

TEST(BattleRules, RankingTimeLeft) {
  struct Case {
    std::chrono::seconds left;
    const char* text;
  } cases[] = {
      {hours(24) + minutes(10), "1d "},
      {hours(5) + minutes(3), "5hr"},
      {minutes(42), "42min"},
      {hours(53), "2d 5hr"},
      {std::chrono::seconds(-30), "0min"},
  };
  for (const Case& c : cases) EXPECT_EQ(RankingTimeLeftText(c.left), c.text);
}

}  // namespace
}  // namespace golf::testing
