#pragma once

#include <vector>

#include "editor/placeholders/object_placeholder.hpp"

namespace engine {
class Animator;
}

namespace golf {

// A door, drawn in two parts in the colour of the key that opens it.
class DoorPlaceholder : public ObjectPlaceholder, public IColor {
 public:
  engine::Animator* animator = nullptr;
  engine::SpriteRenderer* topRenderer = nullptr;
  engine::SpriteRenderer* bottomRenderer = nullptr;
  std::vector<ColoredSprites> sprites;  // topSprite and bottomSprite per colour

  DoorPlaceholder() { stopsLaser = true; }
  void SetObjectData(const ObjectData& _data) override;
  void SetColor(int32_t _color) override;

 protected:
  void ApplyDrawingOrder(int order) override;
};

}  // namespace golf
