/*
 * Decodes a PNG at once but creates its texture only when drawn, where a renderer is available.
 * `dirty_` joins the two halves: SetPng raises it and DrawGraphic lowers it after the upload.
 */
#include "menus/thumbnail_image.hpp"

#include <algorithm>

#include "engine/platform/log.hpp"
#include "engine/render/png_image.hpp"

namespace golf {

bool ThumbnailImage::SetPng(const std::vector<uint8_t>& png) {
  std::string error;
  auto image = engine::Png::DecodeRgba(png, &error);
  if (!image) {
    // Empty bytes mean there is no picture, which deserves no warning.
    if (!png.empty()) engine::Log::Warning("Thumbnail not shown: {}", error);
    Clear();
    return false;
  }
  rgba_ = std::move(image->pixels);
  width_ = image->width;
  height_ = image->height;
  dirty_ = true;
  return true;
}

void ThumbnailImage::Clear() {
  rgba_.clear();
  width_ = height_ = 0;
  texture_.reset();
  dirty_ = false;
}

void ThumbnailImage::DrawGraphic(engine::ui::UiDrawContext& context,
                                 const engine::ui::DrawnElement& element) {
  if (width_ <= 0) return;
  if (dirty_ || !texture_) {
    texture_ = context.renderer.CreateTexture(width_, height_, rgba_);
    dirty_ = false;
  }
  if (!texture_) return;
  engine::Rect box = element.rect;
  // The smaller ratio wins: a 200x100 picture in a 100x100 box gets 0.5 and is drawn 100x50,
  // centred with 25 above and below.
  const float fit = std::min(box.width / width_, box.height / height_);
  const float w = width_ * fit, h = height_ * fit;
  box = {box.x + (box.width - w) * 0.5f, box.y + (box.height - h) * 0.5f, w, h};
  context.renderer.Draw(*texture_, {}, context.ToScreen(box), 0, {}, false, false,
                        DrawColor(context));
}

}  // namespace golf
