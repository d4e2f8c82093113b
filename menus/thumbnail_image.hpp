#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"

namespace golf {

// A picture decoded from PNG bytes in memory (a level file's thumbnail), drawn filling its
// element with its aspect kept.
class ThumbnailImage : public engine::ui::Graphic {
 public:
  ThumbnailImage() { raycastTarget = false; }

  // Shows a PNG; false (and nothing shown) when the bytes are not a readable picture.
  bool SetPng(const std::vector<uint8_t>& png);
  void Clear();
  bool hasPicture() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  void DrawGraphic(engine::ui::UiDrawContext& context,
                   const engine::ui::DrawnElement& element) override;

 private:
  std::vector<uint8_t> rgba_;
  int width_ = 0;
  int height_ = 0;
  engine::TextureRef texture_;
  bool dirty_ = false;
};

}  // namespace golf
