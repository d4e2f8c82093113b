// The rankings' operations of the running game: the player, the clock and the mirrors of the
// joined periods come from the game manager, the preferences and the server time.
#include <algorithm>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_hub.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;

namespace {

// Builds the callbacks through which Rankings reaches the game. They look up the preferences and
// the game manager at each call, so a later change of player or name is seen. `manager` is
// captured by reference, which holds because the manager owns the Rankings that receives this
// device.
RankingDevice GameDevice(FirestoreManager& manager) {
  RankingDevice d;
  // Without a stored id userId is empty; without a game manager the name, avatar and club keep
  // their defaults.
  d.player = [] {
    RankingPlayer p;
    p.userId = Prefs::HasKey(FirestoreManager::kUserIdKey)
                   ? Prefs::GetString(FirestoreManager::kUserIdKey)
                   : std::string();
    if (GameManagerGod* gm = GameManagerGod::Instance) {
      p.name = gm->playerName();
      p.avatar = gm->selectedCharacter();
      p.club = gm->equipedClubId();
    }
    return p;
  };
  d.now = [] { return ServerTime(); };
  // A mirror never written reads as "-", the same mark that is stored once a period's reward has
  // been handed over.
  d.readMirror = [](std::string_view key) {
    const std::string k(key);
    return Prefs::HasKey(k) ? Prefs::GetString(k) : std::string("-");
  };
  d.writeMirror = [](std::string_view key, const std::string& value) {
    Prefs::SetString(std::string(key), value);
  };
  // Going through UpdateUserFields keeps this write in order with the other field updates of the
  // user record.
  d.writeUserField = [&manager](std::string key, std::string value) {
    return manager.UpdateUserFields(std::move(key), db::FieldValue(std::move(value)));
  };
  d.handOver = [](bool isGlobal, const RankingInfo& info) {
    GameManagerGod* gm = GameManagerGod::Instance;
    if (gm == nullptr) {
      engine::Log::Warning("No game manager keeps the reward of ranking {}", info.id);
      return;
    }
    // A hand-over cut short before "-" was stored comes again at the next start: one pending
    // reward per period.
    const auto& pending =
        isGlobal ? gm->playerData.rewardRankingGlobal : gm->playerData.rewardRankingDaily;
    // Only id and group are compared. With ranking "A", group "1" pending, the same pair is
    // dropped even if its other values differ, while "A" with group "2" is added.
    const bool known = std::any_of(pending.begin(), pending.end(), [&](const RankingInfo& r) {
      return r.id == info.id && r.group == info.group;
    });
    if (!known) gm->AddRankingReward(isGlobal, info);
  };
  d.notifyAt = [](DateTime at) {
    GameManagerGod* gm = GameManagerGod::Instance;
    if (gm != nullptr && gm->hooks().sendNotification)
      gm->hooks().sendNotification(NotificationType::Ranking, at);
  };
  return d;
}

}  // namespace

// Built on first use, because the database client arrives only after start-up. The throw comes
// before anything is stored, so a later call can still succeed.
Rankings& FirestoreManager::rankings() {
  if (!rankings_) {
    if (db_ == nullptr) throw db::DbException(db::Unavailable("the database is not started"));
    rankings_ = std::make_unique<Rankings>(*db_, GameDevice(*this));
  }
  return *rankings_;
}

// The user id only decides whether to go on and is not passed along; the device's player callback
// reads the same preference again.
engine::Task<RankingInfo> FirestoreManager::GetAndCheckCurrentGlobalRanking() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return RankingInfo{};
  auto result = co_await Instance->rankings().CheckGlobal();
  co_return result;
}

engine::Task<RankingInfo> FirestoreManager::GetAndCheckCurrentDailyRanking() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return RankingInfo{};
  auto result = co_await Instance->rankings().CheckDaily();
  co_return result;
}

// A preamble that gave up also yields 0, so callers cannot take 0 as proof that the player has no
// points.
engine::Task<int32_t> FirestoreManager::GetGlobalRankingUserPoints() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return 0;
  auto result = co_await Instance->rankings().GlobalPoints();
  co_return result;
}

engine::Task<int32_t> FirestoreManager::GetDailyRankingUserPoints() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return 0;
  auto result = co_await Instance->rankings().DailyPoints();
  co_return result;
}

engine::Task<std::vector<UserPointsRequest>> FirestoreManager::GetGlobalRanking() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return std::vector<UserPointsRequest>{};
  auto result = co_await Instance->rankings().GlobalStandings();
  co_return result;
}

engine::Task<std::vector<UserPointsRequest>> FirestoreManager::GetDailyRanking() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return std::vector<UserPointsRequest>{};
  auto result = co_await Instance->rankings().DailyStandings();
  co_return result;
}

engine::Task<bool> FirestoreManager::AddMedalsToRanking(int32_t globalMedalsToAdd,
                                                        int32_t dailyMedalsToAdd) {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return false;
  auto result = co_await Instance->rankings().AddMedals(globalMedalsToAdd, dailyMedalsToAdd);
  co_return result;
}

engine::Task<bool> FirestoreManager::AddBattleMedalsToRanking(std::string battleId,
                                                              int32_t medals) {
  const std::optional<std::string> userId = co_await StandardPreamble();
  // Throws where AddMedalsToRanking returns false, so a caller can tell medals that were never
  // attempted from a false returned by AddBattleMedals.
  if (!userId) throw db::DbException(db::Unavailable("the player's user record is not in step"));
  auto result = co_await Instance->rankings().AddBattleMedals(std::move(battleId), medals);
  co_return result;
}

// Repeats the preamble's steps by hand because StandardPreamble gives up at once when the database
// is not started, while this polls every 0.1 s until it is. The ids are taken by value so that
// they outlive these suspensions and can be moved into Result.
engine::Task<std::vector<UserPointsRequest>> FirestoreManager::GetRankingResult(
    bool isGlobal, std::string rankingID, std::string groupID) {
  while (!Initialized()) co_await TaskHub::Get().Delay(0.1);
  co_await WaitDependencies();
  if (!Prefs::HasKey(kUserIdKey)) {
    engine::Log::Warning("Usuario não está sincronizado");
    co_return std::vector<UserPointsRequest>{};
  }
  auto result =
      co_await Instance->rankings().Result(isGlobal, std::move(rankingID), std::move(groupID));
  co_return result;
}

}  // namespace golf
