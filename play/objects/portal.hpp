#pragma once

#include "engine/core/object.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace golf {

// One of a pair of portals of the same colour: a ball that enters one comes out of the other
// with its velocity. `isActive` true means switched off.
class Portal : public BaseObject, public ISwitch, public IColor {
 public:
  bool isActive = true;
  engine::Weak<Portal> otherPortal;
  // Set on the portal a ball has just arrived at, until the ball leaves it.
  bool ballTeleported = false;
  engine::GameObject* effect = nullptr;
  engine::Animator* animator = nullptr;

  Portal() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;

  void ChangeState() override;
  void SetState() override;
  void SetColor(int32_t _color) override;

  // The other portal of this side and colour, or null.
  Portal* FindPartner() const;
};

}  // namespace golf
