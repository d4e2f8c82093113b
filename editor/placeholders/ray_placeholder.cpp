/*
 * Previews a laser by casting along the head's up direction and stretching the beam to the first
 * thing that stops it. Start launches BeamRoutine, which recasts every kBeamPeriod seconds while
 * the emitter is on, so an obstacle moved into the way shortens the beam at the next cast. The
 * setters change the record, then refresh the sprites or the rotation.
 */
#include "editor/placeholders/ray_placeholder.hpp"

#include "editor/editor_rules.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace golf {

void RayPlaceholder::Start() { StartRoutine(BeamRoutine(), "Beam"); }

void RayPlaceholder::SetObjectData(const ObjectData& _data) {
  ObjectPlaceholder::SetObjectData(_data);
  isActive = _objectData.isActive;
  SetState();
  SetRotation();
}

void RayPlaceholder::Rotate() {
  _objectData.rotation = editor_rules::NextRayRotation(_objectData.rotation);
  SetRotation();
}

void RayPlaceholder::SetRotation() {
  // The angle is negated for the transform: 90 in the record becomes -90 here.
  if (topTransform != nullptr)
    topTransform->SetLocalRotation(-static_cast<float>(_objectData.rotation));
}

void RayPlaceholder::SetColor(int32_t _color) {
  _objectData.color = _color;
  RefreshSprites();
}

void RayPlaceholder::ChangeState() {
  isActive = !isActive;
  _objectData.isActive = isActive;
  SetState();
}

void RayPlaceholder::SetState() {
  // True means lit here, the opposite of PortalPlaceholder's isActive.
  if (laser != nullptr) laser->SetActive(isActive);
  if (colisionFx != nullptr) colisionFx->SetActive(isActive);
  RefreshSprites();
}

void RayPlaceholder::RefreshSprites() {
  const auto& table = isActive ? coloredSprites : desativetedColoredSprites;
  if (const ColoredSprites* look = ColorEntry(table, _objectData.color)) {
    Show(topRenderer, look->topSprite);
    Show(frontRenderer, look->frontSprite);
  }
}

void RayPlaceholder::ApplyDrawingOrder(int order) {
  ObjectPlaceholder::ApplyDrawingOrder(order);
  if (frontRenderer != nullptr) frontRenderer->sortingOrder = order;
  if (topRenderer != nullptr) topRenderer->sortingOrder = order;
}

float RayPlaceholder::UpdateBeam() {
  if (laser == nullptr || top == nullptr) return kBeamLength;
  const engine::Vector2 origin = laser->transform().position();
  const engine::Vector2 direction = top->transform().up();
  float distance = kBeamLength;
  engine::Vector2 end = origin + direction * kBeamLength;
  for (const engine::RaycastHit2D& hit :
       engine::Physics2D::RaycastAll(origin, direction, kBeamLength, whatIsHittable)) {
    if (hit.collider == nullptr || hit.collider == collider) continue;
    // Placeholders stop the beam only when their obstacle will; walls always do.
    auto* other = hit.collider->gameObject().GetComponentInParent<ObjectPlaceholder>();
    if (other == this || (other != nullptr && !other->StopsLaser())) continue;
    // The first hit that passes the filters is taken as the nearest, which relies on RaycastAll
    // giving hits in order of distance.
    distance = hit.distance;
    end = hit.point;
    break;
  }
  engine::Vector2 scale = laser->transform().localScale();
  // The beam sprite is one unit long, so its y scale is its length: a hit at 3.5 sets 3.5. The x
  // scale is kept, and with it the width.
  laser->transform().SetLocalScale({scale.x, distance});
  if (hitFx != nullptr) hitFx->transform().SetPosition({end.x, end.y, 0});
  return distance;
}

engine::Routine RayPlaceholder::BeamRoutine() {
  for (;;) {
    if (isActive) UpdateBeam();
    co_await engine::Seconds(kBeamPeriod);
  }
}

}  // namespace golf
