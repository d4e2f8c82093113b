#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// What cannons and shooters share: a barrel that turns in quarter turns while the stored angle
// keeps counting past 360 (play reads it as an angle), and a speed step for turning in play.
class TurretPlaceholder : public ObjectPlaceholder, public IRotate, public IVelocity {
 public:
  // The turning barrel.
  engine::Transform* cannonTop = nullptr;

  void SetObjectData(const ObjectData& _data) override;
  void Rotate() override;
  void SetRotation() override;
  void SetVelocity(int32_t vel) override { _objectData.velocity = vel; }

 protected:
  void ApplyDrawingOrder(int order) override;
};

}  // namespace golf
