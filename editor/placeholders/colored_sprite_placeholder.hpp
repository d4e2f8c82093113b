#pragma once

#include <vector>

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// Kinds whose whole look is one sprite per colour (keys, levers, floor switches).
class ColoredSpritePlaceholder : public ObjectPlaceholder, public IColor {
 public:
  void SetObjectData(const ObjectData& _data) override;
  void SetColor(int32_t _color) override;

 protected:
  virtual const std::vector<engine::Sprite>& ColorSprites() const = 0;
};

}  // namespace golf
