/*
 * Places a sprite in the world and on the canvas. drawSize() gives the unscaled size that both
 * bounds() and Draw() start from; bounds() stays in world units with y up, while Draw() converts
 * to canvas pixels with y down.
 */
#include "engine/render/sprite_renderer.hpp"

#include <cmath>

namespace engine {

Vector2 SpriteRenderer::drawSize() const {
  if (size.x > 0 && size.y > 0) return size;
  return sprite.worldSize();
}

Rect SpriteRenderer::bounds() const {
  Vector2 s = drawSize();
  Vector2 scale = transform().lossyScale();
  float w = s.x * std::fabs(scale.x), h = s.y * std::fabs(scale.y);
  Vector3 p = transform().position();
  float r = transform().rotation() * kDeg2Rad;
  float c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
  // The pivot is the object's position; rotating about it sweeps this box.
  float px = (sprite.pivot.x - 0.5f) * w, py = (sprite.pivot.y - 0.5f) * h;
  Vector2 center{p.x - (px * std::cos(r) - py * std::sin(r)),
                 p.y - (px * std::sin(r) + py * std::cos(r))};
  // A 2 by 1 picture turned 90 degrees has c = 0 and sn = 1, so its box is 1 wide and 2 high.
  float bw = w * c + h * sn, bh = w * sn + h * c;
  return {center.x - bw / 2, center.y - bh / 2, bw, bh};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  if (!sprite.valid() || color.a <= 0) return;
  TextureRef tex = ctx.renderer.LoadTexture(sprite.assetPath);
  if (!tex) return;
  Vector2 s = drawSize();
  // With no size from the file's header, the loaded texture's own size stands in, so a placeholder
  // still shows.
  if (s.x <= 0 || s.y <= 0)
    s = Vector2{float(tex->width), float(tex->height)} / sprite.pixelsPerUnit;
  Vector2 scale = transform().lossyScale();
  float ppu = ctx.pixelsPerUnit();
  float w = s.x * std::fabs(scale.x) * ppu, h = s.y * std::fabs(scale.y) * ppu;
  if (w < 0.01f || h < 0.01f) return;
  Vector3 p = transform().position();
  Vector2 at = ctx.WorldToCanvas({p.x, p.y});
  Vector2 pivot{sprite.pivot.x * w, (1 - sprite.pivot.y) * h};
  // A negative scale mirrors too, so together with the flip flag it cancels out.
  bool fx = flipX != (scale.x < 0), fy = flipY != (scale.y < 0);
  if (fx) pivot.x = w - pivot.x;
  if (fy) pivot.y = h - pivot.y;
  Rect dst{at.x - pivot.x, at.y - pivot.y, w, h};
  // Canvas y points down, so a counter-clockwise world turn is clockwise on the canvas.
  ctx.renderer.Draw(*tex, sprite.rect, dst, -transform().rotation(), pivot, fx, fy, color);
}

}  // namespace engine
