#pragma once

#include "play/objects/base_object.hpp"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace golf {

// The goal: a ball that enters its trigger drops in, and the flag waves.
class Hole : public BaseObject {
 public:
  engine::Animator* flagAnimator = nullptr;
  engine::SpriteRenderer* flagRenderer = nullptr;

  Hole() { wantsUpdate = false; }
  void SetObjectState(const ObjectData& data) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
