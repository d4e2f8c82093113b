/*
 * Keeps won medals in a stored queue and drains it to the ranking manager with one coroutine task
 * held in the app's context. Each change reads the stored queue, edits that copy and writes it
 * back, so no second copy in memory can drift from it. Queueing does not start a send;
 * SendBattleMedals has to be called afterwards. The lobby getters read the same manager and give
 * nothing until it is initialized.
 */
#include "versus/battle_ranking.hpp"

#include <algorithm>

#include "engine/core/app.hpp"
#include "engine/core/task.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "ranking/ranking_manager.hpp"

namespace golf {

namespace {

engine::Prefs& Stored() { return engine::App::Get().prefs(); }

// The send under way, for the life of the app.
struct Sending {
  // Keeps its value after a send has finished, so a running send is told by IsDone and not by the
  // optional being set.
  std::optional<engine::Task<void>> task;
};

bool WriteQueue(const std::vector<RankedBattle>& battles) {
  // An empty queue is stored as no key at all, which QueuedBattleMedals reads back as empty.
  if (battles.empty()) {
    Stored().DeleteKey(kBattleMedalsToRankKey);
    return true;
  }
  RankedBattleQueue queue;
  queue.battles = battles;
  auto text = json_io::WriteText(queue);
  return text && Stored().SetString(kBattleMedalsToRankKey, *text.value);
}

void Unqueue(const std::string& battleId) {
  std::vector<RankedBattle> battles = QueuedBattleMedals();
  std::erase_if(battles, [&](const RankedBattle& b) { return b.battleId == battleId; });
  WriteQueue(battles);
}

engine::Task<void> SendQueue() {
  for (;;) {
    // Read again on each round, so a battle queued while the last one was being sent goes out in
    // the same run.
    const std::vector<RankedBattle> battles = QueuedBattleMedals();
    if (battles.empty() || !RankingManager::Exists()) co_return;
    const RankedBattle next = battles.front();
    try {
      co_await RankingManager::Instance().AddMedals(next.medals, next.battleId);
    } catch (const std::exception& e) {
      engine::Log::Warning("The medals of battle {} wait for the rankings: {}", next.battleId,
                           e.what());
      // The failed battle is still at the front; going on here would only try it again at once.
      co_return;
    }
    engine::Log::Message("Battle {}: {} medals in the rankings", next.battleId, next.medals);
    // Unqueued after the answer: a game stopped before this point sends the battle again instead
    // of losing its medals.
    Unqueue(next.battleId);
  }
}

std::optional<std::chrono::seconds> Seconds(std::optional<Ticks> left) {
  if (!left) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(*left);
}

RankingManager* Rankings() {
  if (!RankingManager::Exists()) return nullptr;
  RankingManager& manager = RankingManager::Instance();
  return manager.IsInitialized() ? &manager : nullptr;
}

}  // namespace

std::vector<RankedBattle> QueuedBattleMedals() {
  engine::Prefs& prefs = Stored();
  if (!prefs.HasKey(kBattleMedalsToRankKey)) return {};
  auto queue = json_io::ReadText<RankedBattleQueue>(prefs.GetString(kBattleMedalsToRankKey));
  if (!queue) {
    engine::Log::Error("The battle medals waiting for the rankings are unreadable ({})",
                       queue.error);
    return {};
  }
  return std::move(queue.value->battles);
}

bool QueueBattleMedals(const std::string& battleId, int32_t medals) {
  // A loss or zero medals has nothing to queue and counts as success.
  if (medals <= 0) return true;
  std::vector<RankedBattle> battles = QueuedBattleMedals();
  const bool queued = std::any_of(battles.begin(), battles.end(),
                                  [&](const RankedBattle& b) { return b.battleId == battleId; });
  if (queued) return true;
  battles.push_back({battleId, medals});
  return WriteQueue(battles);
}

void SendBattleMedals() {
  Sending& sending = engine::App::Get().Context<Sending>();
  // A second send would replace the task under way and start from the same front battle.
  if (SendingBattleMedals() || !RankingManager::Exists() || QueuedBattleMedals().empty()) return;
  sending.task = SendQueue();
}

bool SendingBattleMedals() {
  const Sending& sending = engine::App::Get().Context<Sending>();
  return sending.task && !sending.task->IsDone();
}

std::optional<int32_t> GlobalMedals() {
  RankingManager* rankings = Rankings();
  return rankings != nullptr ? std::optional<int32_t>(rankings->CurrentGlobalScore())
                             : std::nullopt;
}

std::optional<int32_t> DailyMedals() {
  RankingManager* rankings = Rankings();
  return rankings != nullptr ? std::optional<int32_t>(rankings->CurrentDailyScore()) : std::nullopt;
}

std::optional<std::chrono::seconds> GlobalTimeLeft() {
  RankingManager* rankings = Rankings();
  return rankings != nullptr ? Seconds(rankings->GlobalTimeLeft()) : std::nullopt;
}

std::optional<std::chrono::seconds> DailyTimeLeft() {
  RankingManager* rankings = Rankings();
  return rankings != nullptr ? Seconds(rankings->DailyTimeLeft()) : std::nullopt;
}

}  // namespace golf
