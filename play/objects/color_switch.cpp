/*
 * Gives colour switches their shared look and behaviour: Start collects the objects of the
 * switch's colour, SwitchAll changes them, and SetOn records the state and shows it. A builder
 * calls AddColorSwitchLook first and passes the parts it returns to DressColorSwitch.
 */
#include "play/objects/color_switch.hpp"

#include <string>

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace golf {

void ColorSwitch::Start() { switches = obstacles::SwitchesOfColor(gameObject(), objectData.color); }

void ColorSwitch::SetOn(bool on) {
  isOn = on;
  ShowState();
}

void ColorSwitch::SwitchAll() { obstacles::ChangeAll(switches); }

void ColorSwitch::ShowState() {
  if (renderer == nullptr || stateSprites.empty()) return;
  // The remainder keeps the index inside the list: slot 5 with four pairs would use pair 1.
  const auto& pair = stateSprites[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) %
                                  stateSprites.size()];
  renderer->sprite = pair[isOn ? 1 : 0];
}

namespace kinds {

namespace {
// The {c} stays in the name as a placeholder for the colour, which is given to ArtSprite
// separately.
std::string StateFile(const ColorSwitchLook& look, const char* state) {
  return std::string(look.prefix) + "_{c}_" + state + ".png";
}
}  // namespace

ColorSwitchParts AddColorSwitchLook(engine::GameObject& object, const ColorSwitchLook& look) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite(look.folder, StateFile(look, "off")));
  sprite.size = look.size;
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(look.triggerRadius);
  return {&sprite, &trigger};
}

void DressColorSwitch(ColorSwitch& button, const ColorSwitchParts& parts,
                      const ColorSwitchLook& look) {
  button.renderer = parts.sprite;
  button.trigger = parts.trigger;
  // Pairs are added in colour order with "off" first, which is how ShowState indexes them.
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    button.stateSprites.push_back(
        {obstacles::ArtSprite(look.folder, StateFile(look, "off"), color),
         obstacles::ArtSprite(look.folder, StateFile(look, "on"), color)});
}

}  // namespace kinds
}  // namespace golf
