#pragma once

#include <cstdint>
#include <functional>

#include "core/save_data.hpp"
#include "economy/economy_content.hpp"

namespace golf {

class GameManagerGod;

// A price in one of the game's own currencies (coins or diamonds).
struct Price {
  Currency currency = Currency::Coin;
  int32_t amount = 0;
};

// Coins or diamonds held; 0 for any other currency.
int32_t Balance(const SaveData& save, Currency currency);
bool CanAfford(const SaveData& save, Price price);
// Adds to coins or diamonds, stopping at the largest total a record holds.
void AddCurrency(SaveData& save, Currency currency, int32_t amount);

// How a purchase, an upgrade, a box or a prize ended.
enum class ChangeResult {
  kDone,          // changed and saved
  kTooExpensive,  // the balance is below the price: nothing changed
  kNotPossible,   // nothing to give (owned already, at the top level, unknown item...)
  kNotSaved,      // the record could not be stored: it was put back as it was
};

// Changes the player's record as one step that lands whole, saved once, or not at all: the
// record as it was is kept until the step is saved, and a step that is not saved (or not
// committed) is put back, so nothing shown changes. Saves asked for while a step is open
// (quest progress) wait for the step's own; a step opened inside another commits with it.
class RecordChange {
 public:
  explicit RecordChange(GameManagerGod& gm);
  ~RecordChange();
  RecordChange(const RecordChange&) = delete;
  RecordChange& operator=(const RecordChange&) = delete;

  // Saves the record (the outermost step does); false, with the record put back, when the
  // save failed.
  bool Commit();

  // Whether a step is open in the game running on this thread.
  static bool Open();

 private:
  GameManagerGod& gm_;
  SaveData before_;
  bool committed_ = false;
};

// Saves the player's record now, or with the step that is open.
bool SavePlayer(GameManagerGod& gm);

// Checks the balance first, then takes the price and applies `grant` in one saved step.
// `grant` returns false when there is nothing to give, which undoes the step.
ChangeResult Pay(GameManagerGod& gm, Price price, const std::function<bool()>& grant);

}  // namespace golf
