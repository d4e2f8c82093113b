#pragma once

// The rankings in the cloud database: joining and rolling over the global and daily periods,
// the daily groups of at most kDailyGroupSize, medals, standings and the results of finished
// periods. Written against the client interface only, so every backend runs the same rules.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cloud_records.hpp"
#include "core/packed_date.hpp"
#include "engine/core/task.hpp"
#include "online/db/client.hpp"

namespace golf {

inline constexpr int32_t kDailyGroupSize = 10;
inline constexpr int32_t kGlobalStandingsSize = 200;
inline constexpr int32_t kGlobalResultSize = 100;
// A period counts as finished this long before its end.
inline constexpr std::chrono::hours kRankingEarlyEnd{3};
// The ranking entries' field naming the last battle whose medals they counted.
inline constexpr const char* kLastBattleField = "LastBattle";

namespace ranking_paths {
inline constexpr const char* kGlobalHead = "Ranking/Global";
inline constexpr const char* kDailyHead = "Ranking/Daily";
std::string GlobalPeriod(std::string_view period);
std::string GlobalEntry(std::string_view period, std::string_view user);
std::string DailyPeriod(std::string_view period);
std::string DailyGroup(std::string_view period, std::string_view group);
std::string DailyEntry(std::string_view period, std::string_view group, std::string_view user);
}  // namespace ranking_paths

// Period dates. ---------------------------------------------------------------------------
struct Period {
  DateTime start{};
  DateTime end{};
  bool operator==(const Period&) const = default;
};
// End minus now minus the early end; a period is finished when this is zero or less.
Ticks RankingTimeLeft(const RankingInfo& info, DateTime now);
bool RankingFinished(const RankingInfo& info, DateTime now);
// The global period after `last`, as the first client past its end finds it at `now`: ends on
// last's weekday and time of day (the first such moment on or after today that is not last's
// own date), starts on last's start weekday and time of day, on or before today.
Period NextGlobalPeriod(Period last, DateTime now);
// The daily period after `last`: today at last's start time to tomorrow at last's end time.
Period NextDailyPeriod(Period last, DateTime now);
// A head document ("Current", "StartedAt", "EndAt", "Rewards") as the running period, id
// "Current" names. Throws DbException when a field is missing or of another kind.
RankingInfo RankingFromHead(const db::Snapshot& head);
// Entries in the query's order as standings: placing 1, 2, 3..., the player's entry marked.
std::vector<UserPointsRequest> Standings(const std::vector<db::Snapshot>& entries,
                                         std::string_view userId);

// What a ranking entry says of its player.
struct RankingPlayer {
  std::string userId;
  std::string name;
  int32_t avatar = 0;
  int32_t club = 0;
};

// The device's side of the rankings: who plays, the clock, and where the joined periods are
// mirrored. Empty functions do nothing (a mirror reads as "-").
struct RankingDevice {
  std::function<RankingPlayer()> player;
  std::function<DateTime()> now;
  // The preferences "CurrentGlobalRanking" / "CurrentDailyRanking": "-" or a period's JSON.
  std::function<std::string(std::string_view key)> readMirror;
  std::function<void(std::string_view key, const std::string& value)> writeMirror;
  // The user record's field of the same name, written after a global join without waiting
  // (the daily join writes it in its own commit).
  std::function<engine::Task<bool>(std::string key, std::string value)> writeUserField;
  // A finished period the player took part in, for its reward.
  std::function<void(bool isGlobal, const RankingInfo& info)> handOver;
  // The ranking's "about to end" notification.
  std::function<void(DateTime at)> notifyAt;
};

// The ranking operations of one device (one player) over one database client. Checks of the
// same ranking that overlap share one run, so a player never joins a period twice at once.
class Rankings {
 public:
  static constexpr const char* kGlobalKey = "CurrentGlobalRanking";
  static constexpr const char* kDailyKey = "CurrentDailyRanking";

  Rankings(db::Client& client, RankingDevice device)
      : client_(client), device_(std::move(device)) {}
  Rankings(const Rankings&) = delete;
  Rankings& operator=(const Rankings&) = delete;

  engine::Task<RankingInfo> CheckGlobal();
  engine::Task<RankingInfo> CheckDaily();
  engine::Task<int32_t> GlobalPoints();
  engine::Task<int32_t> DailyPoints();
  // The best kGlobalStandingsSize of the global period; the player's whole daily group.
  engine::Task<std::vector<UserPointsRequest>> GlobalStandings();
  engine::Task<std::vector<UserPointsRequest>> DailyStandings();
  // Both increments in one batch (amounts may be negative): both land or neither does.
  engine::Task<bool> AddMedals(int32_t globalMedals, int32_t dailyMedals);
  // A won battle's medals in both rankings, counted once however often it is sent: the commit
  // marks both entries with the battle's id, and a battle the global entry already names is
  // not counted again. True when counted now, false when it was counted before.
  engine::Task<bool> AddBattleMedals(std::string battleId, int32_t medals);
  // A given (usually finished) period: the global best kGlobalResultSize, or one daily group.
  engine::Task<std::vector<UserPointsRequest>> Result(bool isGlobal, std::string rankingId,
                                                      std::string groupId);

 private:
  engine::Task<RankingInfo> RunCheckGlobal();
  engine::Task<RankingInfo> RunCheckDaily();
  engine::Task<RankingInfo> JoinGlobal(DateTime now, RankingPlayer player);
  engine::Task<RankingInfo> JoinDaily(DateTime now, RankingPlayer player);
  // A stored period, or id "-" when there is none (or it does not read).
  RankingInfo Mirror(std::string_view key) const;
  RankingPlayer Player() const;
  DateTime Now() const;
  db::WriteFields EntryFields(const RankingPlayer& player, db::FieldValue medals) const;

  db::Client& client_;
  RankingDevice device_;
  std::optional<engine::Task<RankingInfo>> globalCheck_;
  std::optional<engine::Task<RankingInfo>> dailyCheck_;
};

}  // namespace golf
