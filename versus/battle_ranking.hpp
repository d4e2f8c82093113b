#pragma once

// Battles and the rankings (RankingManager). A won battle's medals wait in the preferences under
// "BattleMedalsToRank" from before the player's record is saved with the win until the server
// has counted them. The server counts each battle id once, so sending a battle again (after a
// crash, or an answer that was lost) never counts it twice, and a battle stays queued until an
// answer says it is counted.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"

namespace golf {

struct RankedBattle {
  std::string battleId;
  int32_t medals = 0;

  static constexpr auto Fields() {
    using R = RankedBattle;
    using json_io::Field;
    return std::tuple{Field{"battleId", &R::battleId}, Field{"medals", &R::medals}};
  }
  bool operator==(const RankedBattle& o) const { return json_io::SameFields(*this, o); }
};

struct RankedBattleQueue {
  std::vector<RankedBattle> battles;  // oldest first

  static constexpr auto Fields() {
    using R = RankedBattleQueue;
    using json_io::Field;
    return std::tuple{Field{"battles", &R::battles}};
  }
};

inline constexpr const char* kBattleMedalsToRankKey = "BattleMedalsToRank";

// The battles waiting for the rankings; an unreadable queue is logged and read as empty.
std::vector<RankedBattle> QueuedBattleMedals();
// Queues a won battle's medals (> 0); a battle already queued is not queued twice. False when
// the preferences could not be written.
bool QueueBattleMedals(const std::string& battleId, int32_t medals);
// Sends the queue to the rankings, oldest first and one battle at a time, unless a send is under
// way or the game runs no ranking manager. A battle leaves the queue once the server holds it;
// a failure keeps it and the ones after it for the next call (every opening of the menu).
void SendBattleMedals();
// Whether a send is under way.
bool SendingBattleMedals();

// The lobby's figures: none while the ranking manager has not read the rankings.
std::optional<int32_t> GlobalMedals();
std::optional<int32_t> DailyMedals();
std::optional<std::chrono::seconds> GlobalTimeLeft();
std::optional<std::chrono::seconds> DailyTimeLeft();

}  // namespace golf
