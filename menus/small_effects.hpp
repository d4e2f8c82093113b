#pragma once

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace golf {

// Turns its object by 1 degree about its own z axis every 0.01 seconds while enabled.
class RotateAnimation : public engine::Component {
 public:
  static constexpr double kStepSeconds = 0.01;
  static constexpr float kStepDegrees = 1;

  RotateAnimation() { wantsUpdate = false; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Turn();
};

// Plays its animator's "Shine" from a random point of the cycle whenever it is enabled, so
// shining things beside each other do not pulse in step.
class Shine : public engine::Component {
 public:
  static constexpr const char* kState = "Shine";
  engine::Animator* animator = nullptr;  // the object's own when left empty

  Shine() { wantsUpdate = false; }
  void OnEnable() override;
};

// Destroys its object; called from the end of an animation.
class AutoDestroy : public engine::Component, public engine::AnimationEventReceiver {
 public:
  static constexpr const char* kEvent = "DestroyIt";
  AutoDestroy() { wantsUpdate = false; }
  void DestroyIt();
  void OnAnimationEvent(const std::string& name) override;
};

// Hides its object; called from the end of an animation.
class SetActiveFalse : public engine::Component, public engine::AnimationEventReceiver {
 public:
  static constexpr const char* kEvent = "DisableThisObject";
  SetActiveFalse() { wantsUpdate = false; }
  void DisableThisObject();
  void OnAnimationEvent(const std::string& name) override;
};

}  // namespace golf
