/*
 * Switches a full-cell block between solid and passable by enabling its collider and choosing the
 * matching picture and drawing order. Loading, toggling and recolouring each change their own
 * piece of state and then call SetState, which applies all of it. The toggle itself is
 * ToggleLowered, shared with TriangleBlock.
 */
#include "play/objects/two_states_block.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/triangle_block.hpp"

namespace golf {

void TwoStatesBlock::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  isActive = data.isActive;
  SetState();
}

void TwoStatesBlock::ChangeState() {
  if (ToggleLowered(isActive, transform().position(), blockingLayers)) SetState();
}

void TwoStatesBlock::SetState() {
  // Done before the renderer check, so a block without a picture still blocks or lets the ball
  // pass correctly.
  if (blockCollider != nullptr) blockCollider->SetEnabled(!isActive);
  if (renderer == nullptr) return;
  renderer->sortingOrder = isActive ? kFlatDrawingOrder : DrawingOrderFor(transform().position().y);
  if (coloredSprites.empty()) return;
  // The remainder keeps the index inside the table: with 3 entries, slot 4 would show entry 1.
  const auto& sprites = coloredSprites[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) %
                                       coloredSprites.size()];
  renderer->sprite = sprites.spriteStates[isActive ? 1 : 0];
}

// The colour is written into `objectData`, where SetState reads it, so later toggles keep it.
void TwoStatesBlock::SetColor(int32_t _color) {
  objectData.color = _color;
  SetState();
}

namespace kinds {

void BuildTwoStatesBlock(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("two_states_block", "block_cyan_raised.png"));
  sprite.size = {1, 1};
  auto& box = object.AddComponent<engine::BoxCollider2D>();
  box.SetSize({1, 1});
  auto& block = object.AddComponent<TwoStatesBlock>();
  block.renderer = &sprite;
  block.blockCollider = &box;
  block.blockingLayers = obstacles::kCellBlockers;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color)
    block.coloredSprites.push_back(
        {{obstacles::ArtSprite("two_states_block", "block_{c}_raised.png", color),
          obstacles::ArtSprite("two_states_block", "block_{c}_lowered.png", color)}});
}

}  // namespace kinds
}  // namespace golf
