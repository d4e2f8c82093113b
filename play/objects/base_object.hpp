#pragma once

#include <cstdint>

#include "core/level_data.hpp"
#include "engine/core/object.hpp"
#include "play/drawing_order.hpp"

namespace engine {
class SpriteRenderer;
}

namespace golf {

// Base of every level object, the ball included: the object's record and its main sprite.
class BaseObject : public engine::Component {
 public:
  // Objects that lie flat on the floor (lowered blocks, floor switches, running machines).
  static constexpr int kFlatDrawingOrder = drawing_order::kFlat;

  // Lower objects draw in front (drawing_order::Standing).
  static int DrawingOrderFor(float y) { return drawing_order::Standing(y); }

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
