#pragma once

#include <vector>

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// A triangle block. Nothing turns: each quarter turn shows one of two sprites, mirrored for the
// second half turn. `isActive` true is lowered (flat on the floor).
class TriangleBlockPlaceholder : public ObjectPlaceholder,
                                 public IRotate,
                                 public ISwitch,
                                 public IColor {
 public:
  bool isActive = false;
  std::vector<ColoredSprites> _activesColoredSprites;    // spriteStates: two per colour
  std::vector<ColoredSprites> _inactivesColoredSprites;  // spriteStates: two per colour

  void SetObjectData(const ObjectData& _data) override;
  void Rotate() override;
  void SetRotation() override { SetState(); }
  void ChangeState() override;
  void SetState() override;
  void SetColor(int32_t _color) override;
  bool StopsLaser() const override { return !isActive; }

 protected:
  // Lowered blocks lie flat under everything else.
  void ApplyDrawingOrder(int order) override;
};

}  // namespace golf
