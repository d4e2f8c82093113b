#pragma once

#include "engine/core/math.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace golf {

// A conveyor belt: while on, it speeds a ball up along its direction to at most
// `maxVelocity`. `isActive` true means switched off.
class RunningMachine : public BaseObject, public ISwitch {
 public:
  bool isActive = false;
  engine::Vector2 direction{1, 0};
  float force = 0;
  float maxVelocity = 3;
  engine::Animator* animator = nullptr;

  RunningMachine() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void ChangeState() override;
  void SetState() override;
  void OnTriggerStay2D(engine::Collider2D& other) override;

  // The ball's velocity after one physics step on the belt (before drag).
  engine::Vector2 Push(engine::Vector2 velocity, float mass, float dt) const;
};

}  // namespace golf
