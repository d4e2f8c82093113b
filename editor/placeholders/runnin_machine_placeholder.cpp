/*
 * Keeps a belt's record and its look in step: each edit writes `_objectData` first and then
 * redraws from it. Colour and on/off state together choose one animator clip, while rotation goes
 * to the transform.
 */
#include "editor/placeholders/runnin_machine_placeholder.hpp"

#include "editor/editor_rules.hpp"
#include "editor/placeholders/portal_placeholder.hpp"
#include "engine/anim/animator.hpp"

namespace golf {

void RunninMachinePlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  SetRotation();
  SetState();
}

void RunninMachinePlaceholder::Rotate() {
  _objectData.rotation = editor_rules::NextQuarterTurn(_objectData.rotation);
  SetRotation();
}

void RunninMachinePlaceholder::SetRotation() {
  // Stored angles are clockwise, so a stored 90 becomes -90 here.
  transform().SetLocalRotation(-static_cast<float>(_objectData.rotation));
}

void RunninMachinePlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  SetState();
}

void RunninMachinePlaceholder::ChangeState() {
  _objectData.isActive = !_objectData.isActive;
  SetState();
}

void RunninMachinePlaceholder::SetState() {
  if (animator != nullptr)
    animator->Play(PortalPlaceholder::ClipName(_objectData.color, _objectData.isActive));
}

}  // namespace golf
