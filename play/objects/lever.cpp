/*
 * Flips a lever each time a ball enters its trigger, changing its own state first and then
 * switching the matching objects. Unlike the floor button it leaves its trigger enabled, so it can
 * be worked again and again.
 */
#include "play/objects/lever.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Lever::SetObjectState(const ObjectData& data) {
  // The lever keeps the drawing order of its template.
  const int order = renderer != nullptr ? renderer->sortingOrder : 0;
  BaseObject::SetObjectState(data);
  // The base call may set an order of its own, so the one saved above is put back after it.
  if (renderer != nullptr) renderer->sortingOrder = order;
  ShowState();
}

void Lever::OnTriggerEnter2D(engine::Collider2D& other) {
  if (BallOf(other) == nullptr) return;
  SetOn(!isOn);
  SwitchAll();
}

namespace kinds {

constexpr float kLeverTriggerRadius = 0.3f;

void BuildLever(engine::GameObject& object) {
  Lever& lever = BuildColorSwitch<Lever>(object, {"lever", "lever", {1, 1}, kLeverTriggerRadius});
  lever.renderer->sortingOrder = drawing_order::kFloorFitting;
}

}  // namespace kinds
}  // namespace golf
