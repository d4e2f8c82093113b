#include "versus/battle_ranking.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"

namespace golf {

namespace {

std::optional<int32_t> RecordMedals() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return std::nullopt;
  return gm->totalBattleMedals();
}

}  // namespace

BattleRanking& BattleRankingHooks() { return engine::App::Get().Context<BattleRanking>(); }

void AddBattleMedals(int32_t medals) {
  if (medals <= 0) return;
  if (const auto& hook = BattleRankingHooks().addMedals) {
    hook(medals);
    return;
  }
  if (GameManagerGod* gm = GameManagerGod::Instance)
    gm->totalBattleMedals() = std::max(gm->totalBattleMedals(), 0) + medals;
}

std::optional<int32_t> GlobalMedals() {
  const auto& hook = BattleRankingHooks().globalScore;
  return hook ? hook() : RecordMedals();
}

std::optional<int32_t> DailyMedals() {
  const auto& hook = BattleRankingHooks().dailyScore;
  return hook ? hook() : RecordMedals();
}

std::optional<std::chrono::seconds> GlobalTimeLeft() {
  const auto& hook = BattleRankingHooks().globalTimeLeft;
  return hook ? hook() : std::nullopt;
}

std::optional<std::chrono::seconds> DailyTimeLeft() {
  const auto& hook = BattleRankingHooks().dailyTimeLeft;
  return hook ? hook() : std::nullopt;
}

}  // namespace golf
