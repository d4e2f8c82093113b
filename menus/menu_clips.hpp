#pragma once

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/core/math.hpp"

namespace engine::ui {
class Image;
}

namespace golf {

// The animation states of the menus' content, built once and shared by every copy.

// Level buttons: "EmptyState" (locked, still), "ColorShift" (open: a slow pulse), "Idle"
// (completed, still) and "PopButtonAnim" (the press).
std::shared_ptr<const engine::AnimatorController> LevelButtonClips();

// Goal bars of the finish screen: "ColorShift" (achieved now: the glow pulses) and
// "WhiteColor" (still and plain).
std::shared_ptr<const engine::AnimatorController> GoalBarClips();

// "Shine": a gleam that sweeps across the object now and then.
std::shared_ptr<const engine::AnimatorController> ShineClips();

// What the pulsing states tint, on the animated object.
class PulseTargets : public engine::Component {
 public:
  engine::ui::Image* glow = nullptr;
  engine::ui::Image* face = nullptr;
  PulseTargets() { wantsUpdate = false; }
};

}  // namespace golf
