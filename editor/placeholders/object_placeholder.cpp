/*
 * Keeps record, transform and sorting order in step: SetObjectData moves the object to the
 * record's position, UpdatePosition copies the position back, and both recompute the order from y.
 */
#include "editor/placeholders/object_placeholder.hpp"

#include "engine/render/sprite_renderer.hpp"

namespace golf {

void ObjectPlaceholder::OnEnable() {
  if (activated_) return;
  activated_ = true;
  FirstActivation();
}

void ObjectPlaceholder::FirstActivation() {
  // _id must be set before this runs: it is copied here once, and SetObjectData later replaces the
  // whole record, id included.
  _objectData._id = _id;
  RefreshDrawingOrder();
}

void ObjectPlaceholder::SetObjectData(const ObjectData& _data) {
  _objectData = _data;
  transform().SetPosition({_data._position.x, _data._position.y, 0});
  RefreshDrawingOrder();
}

void ObjectPlaceholder::UpdatePosition() {
  const engine::Vector3 p = transform().position();
  _objectData._position = {p.x, p.y};
  RefreshDrawingOrder();
}

void ObjectPlaceholder::RefreshDrawingOrder() {
  ApplyDrawingOrder(DrawingOrderFor(transform().position().y));
}

void ObjectPlaceholder::ApplyDrawingOrder(int order) {
  if (_renderer != nullptr) _renderer->sortingOrder = order;
}

void ObjectPlaceholder::Show(engine::SpriteRenderer* renderer, const engine::Sprite& sprite) {
  if (renderer != nullptr) renderer->sprite = sprite;
}

}  // namespace golf
