#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/obstacle_common.hpp"

namespace engine {
class Collider2D;
class SpriteRenderer;
}  // namespace engine

namespace golf {

// What a lever and a floor button share: an off and an on picture per colour, and the
// switchable objects of its colour on its side, which it switches when a ball sets it off.
class ColorSwitch : public BaseObject {
 public:
  bool isOn = false;
  std::vector<obstacles::SwitchTarget> switches;
  // Off (0) and on (1) pictures, by colour.
  std::vector<std::array<engine::Sprite, 2>> stateSprites;
  engine::Collider2D* trigger = nullptr;

  ColorSwitch() { wantsUpdate = false; }

  void Start() override;

 protected:
  void SetOn(bool on);
  // ChangeState() on every switchable object of its colour and side.
  void SwitchAll();
  void ShowState();
};

namespace kinds {

// The look and the trigger of a switch: "art/objects/<folder>/<prefix>_<colour>_off.png" and
// "…_on.png" drawn `size` cells wide over a round trigger.
struct ColorSwitchLook {
  std::string_view folder;
  std::string_view prefix;
  engine::Vector2 size;
  float triggerRadius = 0;
};
struct ColorSwitchParts {
  engine::SpriteRenderer* sprite = nullptr;
  engine::Collider2D* trigger = nullptr;
};
ColorSwitchParts AddColorSwitchLook(engine::GameObject& object, const ColorSwitchLook& look);
void DressColorSwitch(ColorSwitch& button, const ColorSwitchParts& parts,
                      const ColorSwitchLook& look);

// A switch of kind T (a ColorSwitch) on `object`: its look, its trigger, then the component.
template <class T>
T& BuildColorSwitch(engine::GameObject& object, const ColorSwitchLook& look) {
  const ColorSwitchParts parts = AddColorSwitchLook(object, look);
  T& button = object.AddComponent<T>();
  DressColorSwitch(button, parts, look);
  return button;
}

}  // namespace kinds
}  // namespace golf
