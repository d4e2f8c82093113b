/*
 * Shows a block as one of two sprites of its colour, redrawn after each edit of the record.
 */
#include "editor/placeholders/two_states_block_placeholder.hpp"

namespace golf {

void TwoStatesBlockPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  isActive = _objectData.isActive;
  SetState();
}

void TwoStatesBlockPlaceholder::ChangeState() {
  isActive = !isActive;
  _objectData.isActive = isActive;
  SetState();
}

void TwoStatesBlockPlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  SetState();
}

void TwoStatesBlockPlaceholder::SetState() {
  const ColoredSprites* set = ColorEntry(_coloredSprites, _objectData.color);
  // Index 1 must exist before it is read; a colour without both sprites leaves the last look
  // standing.
  if (set == nullptr || set->spriteStates.size() < 2) return;
  Show(_renderer, set->spriteStates[isActive ? 1 : 0]);
}

}  // namespace golf
