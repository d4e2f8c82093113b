#pragma once

#include <string>

#include "engine/anim/animator.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class BoxCollider2D;
struct Collision2D;
}  // namespace engine

namespace golf {

// A force-field block that gives way after one hit: the ball bounces off it once and the
// field switches off.
class BrakebleBlock : public BaseObject, public engine::AnimationEventReceiver {
 public:
  engine::BoxCollider2D* boxCollider = nullptr;
  engine::Animator* animator = nullptr;
  // The glowing field, hidden at the end of the break animation.
  engine::SpriteRenderer* glowRenderer = nullptr;

  BrakebleBlock() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnAnimationEvent(const std::string& name) override;
  void DesactiveRenderer();

  bool broken() const { return broken_; }

 private:
  bool broken_ = false;
};

}  // namespace golf
