#pragma once

#include <optional>

#include "engine/render/render_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::ui {

/// What a graphic needs to draw itself on its canvas.
struct UiDrawContext {
  Renderer& renderer;
  /// Renderer pixels (the 1080×1920 logical canvas) per canvas unit.
  float scale = 1;
  /// Height of the screen in renderer pixels (to flip y).
  float screenHeight = 1920;
  /// Output pixels per renderer pixel; text is rasterised at this density to stay sharp.
  float rasterScale = 1;
  /// Opacity of the enclosing canvas groups.
  float alpha = 1;
  /// The clip in canvas units, when inside a mask.
  std::optional<Rect> clip;

  /// A canvas rectangle (y up) as renderer pixels (top-left origin, y down).
  Rect ToScreen(const Rect& canvasRect) const {
    return {canvasRect.x * scale, screenHeight - (canvasRect.y + canvasRect.height) * scale,
            canvasRect.width * scale, canvasRect.height * scale};
  }
};

/// One element as it is drawn: its rectangle on the canvas and the scale applied to it.
struct DrawnElement {
  Rect rect;   // canvas units
  Rect local;  // layout space (before scales); text wraps at local.width
  Vector2 scale{1, 1};
  float rotation = 0;  // degrees counter-clockwise, from the object's transform
};

/// Something a canvas draws for an element: an image, a text.
class Graphic : public Component {
 public:
  Graphic() { wantsUpdate = false; }
  Color color = Color::White();
  /// Takes the pointer (and so blocks what lies beneath).
  bool raycastTarget = true;
  /// Set by the control that owns the graphic (pressed and disabled looks); multiplies color.
  Color stateTint = Color::White();

  virtual void DrawGraphic(UiDrawContext& context, const DrawnElement& element) = 0;
  Color DrawColor(const UiDrawContext& context) const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
            color.a * stateTint.a * context.alpha};
  }
};

/// Fades a subtree and turns its interaction off without touching each control.
class CanvasGroup : public Component {
 public:
  CanvasGroup() { wantsUpdate = false; }
  float alpha = 1;
  /// Controls inside stop reacting (they still block the pointer).
  bool interactable = true;
  /// When false the subtree is transparent to the pointer.
  bool blocksRaycasts = true;
};

/// Clips the element's children to its rectangle (scroll viewports, input fields).
class RectMask : public Component {
 public:
  RectMask() { wantsUpdate = false; }
};

/// Root of a UI hierarchy, drawn after the world. Canvases draw in (sortingLayer, sortingOrder)
/// order; inside one, an element draws before its children and children in sibling order, so
/// the last sibling is on top. A canvas inside another one lays out like an element but draws
/// (and takes the pointer) by its own sortingOrder: popups over their screen.
class Canvas : public Renderable {
 public:
  enum class ScaleMode {
    /// The reference rectangle fits inside the screen; the longer side gets more room.
    Expand,
    /// Blend of matching the width (0) or the height (1).
    MatchWidthOrHeight,
  };

  Canvas();
  ~Canvas() override;

  Vector2 referenceResolution{1080, 1920};
  ScaleMode scaleMode = ScaleMode::Expand;
  float matchWidthOrHeight = 0;

  /// Screen pixels per canvas unit for a screen of `screen` pixels.
  static float ScaleFor(Vector2 screen, Vector2 reference, ScaleMode mode, float match);

  bool isRootCanvas() const;
  Canvas& rootCanvas();
  float scaleFactor() const;
  /// The canvas rectangle in canvas units: (0, 0, screen ÷ scaleFactor) for a root canvas.
  Rect rect() const;
  /// Pointer position (renderer pixels, y up) to canvas units, and back.
  Vector2 ScreenToCanvas(Vector2 screen) const;
  Vector2 CanvasToScreen(Vector2 canvasPoint) const;

  void Draw(RenderContext& context) override;
};

/// Layout space of the children of `object` (its rectangle and map to the canvas).
void SpaceOf(const GameObject& object, Rect& rect, UiTransform& map);

/// Size of the screen the canvases fill, in renderer pixels. The renderer letterboxes its
/// 1080×1920 canvas into the window, so that is the default; tests try other screens.
Vector2 ScreenSize();
void SetScreenSize(Vector2 size);

}  // namespace engine::ui
