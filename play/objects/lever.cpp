#include "play/objects/lever.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Lever::SetObjectState(const ObjectData& data) {
  // The lever keeps the drawing order of its template.
  const int order = renderer != nullptr ? renderer->sortingOrder : 0;
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = order;
  ShowState();
}

void Lever::Start() { switches = obstacles::SwitchesOfColor(gameObject(), objectData.color); }

void Lever::OnTriggerEnter2D(engine::Collider2D& other) {
  if (BallOf(other) == nullptr) return;
  isOn = !isOn;
  ShowState();
  obstacles::ChangeAll(switches);
}

void Lever::ShowState() {
  if (renderer == nullptr || leverSprites.empty()) return;
  const auto& pair = leverSprites[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) %
                                  leverSprites.size()];
  renderer->sprite = pair[isOn ? 1 : 0];
}

namespace kinds {

constexpr float kLeverTriggerRadius = 0.3f;
// Above the flat floor objects and below anything that stands.
constexpr int kLeverDrawingOrder = 4;

void BuildLever(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("lever", "lever_cyan_off.png"));
  sprite.size = {1, 1};
  sprite.sortingOrder = kLeverDrawingOrder;
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kLeverTriggerRadius);
  auto& lever = object.AddComponent<Lever>();
  lever.renderer = &sprite;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    lever.leverSprites.push_back({obstacles::ArtSprite("lever", "lever_{c}_off.png", color),
                                  obstacles::ArtSprite("lever", "lever_{c}_on.png", color)});
}

}  // namespace kinds
}  // namespace golf
