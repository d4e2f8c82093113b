#pragma once

#include "editor/placeholders/colored_sprite_placeholder.hpp"

namespace golf {

// A key: opens the doors of its colour in play.
class KeyPlaceholder : public ColoredSpritePlaceholder {
 public:
  std::vector<engine::Sprite> keySprites;

 protected:
  const std::vector<engine::Sprite>& ColorSprites() const override { return keySprites; }
};

}  // namespace golf
