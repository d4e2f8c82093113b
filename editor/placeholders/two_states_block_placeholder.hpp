#pragma once

#include <vector>

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// A block switched between raised and lowered (`isActive` true is lowered).
class TwoStatesBlockPlaceholder : public ObjectPlaceholder, public ISwitch, public IColor {
 public:
  bool isActive = false;
  std::vector<ColoredSprites> _coloredSprites;  // spriteStates: raised, lowered

  void SetObjectData(const ObjectData& _data) override;
  void ChangeState() override;
  void SetState() override;
  void SetColor(int32_t _color) override;
  bool StopsLaser() const override { return !isActive; }
};

}  // namespace golf
