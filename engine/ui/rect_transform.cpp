/*
 * Turns anchors, pivot, position and size into rectangles, and combines element scales into one
 * scale-and-offset map to the canvas. LayoutRect does the arithmetic in unscaled layout units, and
 * ElementSpace adds an element's own scale to the map for what lies inside it. RectTransform keeps
 * only the inputs and works out its rectangle on each call, starting from the parent's space.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"

namespace engine::ui {

namespace {
Vector2 AnchorPoint(Anchor a) {
  switch (a) {
    case Anchor::TopLeft: return {0, 1};
    case Anchor::Top: return {0.5f, 1};
    case Anchor::TopRight: return {1, 1};
    case Anchor::Left: return {0, 0.5f};
    case Anchor::Center: return {0.5f, 0.5f};
    case Anchor::Right: return {1, 0.5f};
    case Anchor::BottomLeft: return {0, 0};
    case Anchor::Bottom: return {0.5f, 0};
    case Anchor::BottomRight: return {1, 0};
  }
  return {0.5f, 0.5f};
}
}  // namespace

Place Place::At(Anchor anchor, Vector2 position, Vector2 size) {
  Vector2 p = AnchorPoint(anchor);
  return {p, p, p, position, size};
}

Place Place::Center(Vector2 size, Vector2 position) { return At(Anchor::Center, position, size); }

// The pivot is central, so unequal insets shift the centre by half their difference. With left 10
// and right 30 in a parent 200 wide, the size is 160 and the centre 90, giving edges at 10 and
// 170.
Place Place::Fill(float left, float top, float right, float bottom) {
  return {{0, 0},
          {1, 1},
          {0.5f, 0.5f},
          {(left - right) / 2, (bottom - top) / 2},
          {-(left + right), -(top + bottom)}};
}

Place Place::Top(float height, float offset, float sideInset) {
  // y points up, so moving in from the top edge takes a negative offset. The inset applies on both
  // sides, hence twice.
  return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -offset}, {-2 * sideInset, height}};
}

Place Place::Bottom(float height, float offset, float sideInset) {
  return {{0, 0}, {1, 0}, {0.5f, 0}, {0, offset}, {-2 * sideInset, height}};
}

UiTransform UiTransform::ScaledAbout(Vector2 point, Vector2 by) const {
  UiTransform t;
  t.scale = {scale.x * by.x, scale.y * by.y};
  // The offset makes up for the growth, so that `point` stays where it was. From the identity map,
  // point 50 scaled by 2 gives offset -50, and 50 still maps to 50.
  t.offset = {offset.x + point.x * scale.x * (1 - by.x), offset.y + point.y * scale.y * (1 - by.y)};
  return t;
}

Rect LayoutRect(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 anchoredPosition, Vector2 sizeDelta) {
  Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  // Insets larger than the parent give a size of 0 rather than a negative one.
  Vector2 size{std::max(0.0f, hi.x - lo.x + sizeDelta.x),
               std::max(0.0f, hi.y - lo.y + sizeDelta.y)};
  // The pivot sits at the anchors' point picked by the pivot, moved by the anchored position.
  Vector2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                  lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  // Steps back from the pivot to the lower-left corner. With anchors and pivot at 1, position -40
  // and size 100 in a parent 300 wide, the pivot is at 260 and the left edge at 160.
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Vector2 RectTransform::anchoredPosition() const {
  const Vector3& p = transform().localPosition();
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  // Only x and y are layout; z is kept as it is.
  transform().SetLocalPosition({p.x, p.y, transform().localPosition().z});
}

void RectTransform::SetPlace(const Place& place) {
  anchorMin = place.anchorMin;
  anchorMax = place.anchorMax;
  pivot = place.pivot;
  sizeDelta = place.size;
  SetAnchoredPosition(place.position);
}

void RectTransform::SetSize(Vector2 size) {
  Rect parent;
  UiTransform map;
  ParentSpace(parent, map);
  // Solves LayoutRect's size formula for sizeDelta: 300 wanted in a stretched parent of 400 stores
  // -100. With stretched anchors the result still follows later changes of the parent's size.
  sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * parent.width,
               size.y - (anchorMax.y - anchorMin.y) * parent.height};
}

void RectTransform::ParentSpace(Rect& rect, UiTransform& map) const {
  if (Transform* parent = transform().parent()) {
    SpaceOf(parent->gameObject(), rect, map);
  } else {
    Vector2 screen = ScreenSize();
    rect = {0, 0, screen.x, screen.y};
    map = {};
  }
}

Rect RectTransform::LocalRect() const {
  Rect parent;
  UiTransform map;
  ParentSpace(parent, map);
  // The element's own scale is left out here; it enters only through the map for its children.
  return LayoutRect(parent, anchorMin, anchorMax, pivot, anchoredPosition(), sizeDelta);
}

UiTransform RectTransform::ParentToCanvas() const {
  Rect parent;
  UiTransform map;
  ParentSpace(parent, map);
  return map;
}

void RectTransform::ChildSpace(Rect& rect, UiTransform& toCanvas) const {
  SpaceOf(gameObject(), rect, toCanvas);
}

Rect RectTransform::CanvasRect() const {
  Rect rect;
  UiTransform map;
  ChildSpace(rect, map);
  return map.Apply(rect);
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void ElementSpace(const GameObject& object, const Rect& parentRect, const UiTransform& parentMap,
                  Rect& rect, UiTransform& map) {
  const auto* rt = object.GetComponent<RectTransform>();
  // A plain grouping object passes on the parent's rectangle and map unchanged, so its localScale
  // has no effect on layout.
  if (!rt) {
    rect = parentRect;
    map = parentMap;
    return;
  }
  rect = LayoutRect(parentRect, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition(),
                    rt->sizeDelta);
  Vector2 scale = object.transform().localScale();
  if (scale == Vector2{1, 1}) {
    map = parentMap;
    return;
  }
  // The pivot point is taken from the laid-out rectangle, so scaling leaves it in place on the
  // canvas.
  Vector2 pivotAt{rect.x + rect.width * rt->pivot.x, rect.y + rect.height * rt->pivot.y};
  map = parentMap.ScaledAbout(pivotAt, scale);
}

}  // namespace engine::ui
