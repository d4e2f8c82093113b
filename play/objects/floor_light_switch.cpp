#include "play/objects/floor_light_switch.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void FloorLightSwitch::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
  ShowState();
}

void FloorLightSwitch::Start() {
  switches = obstacles::SwitchesOfColor(gameObject(), objectData.color);
}

void FloorLightSwitch::OnTriggerEnter2D(engine::Collider2D& other) {
  if (isOn || BallOf(other) == nullptr) return;
  obstacles::PlaySideSound(gameObject(), "floorButton");
  isOn = true;
  ShowState();
  if (trigger != nullptr) trigger->SetEnabled(false);
  obstacles::ChangeAll(switches);
}

void FloorLightSwitch::ShowState() {
  if (renderer == nullptr || buttonSprites.empty()) return;
  const auto& pair = buttonSprites[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) %
                                   buttonSprites.size()];
  renderer->sprite = pair[isOn ? 1 : 0];
}

namespace kinds {

constexpr float kSwitchTriggerRadius = 0.3f;

void BuildFloorLightSwitch(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("floor_switch", "switch_cyan_off.png"));
  sprite.size = {0.9f, 0.9f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kSwitchTriggerRadius);
  auto& button = object.AddComponent<FloorLightSwitch>();
  button.renderer = &sprite;
  button.trigger = &trigger;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    button.buttonSprites.push_back(
        {obstacles::ArtSprite("floor_switch", "switch_{c}_off.png", color),
         obstacles::ArtSprite("floor_switch", "switch_{c}_on.png", color)});
}

}  // namespace kinds
}  // namespace golf
