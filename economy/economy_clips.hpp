#pragma once

#include <memory>

#include "engine/anim/animator.hpp"

namespace engine::ui {
class Image;
}

namespace golf {

// Animation states of the economy screens, built once and shared by every copy.

// Boxes: "Idle" (a slow bob), "BoxOpening" (the club box shakes and bursts open) and
// "CharBoxOpening" (the character box rocks, then its lid flies off).
std::shared_ptr<const engine::AnimatorController> BoxClips();
// The prize wheel's lever knob: "Rest" and "LeverCanvasRoulet" (pulled down its slot and let
// go).
std::shared_ptr<const engine::AnimatorController> LeverClips();

// Where an animated element rests: the states move it relative to this place.
class RestPose : public engine::Component {
 public:
  engine::Vector3 position;
  RestPose() { wantsUpdate = false; }
};

// What the box states change, on the animated object.
class BoxLook : public engine::Component {
 public:
  engine::ui::Image* closed = nullptr;
  engine::ui::Image* opened = nullptr;
  engine::ui::Image* burst = nullptr;  // the flash when it opens
  BoxLook() { wantsUpdate = false; }
};

}  // namespace golf
