#pragma once

#include <string>

#include "editor/placeholders/object_placeholder.hpp"

namespace engine {
class Animator;
}

namespace golf {

// A portal; portals pair by colour. `isActive` true is the switched-off look.
class PortalPlaceholder : public ObjectPlaceholder, public IColor, public ISwitch {
 public:
  bool isActive = false;
  engine::GameObject* portalFx = nullptr;
  engine::Animator* animator = nullptr;

  void SetObjectData(const ObjectData& _data) override;
  void SetColor(int32_t _color) override;
  void ChangeState() override;
  void SetState() override;

  // The clip of the current look: "Color" + colour, with "Desativado" when switched off.
  static std::string ClipName(int32_t color, bool switchedOff);
};

}  // namespace golf
