#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cloud_records.hpp"
#include "core/packed_date.hpp"
#include "engine/core/system.hpp"
#include "engine/core/task.hpp"

namespace golf {

// The client side of both rankings: the running global and daily periods, the player's medals
// in each, and the last standings read. It watches the periods' ends and reads everything again
// when one ends, and it is the one way medals change (AddMedals). One per running game.
class RankingManager final : public engine::System {
 public:
  // The time checks: the first this long after initialisation, then at this interval
  // (seconds on the online layer's clock).
  static constexpr double kFirstCheck = 1;
  static constexpr double kCheckInterval = 30;
  // Between standings polls.
  static constexpr double kPoll = 0.1;
  // A SetData that failed is tried again after this long.
  static constexpr double kRetryRead = 30;

  static RankingManager& Instance();
  // Whether the running game has one yet (without creating it).
  static bool Exists();

  bool gettingData() const { return gettingData_; }
  bool DataReceived() const { return dataReceived_; }
  bool initializing() const { return initializing_; }
  bool IsInitialized() const { return initialized_; }
  // True until the first standings read has finished, and while one runs.
  bool IsGettingUsers() const { return gettingUsers_; }

  const RankingInfo& currentGlobalRanking() const { return currentGlobalRanking_; }
  const RankingInfo& currentDailyRanking() const { return currentDailyRanking_; }
  const std::vector<UserPointsRequest>& globalRankingUsers() const { return globalRankingUsers_; }
  const std::vector<UserPointsRequest>& dailyRankingUsers() const { return dailyRankingUsers_; }
  // Each runs CheckTime first.
  int32_t CurrentGlobalScore();
  int32_t CurrentDailyScore();

  // Time left in each ranking: its end minus the server time minus 3 hours (negative once it
  // has ended); none while the period is not known.
  std::optional<Ticks> GlobalTimeLeft() const;
  std::optional<Ticks> DailyTimeLeft() const;
  static std::optional<Ticks> TimeLeft(const RankingInfo& info, DateTime now);
  // Below zero minutes.
  static bool Ended(const RankingInfo& info, DateTime now);

  // Starts the initialisation (waits for the user record, reads, settles a pending medal loss,
  // starts the time checks); returns at once. Later calls do nothing.
  void Initialize();
  // Reads both periods and both scores; finishes at once while a read runs.
  engine::Task<void> SetData();
  // Reads both standings.
  engine::Task<void> GetRankings();
  // Adds (negative: takes) medals in both rankings; no score goes below 0. The server is told
  // without waiting.
  void AddMedals(int medals);
  // A won battle's medals (> 0) in both rankings, counted once by the server however often the
  // same battle is sent (FirestoreManager::AddBattleMedalsToRanking). The local scores move at
  // once and move back when the server had counted the battle before or could not be reached.
  // True once the server holds the medals (from this call or an earlier one); fails when it
  // cannot be reached.
  engine::Task<bool> AddMedals(int medals, std::string battleId);
  // Reads again when a ranking has ended.
  void CheckTime();
  // Clears both scores and reads again; nothing while a read runs.
  void ResetData();

  void EarlyUpdate() override;

 private:
  engine::Task<void> RunInitialize();
  void TakeBack(int medals);

  bool gettingData_ = false;
  bool dataReceived_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  bool gettingUsers_ = true;
  RankingInfo currentGlobalRanking_;
  std::vector<UserPointsRequest> globalRankingUsers_;
  RankingInfo currentDailyRanking_;
  std::vector<UserPointsRequest> dailyRankingUsers_;
  int32_t currentGlobalScore_ = 0;
  int32_t currentDailyScore_ = 0;

  std::optional<double> nextCheck_;  // on the online layer's clock
  std::optional<engine::Task<void>> initialize_;
  std::optional<engine::Task<void>> reading_;
  std::optional<engine::Task<void>> users_;
};

}  // namespace golf
