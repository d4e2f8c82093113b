/*
 * Lets a ball pick up a key and reports it to the doors that linked themselves to it. Doors fill
 * the list in their own Start; the key walks it once, tells each door that still exists, and then
 * destroys itself.
 */
#include "play/objects/key.hpp"

#include "engine/anim/tween.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/door.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Key::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  SetColor(data.color);
}

void Key::SetColor(int32_t _color) {
  // Doors compare colours in their Start, so a change after that repaints the key but leaves its
  // existing links as they are.
  objectData.color = _color;
  if (renderer == nullptr) return;
  renderer->sortingOrder = DrawingOrderFor(transform().position().y);
  if (!keySprites.empty())
    renderer->sprite =
        keySprites[static_cast<size_t>(obstacles::ColorSlot(_color)) % keySprites.size()];
}

void Key::OnTriggerEnter2D(engine::Collider2D& other) {
  if (taken_ || BallOf(other) == nullptr) return;
  // Set before the doors are told, so that a second ball entering the trigger cannot count this
  // key twice. A door's total allows for one call per key.
  taken_ = true;
  if (trigger != nullptr) trigger->SetEnabled(false);
  for (engine::Weak<Door>& door : doors)
    if (Door* d = door.get()) d->CollectKey();
  engine::Destroy(gameObject());
}

namespace kinds {

constexpr float kKeyTriggerRadius = 0.3f;

void BuildKey(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite =
      object.AddComponent<engine::SpriteRenderer>(obstacles::ArtSprite("key", "key_cyan.png"));
  sprite.size = {0.9f, 0.9f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kKeyTriggerRadius);
  auto& key = object.AddComponent<Key>();
  key.renderer = &sprite;
  key.trigger = &trigger;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    key.keySprites.push_back(obstacles::ArtSprite("key", "key_{c}.png", color));
  // The key bobs, so it reads as something to pick up.
  engine::Tween::Scale(object.transform(), {1.1f, 1.1f}, 0.7f)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetLink(object);
}

}  // namespace kinds
}  // namespace golf
