#pragma once

#include <array>
#include <string>

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::ui {

/// Edges of a nine-slice sprite, in sprite pixels.
struct Border {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

/// A sprite (or a plain colour when it has none) filling its element's rectangle.
class Image : public Graphic {
 public:
  enum class Type {
    Simple,
    /// Nine-slice: corners keep their size, edges and centre stretch (panels, buttons).
    Sliced,
  };
  enum class FillMethod { Horizontal, Vertical, Radial };

  /// Built art path, e.g. "art/ui/panel.png"; empty draws a rectangle of `color`.
  std::string sprite;
  Type type = Type::Simple;
  Border border;
  /// Canvas units per sprite pixel of the slices.
  float borderScale = 1;
  bool fillCenter = true;
  /// Part shown: bars fill left to right (a sliced bar keeps its rounded ends), radial fills
  /// clockwise from the top.
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Fill from the right (top; counter-clockwise for radial) instead.
  bool fillFromEnd = false;
  /// Simple sprites keep their aspect ratio, centred in the rectangle.
  bool preserveAspect = false;
  /// A picture with words in it: "<name>_<language>.png" beside the sprite is drawn instead
  /// while that language is on, when the build has one.
  bool localised = false;

  void SetSprite(std::string path) { sprite = std::move(path); }
  void SetSliced(std::string path, Border b, float scale = 1) {
    sprite = std::move(path);
    type = Type::Sliced;
    border = b;
    borderScale = scale;
  }

  void DrawGraphic(UiDrawContext& context, const DrawnElement& element) override;

 private:
  const Texture* EnsureTexture(Renderer& renderer);
  void DrawSimple(UiDrawContext& ctx, const Texture& tex, Rect dst, const DrawnElement& e,
                  Color tint);
  void DrawSliced(UiDrawContext& ctx, const Texture& tex, Rect dst, const DrawnElement& e,
                  Color tint);
  void DrawRadial(UiDrawContext& ctx, const Texture* tex, Rect dst, Color tint);

  const std::string& SpriteForLanguage();

  // What a put-together nine-slice was drawn from: the same again draws the same pixels.
  struct SliceLayout {
    const Texture* texture = nullptr;
    const Renderer* renderer = nullptr;
    uint64_t targetEpoch = 0;
    bool fillCenter = true;
    std::array<float, 3> xs{}, ys{};  // slice edges from the top-left corner, canvas px
    std::array<float, 4> us{}, vs{};  // slice edges in the picture
    bool operator==(const SliceLayout&) const = default;
  };

  TextureRef texture_;
  std::string loaded_;
  std::string resolvedFrom_;
  std::string resolved_;
  int resolvedVersion_ = -1;
  SliceLayout sliceLayout_;
  int sliceFrames_ = 0;  // draws in a row with this layout; below zero: no target to be had
  TextureRef sliced_;    // the nine slices put together at output size
};

}  // namespace engine::ui
