/*
 * Keeps a wedge's collider, drawing order and picture in step with one flag and a rotation.
 * Loading an object and toggling it both end in SetState, which derives everything afresh from
 * `isActive` and `objectData`, so these must be up to date before it runs. The toggle rule and its
 * cell check are free functions because TwoStatesBlock follows the same rule.
 */
#include "play/objects/triangle_block.hpp"

#include <string>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"

namespace golf {

bool CellIsFree(engine::Vector2 centre, engine::LayerMask blockers) {
  return engine::Physics2D::OverlapCircle(centre, obstacles::kCellCheckRadius, blockers) == nullptr;
}

bool ToggleLowered(bool& lowered, engine::Vector2 centre, engine::LayerMask blockers) {
  if (!lowered) {
    lowered = true;
    return true;
  }
  // Lowering needs no room, so only a rise is tested. A refusal leaves `lowered` true and is not
  // remembered: another call has to try again.
  if (!CellIsFree(centre, blockers)) return false;
  lowered = false;
  return true;
}

void TriangleBlock::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  // The loaded state is taken as it is, without the cell check that ChangeState applies to a rise.
  isActive = data.isActive;
  SetState();
}

void TriangleBlock::ChangeState() {
  if (ToggleLowered(isActive, transform().position(), blockingLayers)) SetState();
}

void TriangleBlock::SetState() {
  const int32_t rotation = objectData.rotation;
  if (colliderObject != nullptr) {
    // Stored turns run clockwise, engine angles counterclockwise: 90 becomes -90, which moves the
    // right angle from the bottom left to the top left, as in picture 1.
    colliderObject->transform().SetLocalRotation(-static_cast<float>(rotation));
    // A lowered wedge skips the refresh below; rising runs SetState again, which catches up with
    // the turn.
    colliderObject->SetActive(!isActive);
    // A turned shape is rebuilt from its transform.
    if (!isActive)
      if (auto* shape = colliderObject->GetComponent<engine::Collider2D>()) shape->Refresh();
  }
  if (renderer != nullptr)
    renderer->sortingOrder =
        isActive ? kFlatDrawingOrder : DrawingOrderFor(transform().position().y);
  engine::Log::Message("Rotation : " + std::to_string(rotation));
  engine::Log::Message(std::string("Is Active: ") + obstacles::BoolText(isActive));
  ShowSprite();
}

void TriangleBlock::ShowSprite() {
  const auto& table = isActive ? activeSprites : inactiveSprites;
  if (renderer == nullptr || table.empty()) return;
  const auto& sprites =
      table[static_cast<size_t>(obstacles::ColorSlot(objectData.color)) % table.size()];
  // Each known turn writes flipX too, or the mirroring of an earlier turn would stay.
  switch (objectData.rotation) {
    case 0:
      renderer->sprite = sprites.spriteStates[0];
      renderer->flipX = false;
      break;
    case 90:
      renderer->sprite = sprites.spriteStates[1];
      renderer->flipX = false;
      break;
    case 180:
      renderer->sprite = sprites.spriteStates[1];
      renderer->flipX = true;
      break;
    case 270:
      renderer->sprite = sprites.spriteStates[0];
      renderer->flipX = true;
      break;
    default: break;  // an odd turn keeps the picture it had
  }
}

namespace kinds {

void BuildTriangleBlock(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("triangle_block", "triangle_cyan_raised_0.png"));
  sprite.size = {1, 1};
  auto& block = object.AddComponent<TriangleBlock>();
  block.renderer = &sprite;
  block.blockingLayers = obstacles::kCellBlockers;
  for (int32_t color = 0; color < obstacles::kColorCount; ++color) {
    block.activeSprites.push_back(
        {{obstacles::ArtSprite("triangle_block", "triangle_{c}_lowered_0.png", color),
          obstacles::ArtSprite("triangle_block", "triangle_{c}_lowered_1.png", color)}});
    block.inactiveSprites.push_back(
        {{obstacles::ArtSprite("triangle_block", "triangle_{c}_raised_0.png", color),
          obstacles::ArtSprite("triangle_block", "triangle_{c}_raised_1.png", color)}});
  }
  // Unturned, the wedge fills the cell's lower left half, its legs flush with the cell's sides.
  auto& wedge = engine::CreateObject("Collider", &object.transform());
  auto& shape = wedge.AddComponent<engine::PolygonCollider2D>();
  shape.SetPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}});
  // The collider sits on a child so that it can be turned and switched off while the block's own
  // object stays upright and active.
  block.colliderObject = &wedge;
}

}  // namespace kinds
}  // namespace golf
