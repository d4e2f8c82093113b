/*
 * Shows a portal's colour and switch state by playing a named clip. Each setter updates the record
 * first, then SetState redraws from it and isActive. True means off: colour 2 plays
 * Color2Desativado and portalFx is hidden.
 */
#include "editor/placeholders/portal_placeholder.hpp"

#include "engine/anim/animator.hpp"

namespace golf {

std::string PortalPlaceholder::ClipName(int32_t color, bool switchedOff) {
  return "Color" + std::to_string(color) + (switchedOff ? "Desativado" : "");
}

void PortalPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  isActive = _objectData.isActive;
  SetState();
}

void PortalPlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  SetState();
}

void PortalPlaceholder::ChangeState() {
  isActive = !isActive;
  _objectData.isActive = isActive;
  SetState();
}

void PortalPlaceholder::SetState() {
  if (portalFx != nullptr) portalFx->SetActive(!isActive);
  if (animator != nullptr) animator->Play(ClipName(_objectData.color, isActive));
}

}  // namespace golf
