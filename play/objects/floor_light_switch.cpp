/*
 * Handles a floor button that a ball can press once. The press plays its sound on the local side
 * only, marks the button on, disables the trigger and then switches the matching objects through
 * the shared switch base.
 */
#include "play/objects/floor_light_switch.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void FloorLightSwitch::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
  ShowState();
}

void FloorLightSwitch::OnTriggerEnter2D(engine::Collider2D& other) {
  // The isOn test refuses a second press even when no trigger is wired up.
  if (isOn || BallOf(other) == nullptr) return;
  obstacles::PlaySideSound(gameObject(), "floorButton");
  SetOn(true);
  if (trigger != nullptr) trigger->SetEnabled(false);
  SwitchAll();
}

namespace kinds {

constexpr float kSwitchTriggerRadius = 0.3f;

void BuildFloorLightSwitch(engine::GameObject& object) {
  BuildColorSwitch<FloorLightSwitch>(
      object, {"floor_switch", "switch", {0.9f, 0.9f}, kSwitchTriggerRadius});
}

}  // namespace kinds
}  // namespace golf
