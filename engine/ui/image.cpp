#include "engine/ui/image.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/platform/localization.hpp"

namespace engine::ui {

namespace {
float Snap(float v, float rasterScale) { return std::round(v * rasterScale) / rasterScale; }

Rect Fit(const Rect& dst, float aspect) {
  if (aspect <= 0) return dst;
  float w = dst.width, h = dst.height;
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  return {dst.x + (dst.width - w) / 2, dst.y + (dst.height - h) / 2, w, h};
}
}  // namespace

// Looked up again only when the sprite or the language changes.
const std::string& Image::SpriteForLanguage() {
  if (!localised) return sprite;
  const Localization& loc = App::Get().localization();
  if (resolvedVersion_ == loc.version() && resolvedFrom_ == sprite) return resolved_;
  resolvedVersion_ = loc.version();
  resolvedFrom_ = sprite;
  resolved_ = sprite;
  const std::string& lang = loc.currentLanguage();
  const size_t dot = sprite.rfind('.');
  if (lang != "en" && dot != std::string::npos) {
    std::string candidate = sprite.substr(0, dot) + "_" + lang + sprite.substr(dot);
    std::error_code ec;
    if (std::filesystem::exists(App::Get().assetsDir() / candidate, ec))
      resolved_ = std::move(candidate);
  }
  return resolved_;
}

const Texture* Image::EnsureTexture(Renderer& renderer) {
  if (sprite.empty()) return nullptr;
  const std::string& wanted = SpriteForLanguage();
  if (!texture_ || loaded_ != wanted) {
    texture_ = renderer.LoadTexture(wanted);
    loaded_ = wanted;
  }
  return texture_.get();
}

void Image::DrawGraphic(UiDrawContext& ctx, const DrawnElement& e) {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f <= 0 || e.rect.width <= 0 || e.rect.height <= 0) return;
  Color tint = DrawColor(ctx);
  if (tint.a <= 0.002f) return;
  Rect dst = ctx.ToScreen(e.rect);
  const Texture* tex = EnsureTexture(ctx.renderer);
  if (fillMethod == FillMethod::Radial && f < 1) {
    DrawRadial(ctx, tex, dst, tint);
    return;
  }
  if (!tex) {
    if (fillMethod == FillMethod::Horizontal) {
      float w = dst.width * f;
      if (fillFromEnd) dst.x += dst.width - w;
      dst.width = w;
    } else if (fillMethod == FillMethod::Vertical) {
      float h = dst.height * f;
      if (!fillFromEnd) dst.y += dst.height - h;
      dst.height = h;
    }
    ctx.renderer.FillRect(dst, tint);
    return;
  }
  if (type == Type::Sliced)
    DrawSliced(ctx, *tex, dst, e, tint);
  else
    DrawSimple(ctx, *tex, dst, e, tint);
}

void Image::DrawSimple(UiDrawContext& ctx, const Texture& tex, Rect dst, const DrawnElement& e,
                       Color tint) {
  if (preserveAspect) dst = Fit(dst, float(tex.width) / float(std::max(1, tex.height)));
  Rect src{0, 0, float(tex.width), float(tex.height)};
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f < 1 && fillMethod == FillMethod::Horizontal) {
    float w = dst.width * f;
    src.width = std::max(1.0f, std::round(tex.width * f));
    if (fillFromEnd) {
      src.x = tex.width - src.width;
      dst.x += dst.width - w;
    }
    dst.width = w;
  } else if (f < 1 && fillMethod == FillMethod::Vertical) {
    float h = dst.height * f;
    src.height = std::max(1.0f, std::round(tex.height * f));
    if (!fillFromEnd) {  // from the bottom up
      src.y = tex.height - src.height;
      dst.y += dst.height - h;
    }
    dst.height = h;
  }
  // The renderer turns clockwise; UI rotations are counter-clockwise like the transforms.
  float angle = -e.rotation;
  ctx.renderer.Draw(tex, src, dst, angle, {dst.width / 2, dst.height / 2}, false, false, tint);
}

void Image::DrawSliced(UiDrawContext& ctx, const Texture& tex, Rect dst, const DrawnElement& e,
                       Color tint) {
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f < 1 && fillMethod == FillMethod::Horizontal) {
    float w = dst.width * f;
    if (fillFromEnd) dst.x += dst.width - w;
    dst.width = w;
  } else if (f < 1 && fillMethod == FillMethod::Vertical) {
    float h = dst.height * f;
    if (!fillFromEnd) dst.y += dst.height - h;
    dst.height = h;
  }
  // Slice edges in renderer pixels; a rectangle smaller than its corners shrinks them evenly.
  float kx = borderScale * ctx.scale * e.scale.x, ky = borderScale * ctx.scale * e.scale.y;
  float l = border.left * kx, r = border.right * kx, t = border.top * ky, b = border.bottom * ky;
  if (l + r > dst.width && l + r > 0) {
    float s = dst.width / (l + r);
    l *= s, r *= s;
  }
  if (t + b > dst.height && t + b > 0) {
    float s = dst.height / (t + b);
    t *= s, b *= s;
  }
  const float rs = ctx.rasterScale;
  const float xs[4] = {Snap(dst.x, rs), Snap(dst.x + l, rs), Snap(dst.x + dst.width - r, rs),
                       Snap(dst.x + dst.width, rs)};
  const float ys[4] = {Snap(dst.y, rs), Snap(dst.y + t, rs), Snap(dst.y + dst.height - b, rs),
                       Snap(dst.y + dst.height, rs)};
  const float tw = float(tex.width), th = float(tex.height);
  const float us[4] = {0, border.left, tw - border.right, tw};
  const float vs[4] = {0, border.top, th - border.bottom, th};
  // The slices from (x0, y0), scaled by k: into the output, or into a texture of their own.
  auto drawSlices = [&](float x0, float y0, float k, Color color, bool replace) {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1 && !fillCenter) continue;
        Rect d{(xs[col] - x0) * k, (ys[row] - y0) * k, (xs[col + 1] - xs[col]) * k,
               (ys[row + 1] - ys[row]) * k};
        Rect s{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]};
        if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0) continue;
        ctx.renderer.Draw(tex, s, d, 0, {}, false, false, color, replace);
      }
    }
  };
  // Stretching slices is the slow part of software drawing, so a panel that keeps its size and
  // picture from one frame to the next is put together once at output size and then copied
  // unscaled. The slices land on whole output pixels either way, so the pixels are the same.
  // Something that changes size every frame (a filling bar) is drawn slice by slice.
  if (ctx.renderer.software() && ctx.renderer.drawingToOutput()) {
    SliceLayout layout{&tex,
                       &ctx.renderer,
                       ctx.renderer.targetEpoch(),
                       fillCenter,
                       {xs[1] - xs[0], xs[2] - xs[0], xs[3] - xs[0]},
                       {ys[1] - ys[0], ys[2] - ys[0], ys[3] - ys[0]},
                       {us[0], us[1], us[2], us[3]},
                       {vs[0], vs[1], vs[2], vs[3]}};
    if (!(layout == sliceLayout_)) {
      sliceLayout_ = layout;
      sliceFrames_ = 0;
      sliced_.reset();
    }
    if (!sliced_ && sliceFrames_ >= 0 && ++sliceFrames_ >= 2) {
      const int w = static_cast<int>(std::lround(layout.xs[2] * rs));
      const int h = static_cast<int>(std::lround(layout.ys[2] * rs));
      const bool fits =
          w > 0 && h > 0 && w <= ctx.renderer.outputWidth() && h <= ctx.renderer.outputHeight();
      if (fits) sliced_ = ctx.renderer.CreateTarget(w, h);
      if (sliced_ && !ctx.renderer.DrawInto(
                         *sliced_, [&] { drawSlices(xs[0], ys[0], rs, Color::White(), true); }))
        sliced_.reset();
      if (!sliced_) sliceFrames_ = -1;  // draw slice by slice until the layout changes
    }
    if (sliced_) {
      ctx.renderer.Draw(*sliced_, {}, {xs[0], ys[0], layout.xs[2], layout.ys[2]}, 0, {}, false,
                        false, tint);
      return;
    }
  }
  drawSlices(0, 0, 1, tint, false);
}

void Image::DrawRadial(UiDrawContext& ctx, const Texture* tex, Rect dst, Color tint) {
  // A fan from the centre; its rim runs along the rectangle's edges through the corners, so
  // the shape is exact with one vertex per corner passed.
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  Vector2 c{dst.x + dst.width / 2, dst.y + dst.height / 2};
  float hw = dst.width / 2, hh = dst.height / 2;
  auto rim = [&](float degrees) {
    // Screen y grows downwards: angle 0 is up, growing clockwise.
    float a = degrees * kDeg2Rad;
    Vector2 d{std::sin(a), -std::cos(a)};
    float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f;
    float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f;
    float t = std::min(tx, ty);
    return Vector2{c.x + d.x * t, c.y + d.y * t};
  };
  float cornerAngle = std::atan2(hw, hh) * kRad2Deg;  // from up to the top-right corner
  std::vector<float> angles{0};
  float sweep = 360 * f;
  for (float corner : {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle})
    if (corner < sweep) angles.push_back(corner);
  angles.push_back(sweep);
  auto vertexAt = [&](Vector2 p) {
    Vector2 uv{(p.x - dst.x) / std::max(1e-3f, dst.width),
               (p.y - dst.y) / std::max(1e-3f, dst.height)};
    if (fillFromEnd) {  // mirror so the sweep runs counter-clockwise
      p.x = 2 * c.x - p.x;
      uv.x = 1 - uv.x;
    }
    return Vertex{p, tint, uv};
  };
  std::vector<Vertex> vertices{vertexAt(c)};
  std::vector<int> indices;
  for (float a : angles) vertices.push_back(vertexAt(rim(a)));
  for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
    indices.push_back(0);
    indices.push_back(i);
    indices.push_back(i + 1);
  }
  if (tex && tex->sdl) {
    // Geometry takes its tint from the vertices; clear what an earlier copy left on the texture.
    SDL_SetTextureColorMod(tex->sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex->sdl, 255);
  }
  ctx.renderer.DrawGeometry(tex, vertices, indices);
}

}  // namespace engine::ui
