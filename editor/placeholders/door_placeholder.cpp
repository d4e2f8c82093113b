/*
 * Recolours both halves of a door from one table entry and gives them the same sorting order, so
 * neither layers apart from the other. A loaded record and a colour edit both end in SetColor.
 */
#include "editor/placeholders/door_placeholder.hpp"

#include "engine/render/sprite_renderer.hpp"

namespace golf {

void DoorPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  SetColor(_objectData.color);
}

void DoorPlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  if (const ColoredSprites* look = ColorEntry(sprites, _color)) {
    Show(bottomRenderer, look->bottomSprite);
    Show(topRenderer, look->topSprite);
  }
}

void DoorPlaceholder::ApplyDrawingOrder(int order) {
  ObjectPlaceholder::ApplyDrawingOrder(order);
  if (bottomRenderer != nullptr) bottomRenderer->sortingOrder = order;
  if (topRenderer != nullptr) topRenderer->sortingOrder = order;
}

}  // namespace golf
