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

// The golfer of the in-game canvas: "Idle" (still), and "Playing" (the trigger "Playing"): a
// practice swing over and over, the club turning about its grip (ClubSwing) and the figure
// dipping into each stroke.
std::shared_ptr<const engine::AnimatorController> CharacterClips();

// The power-up feedback: "UseRewinder" (its icon winds back a whole turn) and "UseTrajectory"
// (its icon flies along an arc); both pop the notice in, hold it and fade it out.
std::shared_ptr<const engine::AnimatorController> PowerupFeedbackClips();

// The club of a swinging figure: where its grip is (its parent's canvas units) and how long it
// is, so that the swing turns it about its grip.
class ClubSwing : public engine::Component {
 public:
  engine::Vector2 grip;
  engine::Vector2 size;
  ClubSwing() { wantsUpdate = false; }
  // Places the club turned `degrees` (counter-clockwise) about its grip.
  void Turn(float degrees);
};

// What the pulsing states tint, on the animated object.
class PulseTargets : public engine::Component {
 public:
  engine::ui::Image* glow = nullptr;
  engine::ui::Image* face = nullptr;
  PulseTargets() { wantsUpdate = false; }
};

}  // namespace golf
