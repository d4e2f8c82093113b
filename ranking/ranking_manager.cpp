/*
 * Holds the current global and daily ranking, the player's score in each and the ranked users, all
 * read through FirestoreManager. Initialize only arms the start; EarlyUpdate launches the reads
 * once the user record is in step and later checks at intervals whether a ranking has ended, which
 * zeroes the scores and reads both again. Medal changes alter the local scores without waiting for
 * the server's answer.
 */
#include "ranking/ranking_manager.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"
#include "online/task_hub.hpp"

namespace golf {

RankingManager& RankingManager::Instance() {
  return engine::App::Get().GetSystem<RankingManager>();
}

bool RankingManager::Exists() { return engine::App::Get().FindSystem<RankingManager>() != nullptr; }

// No value means there is no end to count to: the id is "-" or the end time is missing. Once the
// end has passed the span is negative.
std::optional<Ticks> RankingManager::TimeLeft(const RankingInfo& info, DateTime now) {
  if (info.id == "-") return std::nullopt;
  const std::optional<DateTime> end = info.GetEndTime();
  if (!end) return std::nullopt;
  return std::chrono::duration_cast<Ticks>(*end - now - kRankingEarlyEnd);
}

bool RankingManager::Ended(const RankingInfo& info, DateTime now) {
  const std::optional<Ticks> left = TimeLeft(info, now);
  // floor rounds down, so one second past the end gives -1 minute and counts as ended, where a
  // cast toward zero would give 0 for almost another minute. Exactly zero left has not ended yet.
  return left && std::chrono::floor<std::chrono::minutes>(*left).count() < 0;
}

std::optional<Ticks> RankingManager::GlobalTimeLeft() const {
  return TimeLeft(currentGlobalRanking_, ServerTime());
}
std::optional<Ticks> RankingManager::DailyTimeLeft() const {
  return TimeLeft(currentDailyRanking_, ServerTime());
}

int32_t RankingManager::CurrentGlobalScore() {
  // Checked first, so that a ranking that has just ended does not hand out its old score.
  CheckTime();
  return currentGlobalScore_;
}

int32_t RankingManager::CurrentDailyScore() {
  CheckTime();
  return currentDailyScore_;
}

void RankingManager::Initialize() {
  if (initializing_ || initialized_) return;
  initializing_ = true;
  // The reads start from EarlyUpdate once the user record is in step: a game without the
  // online layer never gets there and leaves nothing waiting.
}

engine::Task<void> RankingManager::RunInitialize() {
  // A read that fails (offline at start) is tried again rather than leaving the rankings dark
  // for the rest of the run.
  while (!dataReceived_) {
    co_await SetData();
    if (!dataReceived_) co_await TaskHub::Get().Delay(kRetryRead);
  }
  if (GameManagerGod* gm = GameManagerGod::Instance; gm && gm->playerData.medalsToLose > 0) {
    // The pending loss is taken after the read because AddMedals limits it by the current scores.
    // It is then zeroed and saved, so the next start does not take it again.
    const int32_t lose = gm->playerData.medalsToLose;
    gm->totalBattleMedals() = std::max(0, gm->totalBattleMedals() - lose);
    AddMedals(-lose);
    gm->playerData.medalsToLose = 0;
    gm->SavePlayerData();
  }
  nextCheck_ = TaskHub::Get().Now() + kFirstCheck;
  initialized_ = true;
}

// Failures are logged, not thrown, so RunInitialize judges success by dataReceived_. Each field is
// stored as its answer arrives; a failure midway keeps the earlier ones.
engine::Task<void> RankingManager::SetData() {
  if (gettingData_) co_return;
  gettingData_ = true;
  FirestoreManager* fm = FirestoreManager::Instance;
  try {
    if (fm == nullptr) throw db::DbException(db::Unavailable("the database layer is not running"));
    currentGlobalRanking_ = co_await fm->GetAndCheckCurrentGlobalRanking();
    currentGlobalScore_ = co_await fm->GetGlobalRankingUserPoints();
    currentDailyRanking_ = co_await fm->GetAndCheckCurrentDailyRanking();
    currentDailyScore_ = co_await fm->GetDailyRankingUserPoints();
  } catch (const std::exception& e) {
    gettingData_ = false;
    engine::Log::Warning("The rankings could not be read: {}", e.what());
    co_return;
  }
  gettingData_ = false;
  dataReceived_ = true;
}

engine::Task<void> RankingManager::GetRankings() {
  // Raised before the wait below, so a screen polling IsGettingUsers holds back for the whole
  // request.
  gettingUsers_ = true;
  while (!initialized_ || gettingData_) co_await TaskHub::Get().Delay(kPoll);
  FirestoreManager* fm = FirestoreManager::Instance;
  if (fm == nullptr) throw db::DbException(db::Unavailable("the database layer is not running"));
  // A failure leaves IsGettingUsers set: the screens keep waiting until the next request.
  globalRankingUsers_ = co_await fm->GetGlobalRanking();
  dailyRankingUsers_ = co_await fm->GetDailyRanking();
  gettingUsers_ = false;
}

void RankingManager::AddMedals(int medals) {
  int32_t global = medals;
  int32_t daily = medals;
  // The loss is cut for each ranking on its own: scores of 30 and 10 with medals at -20 give
  // changes of -20 and -10. The server gets these cut amounts.
  if (medals < 0) {
    if (currentGlobalScore_ + medals < 0) global = -currentGlobalScore_;
    if (currentDailyScore_ + medals < 0) daily = -currentDailyScore_;
  }
  currentGlobalScore_ += global;
  currentDailyScore_ += daily;
  FirestoreManager* fm = FirestoreManager::Instance;
  if (fm == nullptr) {
    engine::Log::Warning("Medals ({}, {}) reach no server: the database layer is not running",
                         global, daily);
    return;
  }
  TaskExtensions::Forget(fm->AddMedalsToRanking(global, daily), fm);
}

engine::Task<bool> RankingManager::AddMedals(int medals, std::string battleId) {
  FirestoreManager* fm = FirestoreManager::Instance;
  if (fm == nullptr) throw db::DbException(db::Unavailable("the database layer is not running"));
  // Scores read before the battle reached the server lack it; scores still to be read will
  // hold it.
  const bool shown = dataReceived_ && !gettingData_;
  // shown was fixed before the await because the flags may change during it; only medals added
  // here are taken back later.
  if (shown) {
    currentGlobalScore_ += medals;
    currentDailyScore_ += medals;
  }
  bool counted = false;
  try {
    counted = co_await fm->AddBattleMedalsToRanking(battleId, medals);
  } catch (const std::exception&) {
    if (shown) TakeBack(medals);
    throw;
  }
  if (!counted && shown) TakeBack(medals);
  // Also true when the server did not count the medals; a failure leaves as an exception.
  co_return true;
}

// ResetData may have zeroed the scores while the server was answering, so the subtraction stops at
// 0.
void RankingManager::TakeBack(int medals) {
  currentGlobalScore_ = std::max(0, currentGlobalScore_ - medals);
  currentDailyScore_ = std::max(0, currentDailyScore_ - medals);
}

void RankingManager::CheckTime() {
  if (!initialized_) return;
  const DateTime now = ServerTime();
  // One ended ranking is enough to read both again.
  if (Ended(currentGlobalRanking_, now) || Ended(currentDailyRanking_, now)) ResetData();
}

void RankingManager::ResetData() {
  if (gettingData_) return;
  currentGlobalScore_ = 0;
  currentDailyScore_ = 0;
  reading_ = SetData();
}

void RankingManager::EarlyUpdate() {
  // initialize_ holds the running task and also marks it as started, so this happens once.
  if (initializing_ && !initialize_ && FirestoreManager::UserSincronyzed())
    initialize_ = RunInitialize();
  // Empty until RunInitialize is done, so no check runs before the first read has succeeded.
  if (!nextCheck_) return;
  const double now = TaskHub::Get().Now();
  if (now < *nextCheck_) return;
  nextCheck_ = now + kCheckInterval;
  CheckTime();
}

}  // namespace golf
