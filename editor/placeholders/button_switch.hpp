#pragma once

#include "editor/placeholders/colored_sprite_placeholder.hpp"

namespace golf {

// The placeholder of a floor switch: switches the objects of its colour when the ball rolls on.
class ButtonSwitch : public ColoredSpritePlaceholder {
 public:
  std::vector<engine::Sprite> buttonColor;

 protected:
  const std::vector<engine::Sprite>& ColorSprites() const override { return buttonColor; }
};

}  // namespace golf
