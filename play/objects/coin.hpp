#pragma once

#include <string>

#include "engine/anim/animator.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A star to collect: the level counts it when it starts, and the local ball's pick-ups count
// towards the level's all-coins result.
class Coin : public BaseObject, public engine::AnimationEventReceiver {
 public:
  engine::Collider2D* trigger = nullptr;
  engine::Animator* animator = nullptr;

  Coin() { wantsUpdate = false; }

  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnAnimationEvent(const std::string& name) override;
  void DestroyIt();

  bool taken() const { return taken_; }

 private:
  bool taken_ = false;
};

}  // namespace golf
