/*
 * Picks a block's sprite from its record: colour and state choose a set, then the quarter turn
 * chooses a sprite in it and whether it is mirrored. Each edit stores its value in `_objectData`
 * and ends in SetState, which works the look out afresh.
 */
#include "editor/placeholders/triangle_block_placeholder.hpp"

#include "editor/editor_rules.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/base_object.hpp"

namespace golf {

void TriangleBlockPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  // Must be copied before SetState, which reads `isActive` and not the record's flag.
  isActive = _objectData.isActive;
  SetState();
}

void TriangleBlockPlaceholder::Rotate() {
  _objectData.rotation = editor_rules::NextQuarterTurn(_objectData.rotation);
  SetState();
}

void TriangleBlockPlaceholder::ChangeState() {
  isActive = !isActive;
  _objectData.isActive = isActive;
  SetState();
}

void TriangleBlockPlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  SetState();
}

void TriangleBlockPlaceholder::ApplyDrawingOrder(int order) {
  ObjectPlaceholder::ApplyDrawingOrder(isActive ? BaseObject::kFlatDrawingOrder : order);
}

void TriangleBlockPlaceholder::SetState() {
  // Done before the early return, so a colour without sprites doesn't keep a change of state from
  // refreshing the order.
  RefreshDrawingOrder();
  const auto& table = isActive ? _activesColoredSprites : _inactivesColoredSprites;
  const ColoredSprites* set = ColorEntry(table, _objectData.color);
  if (set == nullptr || set->spriteStates.size() < 2 || _renderer == nullptr) return;
  switch (_objectData.rotation) {
    case 0:
      _renderer->sprite = set->spriteStates[0];
      _renderer->flipX = false;
      break;
    case 90:
      _renderer->sprite = set->spriteStates[1];
      _renderer->flipX = false;
      break;
    case 180:
      _renderer->sprite = set->spriteStates[1];
      _renderer->flipX = true;
      break;
    case 270:
      _renderer->sprite = set->spriteStates[0];
      _renderer->flipX = true;
      break;
    default: break;  // only quarter turns have a look
  }
}

}  // namespace golf
