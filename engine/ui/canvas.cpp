/*
 * Draws a canvas by walking its objects depth first: each node works out its rectangle from its
 * parent's, draws its graphics, then its children. Alpha and clip travel in one shared
 * UiDrawContext, which a node changes and puts back before it returns, so siblings start from the
 * same state. The walk stops at nested canvases; their own Draw picks up the surrounding layout
 * through SpaceOf and the fade through AncestorAlpha. Sizes and point conversions rest on the
 * shared screen size and the root canvas's settings.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/app.hpp"
#include "engine/ui/ui_input_system.hpp"

namespace engine::ui {

namespace {

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool Intersects(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Rectangles that do not meet give a zero width or height, never a negative one; DrawNode tests
// for that to skip children.
Rect Intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The renderer holds a clip of its own, so this must follow each change to ctx.clip.
void ApplyClip(UiDrawContext& ctx) {
  if (!ctx.clip) {
    ctx.renderer.SetClip(nullptr);
    return;
  }
  Rect s = ctx.ToScreen(*ctx.clip);
  // Whole pixels that cover the clip, so edges land where the graphics do.
  float x0 = std::floor(s.x), y0 = std::floor(s.y);
  // With s.x = 10.4 and a width of 20.2, x0 is 10 and the right edge ceil(30.6) = 31, so the width
  // is 21.
  Rect snapped{x0, y0, std::ceil(s.x + s.width) - x0, std::ceil(s.y + s.height) - y0};
  ctx.renderer.SetClip(&snapped);
}

// Starts at the parent because DrawNode multiplies in the object's own group; starting at the
// object would fade it twice.
float AncestorAlpha(const GameObject& object) {
  float alpha = 1;
  for (const Transform* t = object.transform().parent(); t; t = t->parent())
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled())
      alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
  return alpha;
}

void DrawNode(const Canvas& self, GameObject& g, const Rect& parentRect,
              const UiTransform& parentMap, UiDrawContext& ctx) {
  if (!g.activeSelf() || g.destroyed()) return;
  bool start = &g == &self.gameObject();
  if (!start && g.GetComponent<Canvas>()) return;  // drawn by its own canvas
  Rect rect;
  UiTransform map;
  if (start && self.isRootCanvas()) {
    rect = self.rect();
  } else {
    ElementSpace(g, parentRect, parentMap, rect, map);
  }
  const float savedAlpha = ctx.alpha;
  if (auto* group = g.GetComponent<CanvasGroup>(); group && group->enabled())
    ctx.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
  // This return skips the restore at the end, so alpha is put back here.
  if (ctx.alpha <= 0.002f) {
    ctx.alpha = savedAlpha;
    return;
  }
  DrawnElement element{map.Apply(rect), rect, map.scale, g.transform().rotation()};
  // Only the element's own graphics are culled; children may reach outside its rectangle and are
  // still visited.
  if (!ctx.clip || Intersects(*ctx.clip, element.rect)) {
    for (auto& c : g.components()) {
      auto* graphic = dynamic_cast<Graphic*>(c.get());
      if (graphic && graphic->enabled() && !g.destroyed()) graphic->DrawGraphic(ctx, element);
    }
  }
  const std::optional<Rect> savedClip = ctx.clip;
  bool masked = false;
  // Set after the element's graphics are drawn, so its mask clips the children only. Nested masks
  // narrow each other through the intersection.
  if (auto* mask = g.GetComponent<RectMask>(); mask && mask->enabled()) {
    ctx.clip = savedClip ? Intersection(*savedClip, element.rect) : element.rect;
    masked = true;
    ApplyClip(ctx);
  }
  if (!ctx.clip || (ctx.clip->width > 0 && ctx.clip->height > 0)) {
    // Index loop: a graphic's draw never changes the hierarchy, but stay safe if it does.
    const auto& children = g.transform().children();
    for (size_t i = 0; i < children.size(); ++i)
      DrawNode(self, children[i]->gameObject(), rect, map, ctx);
  }
  if (masked) {
    ctx.clip = savedClip;
    ApplyClip(ctx);
  }
  ctx.alpha = savedAlpha;
}

}  // namespace

Vector2 ScreenSize() { return Ui().screenSize; }
void SetScreenSize(Vector2 size) { Ui().screenSize = size; }

// Recurses up to the root canvas, then resolves each level on the way back down. Without a canvas
// above, the topmost object is laid out against the whole screen.
void SpaceOf(const GameObject& object, Rect& rect, UiTransform& map) {
  if (const auto* c = object.GetComponent<Canvas>(); c && c->isRootCanvas()) {
    rect = c->rect();
    map = {};
    return;
  }
  Rect parentRect;
  UiTransform parentMap;
  if (const Transform* p = object.transform().parent()) {
    SpaceOf(p->gameObject(), parentRect, parentMap);
  } else {
    Vector2 screen = ScreenSize();
    parentRect = {0, 0, screen.x, screen.y};
  }
  ElementSpace(object, parentRect, parentMap, rect, map);
}

Canvas::Canvas() {
  screenSpace = true;
  Ui().Register(this);
}

// Does not go through Ui(): the app or its input system may already be gone, and then there is
// nothing to unregister from.
Canvas::~Canvas() {
  if (App* app = App::Current())
    if (auto* ui = app->FindSystem<UiInputSystem>()) ui->Unregister(this);
}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, ScaleMode mode, float match) {
  // Keeps zero sizes away from the divisions and logarithms; callers also divide by the result.
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float sx = screen.x / reference.x, sy = screen.y / reference.y;
  switch (mode) {
    case ScaleMode::Expand: return std::min(sx, sy);
    case ScaleMode::MatchWidthOrHeight: {
      // Blend in log space so that doubling one side and halving the other cancel out.
      float t = std::clamp(match, 0.0f, 1.0f);
      // With sx = 2, sy = 0.5 and t = 0.5 the logs 1 and -1 blend to 0, giving a scale of 1; a
      // plain average would give 1.25.
      return std::exp2(std::log2(sx) * (1 - t) + std::log2(sy) * t);
    }
  }
  return 1;
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas& Canvas::rootCanvas() {
  // Overwritten at each canvas found on the way up, so the outermost one wins.
  Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return *root;
}

float Canvas::scaleFactor() const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  // A nested canvas's own reference resolution and scale mode are ignored; the root's apply to the
  // whole tree.
  return ScaleFor(ScreenSize(), root.referenceResolution, root.scaleMode, root.matchWidthOrHeight);
}

Rect Canvas::rect() const {
  if (isRootCanvas()) {
    Vector2 screen = ScreenSize();
    float s = scaleFactor();
    return {0, 0, screen.x / s, screen.y / s};
  }
  // SpaceOf yields the rectangle before scales; the map takes it into the root canvas's units.
  Rect r;
  UiTransform map;
  SpaceOf(gameObject(), r, map);
  return map.Apply(r);
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const { return screen / scaleFactor(); }
Vector2 Canvas::CanvasToScreen(Vector2 p) const { return p * scaleFactor(); }

void Canvas::Draw(RenderContext& context) {
  Renderer& renderer = context.renderer;
  UiDrawContext ctx{renderer, 1, 1920, 1, 1, std::nullopt};
  ctx.scale = scaleFactor();
  ctx.screenHeight = ScreenSize().y;
  float ow = static_cast<float>(renderer.outputWidth());
  float oh = static_cast<float>(renderer.outputHeight());
  // The smaller ratio is the one a letterboxed picture is scaled by. The floor keeps it above
  // zero, since image edges are snapped by dividing by it.
  ctx.rasterScale =
      std::max(0.1f, std::min(ow / Renderer::kLogicalWidth, oh / Renderer::kLogicalHeight));
  ctx.alpha = isRootCanvas() ? 1.0f : AncestorAlpha(gameObject());
  Rect parentRect;
  UiTransform parentMap;
  if (!isRootCanvas()) {
    if (const Transform* p = transform().parent()) SpaceOf(p->gameObject(), parentRect, parentMap);
  }
  DrawNode(*this, gameObject(), parentRect, parentMap, ctx);
  // The clip outlives this call in the renderer, so it is cleared for whatever draws next.
  renderer.SetClip(nullptr);
}

}  // namespace engine::ui
