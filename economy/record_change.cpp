/*
 * Moves coins and diamonds in the player's record and lets a group of such moves land together or
 * be undone. A RecordChange copies the whole record when it is made, and its destructor puts the
 * copy back unless Commit succeeded. A per-thread depth count tells the outermost step, which
 * writes the save, from steps nested in it, whose Commit writes nothing.
 */
#include "economy/record_change.hpp"

#include <limits>

#include "core/game_manager_god.hpp"

namespace golf {
namespace {

int& OpenDepth() {
  thread_local int depth = 0;
  return depth;
}

int32_t* Field(SaveData& save, Currency currency) {
  switch (currency) {
    case Currency::Coin: return &save.totalCoins;
    case Currency::Diamond: return &save.totalDiamonds;
    case Currency::RewardedAd: return nullptr;
  }
  return nullptr;
}

}  // namespace

int32_t Balance(const SaveData& save, Currency currency) {
  switch (currency) {
    case Currency::Coin: return save.totalCoins;
    case Currency::Diamond: return save.totalDiamonds;
    case Currency::RewardedAd: return 0;
  }
  return 0;
}

bool CanAfford(const SaveData& save, Price price) {
  if (price.amount < 0) return false;
  // A price of 0 passes even in RewardedAd; Pay then finds no field and subtracts nothing.
  if (price.amount == 0) return true;
  const bool spendable = price.currency == Currency::Coin || price.currency == Currency::Diamond;
  return spendable && Balance(save, price.currency) >= price.amount;
}

void AddCurrency(SaveData& save, Currency currency, int32_t amount) {
  int32_t* field = Field(save, currency);
  if (field == nullptr || amount <= 0) return;
  // Compares with the room left, since the sum itself could overflow: at 2147483600, adding 100
  // would pass the limit, so the total becomes 2147483647.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  *field = *field > kMax - amount ? kMax : *field + amount;
}

RecordChange::RecordChange(GameManagerGod& gm) : gm_(gm), before_(gm.playerData) { ++OpenDepth(); }

RecordChange::~RecordChange() {
  --OpenDepth();
  // An outer step that is not committed also undoes the inner ones that were, as its copy is
  // older.
  if (!committed_) gm_.playerData = std::move(before_);
}

bool RecordChange::Commit() {
  if (committed_) return true;
  // An inner step is saved by the one around it, which also puts it back if that fails.
  const bool saved = OpenDepth() > 1 || gm_.SavePlayerData();
  if (!saved) return false;
  committed_ = true;
  return true;
}

bool RecordChange::Open() { return OpenDepth() > 0; }

bool SavePlayer(GameManagerGod& gm) { return RecordChange::Open() || gm.SavePlayerData(); }

ChangeResult Pay(GameManagerGod& gm, Price price, const std::function<bool()>& grant) {
  if (!CanAfford(gm.playerData, price)) return ChangeResult::kTooExpensive;
  RecordChange change(gm);
  if (int32_t* field = Field(gm.playerData, price.currency)) *field -= price.amount;
  if (grant && !grant()) return ChangeResult::kNotPossible;
  return change.Commit() ? ChangeResult::kDone : ChangeResult::kNotSaved;
}

}  // namespace golf
