/*
 * Decides which level and recording a battle uses, who won it and what that does to the medals.
 * The functions keep no state: chance comes in through the pick and coin callbacks, and the list
 * of recent levels belongs to the caller. DrawBattleLevel reads that list and RememberLevelPlayed
 * updates it.
 */
#include "versus/battle_rules.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace golf {

bool BattleLevelAllowed(int32_t k, int32_t levelDifficulty, int32_t battlesWin,
                        const std::vector<int32_t>& levelsPlayed) {
  if (std::find(levelsPlayed.begin(), levelsPlayed.end(), k) != levelsPlayed.end()) return false;
  if (battlesWin <= 3) return levelDifficulty == 0;
  if (battlesWin <= 7) return levelDifficulty <= 1;
  return true;
}

std::optional<int32_t> DrawBattleLevel(const std::vector<LevelData>& levels, int32_t battlesWin,
                                       const std::vector<int32_t>& levelsPlayed,
                                       const std::function<int32_t(int32_t)>& pick) {
  if (levels.empty()) return std::nullopt;
  // The allowed levels are listed first and drawn among, which is the repeated draw of the
  // whole world without its risk of never ending.
  const auto allowed = [&](int32_t wins, const std::vector<int32_t>& recent) {
    std::vector<int32_t> out;
    for (size_t k = 0; k < levels.size(); ++k)
      if (BattleLevelAllowed(static_cast<int32_t>(k), levels[k].difficulty, wins, recent))
        out.push_back(static_cast<int32_t>(k));
    return out;
  };
  std::vector<int32_t> candidates = allowed(battlesWin, levelsPlayed);
  if (candidates.empty()) candidates = allowed(battlesWin, {});
  // Eight wins is the first count past both difficulty limits, so this pass lets in any
  // difficulty.
  if (candidates.empty()) candidates = allowed(8, levelsPlayed);
  if (candidates.empty()) candidates = allowed(8, {});
  const int32_t n = static_cast<int32_t>(candidates.size());
  // There is a candidate here, since the last pass accepts every index of a non-empty world; the
  // clamp holds a pick outside 0..n-1.
  return candidates[static_cast<size_t>(std::clamp(pick(n), 0, n - 1))];
}

int32_t BattleWorldFor(int32_t w, const std::function<bool()>& coin) {
  if (w <= 0) return 0;
  // For w = 2 the first toss gives 2 half of the time; otherwise a second toss gives 1 or 0, a
  // quarter each.
  if (w >= 2 && coin()) return w;
  return coin() ? 1 : 0;
}

int32_t MatchIndexForDifficulty(int32_t count, int32_t difficulty) {
  // With 20 recordings, difficulty 5 gives 20 * 5 / 10 - 1 = 9 and difficulty 10 gives 19;
  // difficulty 0 gives -1, which the clamp raises to 0.
  const int32_t index = count * difficulty / 10 - 1;
  return std::clamp(index, 0, std::max(count - 1, 0));
}

void RememberLevelPlayed(std::vector<int32_t>& levelsPlayed, int32_t level) {
  while (levelsPlayed.size() >= kLevelsPlayedKept) levelsPlayed.erase(levelsPlayed.begin());
  levelsPlayed.push_back(level);
}

bool PlayerWins(const BattleEnd& end) {
  if (end.localHasCompleted && end.remoteHasCompleted) {
    if (end.strokes != end.oponentStrokes) return end.strokes < end.oponentStrokes;
    return end.finishFirst;
  }
  // If the player did not complete the level it is a loss, even when the opponent did not either.
  return end.localHasCompleted;
}

int32_t BattleMedals(const BattleEnd& end, bool won, int32_t world, int32_t totalMedals) {
  if (won) {
    const int32_t bonus =
        end.remoteHasCompleted ? std::clamp(end.oponentStrokes - end.strokes, 0, 3) : 3;
    // Winning with 3 strokes against 5 in world 2 gives 5 + 2 + 4 = 11.
    return 5 + bonus + 2 * world;
  }
  const int32_t c = end.localHasCompleted ? std::clamp(end.strokes - end.oponentStrokes, 0, 3) : 3;
  // Losing with 6 strokes against 4 in world 1 costs 2 + 5 + 1 = 8, or 6 for a player who holds 6.
  return -std::min(c + 5 + world, std::max(totalMedals, 0));
}

std::string RankingTimeLeftText(std::chrono::seconds left) {
  using namespace std::chrono;
  const auto total = std::max(left, seconds(0));
  const auto days = duration_cast<hours>(total).count() / 24;
  const auto hoursLeft = duration_cast<hours>(total).count() % 24;
  std::string text;
  if (days != 0) text += fmt::format("{}d ", days);
  if (hoursLeft != 0) text += fmt::format("{}hr", hoursLeft);
  if (text.empty()) text = fmt::format("{}min", duration_cast<minutes>(total).count());
  return text;
}

}  // namespace golf
