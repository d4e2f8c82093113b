#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {

class Canvas;

// UI space: canvas units with the origin at the bottom-left and y up, like the pointer. A
// Rect here is {left, bottom, width, height}.

/// Where an element sits in its parent's rectangle.
struct Place {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from the anchors' reference point.
  Vector2 position;
  /// Size beyond the distance between the anchors (the full size for point anchors).
  Vector2 size{100, 100};

  enum class Anchor {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
  };
  /// A fixed-size element pinned to one point of the parent; the pivot is that same point, so
  /// At(TopRight, {-40, -40}, ...) keeps the element 40 units inside the top-right corner.
  static Place At(Anchor anchor, Vector2 position, Vector2 size);
  static Place Center(Vector2 size, Vector2 position = {});
  /// Fills the parent less the given insets.
  static Place Fill(float left = 0, float top = 0, float right = 0, float bottom = 0);
  /// A band across the top (bottom) of the parent, `height` tall, `offset` in from the edge.
  static Place Top(float height, float offset = 0, float sideInset = 0);
  static Place Bottom(float height, float offset = 0, float sideInset = 0);
};
using Anchor = Place::Anchor;

/// An axis-aligned map from an element's layout space to its canvas: scale, then offset.
struct UiTransform {
  Vector2 offset;
  Vector2 scale{1, 1};
  Vector2 Apply(Vector2 p) const { return {offset.x + p.x * scale.x, offset.y + p.y * scale.y}; }
  Rect Apply(Rect r) const {
    return {offset.x + r.x * scale.x, offset.y + r.y * scale.y, r.width * scale.x,
            r.height * scale.y};
  }
  /// This map followed by scaling `by` about `point` (in layout space).
  UiTransform ScaledAbout(Vector2 point, Vector2 by) const;
};

/// The rectangle of an element inside `parent` (both in the parent's layout space).
Rect LayoutRect(Rect parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                Vector2 anchoredPosition, Vector2 sizeDelta);

/// The rectangle of a UI element. The anchored position is the object's
/// transform().localPosition() (x, y), so any tween of the transform moves the element too; the
/// transform's localScale() scales it (and its children) about the pivot.
class RectTransform : public Component {
 public:
  RectTransform() { wantsUpdate = false; }

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};

  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  void SetPlace(const Place& place);
  /// Sets sizeDelta so that the rectangle is `size` with the current anchors and parent.
  void SetSize(Vector2 size);

  /// Rectangle in the parent's layout space.
  Rect LocalRect() const;
  /// Rectangle on the canvas, scales of this element and its parents applied.
  Rect CanvasRect() const;
  /// The map from this element's layout space (where LocalRect lives) to its canvas.
  UiTransform ParentToCanvas() const;
  /// Layout space of this element's children: LocalRect() and the map that applies to them.
  void ChildSpace(Rect& rect, UiTransform& toCanvas) const;

  /// Nearest canvas this element is drawn on (null when none).
  Canvas* canvas() const;

 private:
  /// Rect and map of the parent's child space (the canvas itself at the root).
  void ParentSpace(Rect& rect, UiTransform& toCanvas) const;
};

/// The rectangle given to the children of `object`: its RectTransform's, or the one it
/// inherits when it has none (plain grouping objects). Shared by drawing and hit tests.
void ElementSpace(const GameObject& object, const Rect& parentRect, const UiTransform& parentMap,
                  Rect& rect, UiTransform& map);

}  // namespace engine::ui
