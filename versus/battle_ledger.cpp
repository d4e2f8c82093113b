/*
 * Keeps the battle in play as a ticket in the prefs, so a result that was decided can still be
 * paid after the game stops. The ticket carries the player's battlesPlayed from when it was
 * opened, and it is payable only while the two counts agree. DecideAndSettle fixes the outcome in
 * the stored ticket and then pays it; SettleLeftoverBattle pays a decided ticket found later. Both
 * pay through Settle, which expects its caller to have checked the count.
 */
#include "versus/battle_ledger.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "core/identifier.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "versus/battle_ranking.hpp"

namespace golf {

namespace {

engine::Prefs& Stored() { return engine::App::Get().prefs(); }

BattleSettlement Settle(GameManagerGod& gm, const BattleTicket& ticket) {
  BattleSettlement paid;
  paid.paid = true;
  paid.won = ticket.won;
  paid.medals = ticket.medals;
  // The trofy depends on the local player having completed the level, not on winning, and AddTrofy
  // can still refuse it.
  if (ticket.localHasCompleted && gm.AddTrofy()) {
    paid.trofy = true;
    gm.battleTrofysToReceive += 1;
  }
  if (ticket.won) {
    paid.prize = ticket.battlePrize;
    gm.totalCoins() += ticket.battlePrize;
    // A negative total counts as zero: -1 with 5 medals won becomes 5, not 4.
    gm.totalBattleMedals() = std::max(gm.totalBattleMedals(), 0) + ticket.medals;
    // Queued before the save: a game stopped between the two settles again, and the queue
    // keeps one entry per battle.
    QueueBattleMedals(ticket.battleId, ticket.medals);
    gm.battleMedalsToReceive = ticket.medals;
    gm.winSequence() += 1;
    gm.wonLastBattle() = true;
  } else {
    gm.winSequence() = 0;
    gm.wonLastBattle() = false;
  }
  gm.AddBattle(ticket.won);
  gm.playerData.medalsToLose = 0;
  // The count moved on in this same write: from here the ticket reads as paid.
  if (gm.SavePlayerData()) {
    // Reached only after a successful save; otherwise the ticket stays stored for
    // SettleLeftoverBattle.
    DropBattleTicket();
    SendBattleMedals();
  }
  engine::Log::Message("Battle {} settled: won {}, prize {}, medals {}", ticket.battleId,
                       ticket.won, paid.prize, ticket.medals);
  return paid;
}

}  // namespace

std::optional<BattleTicket> LoadBattleTicket() {
  engine::Prefs& prefs = Stored();
  if (!prefs.HasKey(kBattleInPlayKey)) return std::nullopt;
  auto ticket = json_io::ReadText<BattleTicket>(prefs.GetString(kBattleInPlayKey));
  if (!ticket) {
    engine::Log::Error("The battle in play is unreadable ({}); it is dropped", ticket.error);
    DropBattleTicket();
    return std::nullopt;
  }
  return std::move(*ticket.value);
}

bool StoreBattleTicket(const BattleTicket& ticket) {
  auto text = json_io::WriteText(ticket);
  if (!text) return false;
  return Stored().SetString(kBattleInPlayKey, *text.value);
}

void DropBattleTicket() { Stored().DeleteKey(kBattleInPlayKey); }

// Only fills in the ticket; it becomes the battle in play once StoreBattleTicket has written it.
BattleTicket OpenBattleTicket(const GameManagerGod& gm, int32_t world, int32_t battlePrize) {
  BattleTicket ticket;
  ticket.battleId = NewIdentifier();
  ticket.battlesPlayed = gm.playerData.battlesPlayed;
  ticket.world = world;
  ticket.battlePrize = battlePrize;
  return ticket;
}

BattleSettlement DecideAndSettle(GameManagerGod& gm, const BattleEnd& end) {
  std::optional<BattleTicket> ticket = LoadBattleTicket();
  // A ticket opened at 12 battles is no longer payable once the count reads 13. The result still
  // says who won.
  if (!ticket || ticket->battlesPlayed != gm.playerData.battlesPlayed) {
    engine::Log::Warning("No unpaid battle in play: this result pays nothing");
    BattleSettlement none;
    none.won = PlayerWins(end);
    return none;
  }
  // A ticket already decided keeps its first outcome, whatever `end` says now.
  if (!ticket->decided) {
    ticket->decided = true;
    ticket->won = PlayerWins(end);
    ticket->localHasCompleted = end.localHasCompleted;
    ticket->medals = BattleMedals(end, ticket->won, ticket->world, gm.totalBattleMedals());
    ticket->strokes = end.strokes;
    ticket->oponentStrokes = end.oponentStrokes;
    // Stored before Settle touches the player's data, so a stop in between leaves a ticket that
    // pays these same numbers later.
    StoreBattleTicket(*ticket);
  }
  return Settle(gm, *ticket);
}

std::optional<BattleSettlement> SettleLeftoverBattle(GameManagerGod& gm) {
  std::optional<BattleTicket> ticket = LoadBattleTicket();
  // Medals a stopped game or a lost connection kept from the rankings go out now.
  if (!ticket) {
    SendBattleMedals();
    return std::nullopt;
  }
  // An undecided ticket has no outcome to pay, and one with another count is no longer payable;
  // both are dropped without touching coins or the win sequence.
  if (!ticket->decided || ticket->battlesPlayed != gm.playerData.battlesPlayed) {
    DropBattleTicket();
    SendBattleMedals();
    return std::nullopt;
  }
  engine::Log::Warning("Battle {} was decided but not paid: paying it now", ticket->battleId);
  return Settle(gm, *ticket);
}

}  // namespace golf
