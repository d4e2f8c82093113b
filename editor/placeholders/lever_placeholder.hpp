#pragma once

#include "editor/placeholders/colored_sprite_placeholder.hpp"

namespace golf {

// A lever: switches every switchable object of its colour in play.
class LeverPlaceholder : public ColoredSpritePlaceholder {
 public:
  std::vector<engine::Sprite> leverColor;

 protected:
  const std::vector<engine::Sprite>& ColorSprites() const override { return leverColor; }
};

}  // namespace golf
