#pragma once

#include <cstdint>

#include "core/level_data.hpp"
#include "engine/core/object.hpp"

namespace engine {
class SpriteRenderer;
}

namespace golf {

// Base of every level object, the ball included: the object's record and its main sprite.
class BaseObject : public engine::Component {
 public:
  // Objects that lie flat on the floor (lowered blocks, floor switches, running machines).
  static constexpr int kFlatDrawingOrder = 3;

  // Lower objects draw in front: 100 minus the integer part of y.
  static int DrawingOrderFor(float y) { return 100 - static_cast<int>(y); }

  ObjectData objectData;
  // The main sprite; may be absent. Found on the object in Awake when the template left it unset.
  engine::SpriteRenderer* renderer = nullptr;

  void Awake() override;

  // Keeps the record, moves the object to its position and sets the drawing order.
  virtual void SetObjectState(const ObjectData& data);
};

// Capabilities through which switches and the editor act on objects.
class IColor {
 public:
  virtual ~IColor() = default;
  virtual void SetColor(int32_t _color) = 0;
};

class IRotate {
 public:
  virtual ~IRotate() = default;
  virtual void Rotate() = 0;
  virtual void SetRotation() = 0;
};

class ISwitch {
 public:
  virtual ~ISwitch() = default;
  virtual void ChangeState() = 0;
  virtual void SetState() = 0;
};

class IVelocity {
 public:
  virtual ~IVelocity() = default;
  virtual void SetVelocity(int32_t vel) = 0;
};

}  // namespace golf
