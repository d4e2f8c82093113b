#pragma once

#include <cstdint>
#include <vector>

#include "core/character_data.hpp"
#include "core/club.hpp"
#include "core/save_data.hpp"
#include "economy/economy_content.hpp"
#include "economy/item_rules.hpp"
#include "economy/record_change.hpp"

namespace golf {

class GameManagerGod;

// What one slice pays.
struct RoulettePrize {
  RouletRewardType type = RouletRewardType::Coin_1;
  int32_t coins = 0;
  int32_t diamonds = 0;
  int32_t charBoxes = 0;
  int32_t clubBoxes = 0;
};
RoulettePrize PrizeOf(const RouletteContent& wheel, RouletRewardType type);

// Whether a random draw may stop on the slice: box slices only while a box can be won.
bool SliceWinnable(RouletRewardType type, const std::vector<Club>& clubs,
                   const std::vector<CharacterData>& characters, const SaveData& save);

// The slice of the next spin: `requested` clamped into the wheel when it is 0 or more, else a
// uniform draw over the slices that can be won (the odds of drawing again until one fits).
// A wheel on which nothing can be won draws over every slice.
int32_t ChooseSlice(const RouletteContent& wheel, const std::vector<Club>& clubs,
                    const std::vector<CharacterData>& characters, const SaveData& save,
                    int32_t requested, const Pick& pick);

// A pull of the lever, decided and saved before the wheel turns: one ticket is spent and the
// prize of `slice` added (boxes wait in the record's counters) in one save.
struct LeverPull {
  ChangeResult result = ChangeResult::kNotPossible;
  int32_t slice = 0;
  RoulettePrize prize;
};
LeverPull PushLever(GameManagerGod& gm, const RouletteContent& wheel, int32_t slice);

// The turning wheel: from the start angle it speeds up over 45 degrees, then slows linearly
// towards 1 % of the top speed as it nears the target, never below 0.025 degrees a second.
class WheelSpin {
 public:
  static constexpr float kRamp = 45;
  static constexpr float kCrawl = 0.025f;

  // Angle of one slice and the centre of slice i for a wheel of `slices`.
  static float ItemAngleSize(int32_t slices) { return 360.0f / static_cast<float>(slices); }
  static float SliceCentre(int32_t slice, int32_t slices);
  // Whole turns of the start angle, plus `rotateCount` turns, plus the slice's centre.
  static float TargetAngle(float startAngle, int32_t slice, int32_t slices, int32_t rotateCount);

  WheelSpin(float startAngle, float targetAngle, float vel);
  // Advances by dt seconds; false once the target is reached.
  bool Step(float dt);
  float angle() const { return angle_; }
  float target() const { return target_; }
  bool done() const { return angle_ >= target_; }

 private:
  float start_;
  float target_;
  float vel_;
  float angle_;
  float speed_ = 0;  // the speed factor s, 0..1
  bool accelerating_ = true;
};

}  // namespace golf
