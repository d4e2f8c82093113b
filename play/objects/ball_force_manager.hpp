#pragma once

#include <cstdint>
#include <string>

#include "core/club.hpp"
#include "engine/core/object.hpp"

namespace golf {

class WorldLabel;

// Turns the pull into the strength and spread shown to the player and draws the aiming arrow.
class BallForceManager : public engine::Component {
 public:
  static constexpr float arrowHeightMin = 0.25f;
  static constexpr float arrowHeightMax = 2;
  static constexpr float arrowWidthMax = 2;

  struct ForceAndAccuracy {
    float force = 0;       // strength, 0..maximum
    float unaccuracy = 0;  // spread, only shown
  };

  // The club and level the ranges were last computed for.
  int32_t clubId = -1;
  int32_t clubLevel = -1;
  RangeValue rangeForce;
  float accuracyRange = 0;
  float accuracyInit = 0;
  float controlRange = 0;

  // Parts, set by the template.
  engine::GameObject* strengthCircle = nullptr;
  engine::Transform* arrowHolder = nullptr;
  engine::Transform* arrowSprite = nullptr;      // the body: its width follows the spread
  engine::Transform* arrowHead = nullptr;        // kept at its own size at the arrow's tip
  engine::Transform* percentagePivot = nullptr;  // its first child is where the label starts
  WorldLabel* percentageLabel = nullptr;

  BallForceManager() { wantsUpdate = false; }

  // The strongest shot `club` gives at `level`: 1 + 9 x its Control percentage.
  static float MaxStrength(const Club& club, int32_t level);
  // The same at the club's level in the running game's record.
  static float MaxStrength(const Club& club);

  // `angle`: degrees from up, clockwise; `raw`: squared pull over magnitudeFactor, 1..10.
  ForceAndAccuracy SetForceAndAccuracy(float angle, float raw, const Club& club, int32_t level);
  // The club's level from the player's record.
  ForceAndAccuracy SetForceAndAccuracy(float angle, float raw, const Club& club);

  void ShowArrow();
  void HideArrow();
  bool arrowShown() const { return arrowShown_; }
  // The label's text: the strength as a share of the club's maximum, e.g. "90%".
  const std::string& labelText() const { return labelText_; }

 private:
  void ComputeRanges(const Club& club, int32_t level);

  bool arrowShown_ = false;
  std::string labelText_;
};

}  // namespace golf
