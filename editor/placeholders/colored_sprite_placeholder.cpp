/*
 * Stores a colour in the record and shows its sprite; a colour outside the table is still stored,
 * the sprite unchanged.
 */
#include "editor/placeholders/colored_sprite_placeholder.hpp"

namespace golf {

void ColoredSpritePlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  SetColor(_objectData.color);
}

void ColoredSpritePlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  if (const engine::Sprite* sprite = ColorEntry(ColorSprites(), _color)) Show(_renderer, *sprite);
}

}  // namespace golf
