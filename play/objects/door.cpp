/*
 * Shows a gate in its colour and opens it once the keys linked to it have been taken. At start the
 * door searches its own side for keys of its colour, adds itself to each one's list and counts
 * them; a key later calls back when a ball takes it. The call that brings the count level with the
 * total turns the collider off and plays the opening clip. The builder wires up the renderers,
 * collider and animator that these methods use.
 */
#include "play/objects/door.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/key.hpp"
#include "play/objects/obstacle_common.hpp"

namespace golf {

void Door::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  ShowColor();
}

void Door::ShowColor() {
  const int order = DrawingOrderFor(transform().position().y);
  if (renderer != nullptr) renderer->sortingOrder = order;
  if (topRenderer != nullptr) topRenderer->sortingOrder = order;
  if (bottomRenderer != nullptr) bottomRenderer->sortingOrder = order;
  if (sprites.empty()) return;
  // ColorSlot turns an unknown colour into slot 0, and the modulo keeps the index inside a shorter
  // sprite list. The empty check above has to come first, or the modulo would divide by zero.
  const ColoredSprites& look =
      sprites[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) % sprites.size()];
  if (topRenderer != nullptr) topRenderer->sprite = look.topSprite;
  if (bottomRenderer != nullptr) bottomRenderer->sprite = look.bottomSprite;
}

void Door::Start() {
  for (Key* key : obstacles::SameSide<Key>(gameObject())) {
    if (key->objectData.color != objectData.color) continue;
    // The door makes the link, so a key needs no search of its own. The total rises once per link
    // and so matches the number of callbacks to expect.
    key->doors.emplace_back(this);
    ++totalKeys;
  }
}

void Door::CollectKey() {
  ++colletedKeys;
  // With two keys the first call stops at 1 < 2 and the second opens the door. Once open_ is set,
  // a further call changes nothing but the count.
  if (open_ || colletedKeys < totalKeys) return;
  open_ = true;
  if (doorCollider != nullptr) doorCollider->SetEnabled(false);
  if (animator != nullptr) {
    // BuildDoor leaves the animator disabled, so it is woken before the clip is asked for. The
    // name has to match a state from DoorController, such as DoorOpen0 for colour 0.
    animator->SetEnabled(true);
    animator->Play("DoorOpen" + std::to_string(objectData.color));
  }
}

namespace kinds {

namespace {

std::shared_ptr<const engine::AnimatorController> DoorController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    auto c = std::make_shared<engine::AnimatorController>();
    for (int32_t color = 0; color < obstacles::kColorCount; ++color) {
      // The gate sinks into the floor between its posts and its glow goes out.
      auto open = obstacles::MakeClip("DoorOpen" + std::to_string(color), 0.5f);
      // The track path has to match the name of the child that BuildDoor adds, or the clip would
      // have nothing to move.
      open->tracks.push_back(
          {"Top", engine::AnimatedProperty::ScaleY, Keys({{0, 1}, {0.1f, 1.08f}, {0.5f, 0}}), {}});
      open->tracks.push_back(
          {"Top", engine::AnimatedProperty::PositionY, Keys({{0, 0}, {0.5f, -0.3f}}), {}});
      open->tracks.push_back(
          {"Top", engine::AnimatedProperty::Alpha, Keys({{0, 1}, {0.3f, 0.8f}, {0.5f, 0}}), {}});
      c->AddState(open->name, open);
    }
    auto closed = obstacles::MakeClip("Closed", 1);
    c->AddState("Closed", closed);
    c->defaultState = "Closed";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildDoor(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& bottom = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("door", "door_cyan_bottom.png"));
  bottom.size = {1, 1};
  auto& box = object.AddComponent<engine::BoxCollider2D>();
  box.SetSize({1, 1});
  auto& top = obstacles::AddSpriteChild(object, "Top",
                                        obstacles::ArtSprite("door", "door_cyan_top.png"), {1, 1});
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = DoorController();
  // Shut doors hold still; the animator wakes when the door opens.
  animator.SetEnabled(false);
  auto& door = object.AddComponent<Door>();
  door.renderer = &bottom;
  door.bottomRenderer = &bottom;
  door.topRenderer = &top;
  door.doorCollider = &box;
  door.animator = &animator;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    door.sprites.push_back({obstacles::ArtSprite("door", "door_{c}_top.png", color),
                            obstacles::ArtSprite("door", "door_{c}_bottom.png", color)});
}

}  // namespace kinds
}  // namespace golf
