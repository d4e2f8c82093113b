/*
 * Converts between an element's parent units and canvas units by applying or undoing the parent's
 * scale and offset.
 */
#include "menus/ui_space.hpp"

namespace golf {

using engine::Vector2;

Vector2 CanvasCenter(const engine::ui::RectTransform& element) {
  const engine::Rect r = element.CanvasRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

Vector2 CanvasSize(const engine::ui::RectTransform& element) {
  const engine::Rect r = element.CanvasRect();
  return {r.width, r.height};
}

void PlaceAtCanvasPoint(engine::ui::RectTransform& element, Vector2 canvasPoint) {
  const engine::ui::UiTransform map = element.ParentToCanvas();
  // A zero scale cannot be undone by division, so the element stays where it is.
  if (map.scale.x == 0 || map.scale.y == 0) return;
  const engine::Rect local = element.LocalRect();
  const Vector2 pivotNow{local.x + element.pivot.x * local.width,
                         local.y + element.pivot.y * local.height};
  // With offset 100 and scale 2, canvas x 300 becomes 100 in parent units; a pivot now at 40 moves
  // by 60.
  const Vector2 pivotWanted{(canvasPoint.x - map.offset.x) / map.scale.x,
                            (canvasPoint.y - map.offset.y) / map.scale.y};
  element.SetAnchoredPosition(element.anchoredPosition() + (pivotWanted - pivotNow));
}

void SetCanvasSize(engine::ui::RectTransform& element, Vector2 canvasSize) {
  const engine::ui::UiTransform map = element.ParentToCanvas();
  // Leaves the size unchanged when a parent is scaled to zero.
  if (map.scale.x == 0 || map.scale.y == 0) return;
  element.SetSize({canvasSize.x / map.scale.x, canvasSize.y / map.scale.y});
}

}  // namespace golf
