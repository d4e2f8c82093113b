/*
 * Places a level object from its record and sorts its main sprite by the resulting height.
 */
#include "play/objects/base_object.hpp"

#include "engine/render/sprite_renderer.hpp"

namespace golf {

void BaseObject::Awake() {
  if (renderer == nullptr) renderer = GetComponent<engine::SpriteRenderer>();
}

void BaseObject::SetObjectState(const ObjectData& data) {
  objectData = data;
  // Only x and y come from the record; z is kept.
  engine::Vector3 at = transform().position();
  transform().SetPosition({data._position.x, data._position.y, at.z});
  if (renderer != nullptr) renderer->sortingOrder = DrawingOrderFor(transform().position().y);
}

}  // namespace golf
