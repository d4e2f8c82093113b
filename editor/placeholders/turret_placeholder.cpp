/*
 * Turns the barrel to the stored angle while the base stays as it is, and draws both at the same
 * order. Loading and turning both end in SetRotation.
 */
#include "editor/placeholders/turret_placeholder.hpp"

#include "editor/editor_rules.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace golf {

void TurretPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  SetRotation();
}

void TurretPlaceholder::Rotate() {
  _objectData.rotation = editor_rules::NextCannonRotation(_objectData.rotation);
  SetRotation();
}

void TurretPlaceholder::SetRotation() {
  // Stored angles are clockwise; the transform turns counter-clockwise.
  if (cannonTop != nullptr) cannonTop->SetLocalRotation(-static_cast<float>(_objectData.rotation));
}

void TurretPlaceholder::ApplyDrawingOrder(int order) {
  ObjectPlaceholder::ApplyDrawingOrder(order);
  // The renderer is looked up at each call; a barrel without one is left alone.
  if (cannonTop != nullptr)
    if (auto* barrel = cannonTop->gameObject().GetComponent<engine::SpriteRenderer>())
      barrel->sortingOrder = order;
}

}  // namespace golf
