#pragma once

// A battle's money, paid exactly once. The battle in play is kept in the preferences under
// "BattleInPlay" from the moment its fee is taken: first undecided, then with its outcome,
// written before the result screen shows anything. Settling applies the outcome to the player's
// record (prize, trophy, medals, counters) and saves the record in one write (the medals for
// the rankings are queued just before it, see battle_ranking.hpp); the record's
// `battlesPlayed` goes up in that same write, so a ticket whose count no longer matches the
// record is already paid and is only thrown away. A game killed anywhere in between settles the
// decided ticket at its next start and never pays one twice.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/json_fields.hpp"
#include "versus/battle_rules.hpp"

namespace golf {

class GameManagerGod;

struct BattleTicket {
  std::string battleId;
  int32_t battlesPlayed = 0;  // the record's count when the fee was taken
  int32_t world = 0;          // the challenge's world index (the medal bonus)
  int32_t battlePrize = 0;
  bool decided = false;
  bool won = false;
  bool localHasCompleted = false;
  int32_t medals = 0;  // won (> 0) or at stake in a loss (< 0)
  int32_t strokes = 0;
  int32_t oponentStrokes = 0;

  static constexpr auto Fields() {
    using R = BattleTicket;
    using json_io::Field;
    return std::tuple{Field{"battleId", &R::battleId},
                      Field{"battlesPlayed", &R::battlesPlayed},
                      Field{"world", &R::world},
                      Field{"battlePrize", &R::battlePrize},
                      Field{"decided", &R::decided},
                      Field{"won", &R::won},
                      Field{"localHasCompleted", &R::localHasCompleted},
                      Field{"medals", &R::medals},
                      Field{"strokes", &R::strokes},
                      Field{"oponentStrokes", &R::oponentStrokes}};
  }
  bool operator==(const BattleTicket& o) const { return json_io::SameFields(*this, o); }
};

// What settling did to the record, for the result screen to show.
struct BattleSettlement {
  bool paid = false;  // false: the ticket was already paid (or there was none)
  bool won = false;
  int32_t prize = 0;
  int32_t medals = 0;
  bool trofy = false;
};

inline constexpr const char* kBattleInPlayKey = "BattleInPlay";

// The ticket in the preferences; none when absent. An unreadable one is logged and dropped.
std::optional<BattleTicket> LoadBattleTicket();
bool StoreBattleTicket(const BattleTicket& ticket);
void DropBattleTicket();

// A new undecided ticket for the battle whose fee is about to be taken from `gm`'s record.
BattleTicket OpenBattleTicket(const GameManagerGod& gm, int32_t world, int32_t battlePrize);

// Writes the outcome of `end` into the stored ticket (deciding winner and medals) and settles
// it. Without a ticket of this record (a battle started without its fee) nothing is paid.
BattleSettlement DecideAndSettle(GameManagerGod& gm, const BattleEnd& end);

// Settles a decided ticket left by a game that stopped before paying it; drops a ticket that
// was paid or never decided (a battle abandoned in play is lost, its fee kept). Run when the
// menu opens.
std::optional<BattleSettlement> SettleLeftoverBattle(GameManagerGod& gm);

}  // namespace golf
