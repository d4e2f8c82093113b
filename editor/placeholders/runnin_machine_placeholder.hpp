#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace engine {
class Animator;
}

namespace golf {

// A running machine (a conveyor belt). The whole belt turns in quarter turns; the record's
// `isActive` true is the switched-off look.
class RunninMachinePlaceholder : public ObjectPlaceholder,
                                 public IRotate,
                                 public IColor,
                                 public ISwitch {
 public:
  engine::Animator* animator = nullptr;

  void SetObjectData(const ObjectData& _data) override;
  void Rotate() override;
  void SetRotation() override;
  void SetColor(int32_t _color) override;
  void ChangeState() override;
  void SetState() override;
};

}  // namespace golf
