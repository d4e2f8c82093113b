/*
 * Decides what a spin pays and how the wheel moves, without touching the scene. ChooseSlice gives
 * an index, PushLever turns it into a prize and books that with the ticket in one RecordChange,
 * and WheelSpin, which knows nothing of prizes, works out the angle of each frame on the way to
 * the slice's centre.
 */
#include "economy/roulette_rules.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_manager_god.hpp"

namespace golf {

RoulettePrize PrizeOf(const RouletteContent& wheel, RouletRewardType type) {
  RoulettePrize prize;
  prize.type = type;
  const int32_t amount = wheel.AmountOf(type);
  switch (type) {
    case RouletRewardType::Coin_1:
    case RouletRewardType::Coin_2: prize.coins = amount; break;
    case RouletRewardType::Diamond_1:
    case RouletRewardType::Diamond_2: prize.diamonds = amount; break;
    case RouletRewardType::CharBox: prize.charBoxes = 1; break;
    case RouletRewardType::ClubBox: prize.clubBoxes = 1; break;
  }
  return prize;
}

bool SliceWinnable(RouletRewardType type, const std::vector<Club>& clubs,
                   const std::vector<CharacterData>& characters, const SaveData& save) {
  if (type == RouletRewardType::ClubBox) return CanWinClubBox(clubs, save);
  if (type == RouletRewardType::CharBox) return CanWinCharBox(characters, save);
  return true;
}

int32_t ChooseSlice(const RouletteContent& wheel, const std::vector<Club>& clubs,
                    const std::vector<CharacterData>& characters, const SaveData& save,
                    int32_t requested, const Pick& pick) {
  const auto slices = static_cast<int32_t>(wheel.items.size());
  if (slices == 0) return 0;
  // On a wheel of 8 slices, a request for 9 gives 7.
  if (requested >= 0) return std::min(requested, slices - 1);
  std::vector<int32_t> fits;
  for (int32_t i = 0; i < slices; ++i)
    if (SliceWinnable(wheel.items[static_cast<size_t>(i)], clubs, characters, save))
      fits.push_back(i);
  if (fits.empty()) return pick(slices);
  // The result of pick is used as an index unchecked, so it must lie below the count passed in.
  return fits[static_cast<size_t>(pick(static_cast<int32_t>(fits.size())))];
}

LeverPull PushLever(GameManagerGod& gm, const RouletteContent& wheel, int32_t slice) {
  LeverPull pull;
  if (wheel.items.empty()) return pull;
  pull.slice = std::clamp(slice, 0, static_cast<int32_t>(wheel.items.size()) - 1);
  pull.prize = PrizeOf(wheel, wheel.items[static_cast<size_t>(pull.slice)]);
  RecordChange change(gm);
  // Without a ticket the result stays kNotPossible, and the uncommitted change puts the record
  // back.
  if (!gm.ConsumeTicket()) return pull;
  SaveData& save = gm.playerData;
  AddCurrency(save, Currency::Coin, pull.prize.coins);
  AddCurrency(save, Currency::Diamond, pull.prize.diamonds);
  save.charBox += pull.prize.charBoxes;
  save.clubBox += pull.prize.clubBoxes;
  pull.result = change.Commit() ? ChangeResult::kDone : ChangeResult::kNotSaved;
  return pull;
}

float WheelSpin::SliceCentre(int32_t slice, int32_t slices) {
  const float size = ItemAngleSize(slices);
  return size * static_cast<float>(slice) + size / 2;
}

float WheelSpin::TargetAngle(float startAngle, int32_t slice, int32_t slices, int32_t rotateCount) {
  // From 427.5 to slice 3 of 8 with 5 turns: 157.5 + 360 + 1800 = 2317.5.
  const float wholeTurns = startAngle - std::fmod(startAngle, 360.0f);
  return SliceCentre(slice, slices) + wholeTurns + 360.0f * static_cast<float>(rotateCount);
}

WheelSpin::WheelSpin(float startAngle, float targetAngle, float vel)
    : start_(startAngle), target_(targetAngle), vel_(vel), angle_(startAngle) {}

bool WheelSpin::Step(float dt) {
  if (done()) return false;
  if (accelerating_ && speed_ < 1) {
    // The speed follows the angle: from a start of 0 the wheel first moves by kCrawl alone, and at
    // 22.5 the factor is 0.5.
    speed_ = std::clamp(angle_ / (start_ + kRamp), 0.0f, 1.0f);
  } else {
    accelerating_ = false;
    // For a target of 1845, angle 945 gives s = 1 - 900 / 1800 = 0.5 and a speed_ of 0.505.
    const float s = 1 - (angle_ - kRamp) / (target_ - kRamp);
    speed_ = s < 0 ? 0.01f : 0.01f + 0.99f * std::min(s, 1.0f);
  }
  const float turn = (vel_ - kCrawl) * std::clamp(speed_, 0.0f, 1.0f) + kCrawl;
  // A long dt cannot overshoot: the clamp stops at target_ exactly, and done() turns true.
  angle_ = std::clamp(angle_ + dt * turn, start_, target_);
  return !done();
}

}  // namespace golf
