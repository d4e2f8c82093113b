#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::ui {

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// A UTF-8 text in a TrueType font. Sizes are canvas units. The text can follow a localisation
/// term (or a function composing several) and refreshes itself when the language changes.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  /// A style from assets/fonts/fonts.json ("display", "body", "bodySemibold", "bodyBold") or
  /// a font file under assets/fonts.
  std::string font = "body";
  float fontSize = 44;
  TextAlign alignment = TextAlign::MiddleCenter;
  /// Breaks lines at spaces to fit the width (and inside words longer than a line).
  bool wrap = true;
  float lineSpacing = 1;
  /// Shrinks the size (down to minFontSize) until the text fits its rectangle.
  bool bestFit = false;
  float minFontSize = 18;
  /// A dark rim around the glyphs, in canvas units (0 for none).
  float outlineWidth = 0;
  Color outlineColor = Color::FromBytes(20, 12, 56);
  /// A copy drawn behind at an offset (y up); transparent for none.
  Color shadowColor = Color::Clear();
  Vector2 shadowOffset{0, -4};
  /// Moves the drawn text inside its rectangle (an input field scrolls long text with it).
  Vector2 drawOffset;

  /// Longest text a label shows, in code points; a longer one (a level name from a file, say)
  /// is cut there and ends with "…", so no label costs more than a screenful to lay out.
  static constexpr size_t kMaxLength = 1000;

  void SetText(std::string text);
  /// Follows the localisation term in the current language.
  void SetTerm(std::string term);
  /// Follows a text built from terms (and numbers): called again when the language changes.
  void SetLocalized(std::function<std::string()> compose);
  const std::string& text();
  /// The term followed, empty when the text is plain.
  const std::string& term() const { return term_; }

  /// Widths are measured at the size the text is drawn with (bestFit applied).
  float MeasureWidth(std::string_view text);
  float lineHeight();
  /// The lines the text breaks into at `width` (no breaking when wrap is off).
  std::vector<std::string> Lines(float width);
  /// Width and height the whole text needs when it may use `maxWidth`.
  Vector2 PreferredSize(float maxWidth = 1e9f);
  /// The size actually used after bestFit for a rectangle of `size`.
  float FittedSize(Vector2 size);

  void DrawGraphic(UiDrawContext& context, const DrawnElement& element) override;

 private:
  struct Layout {
    std::string text;
    std::string font;
    float fontSize = 0;
    float width = -1;
    float height = -1;
    bool wrap = true;
    bool bestFit = false;
    float minFontSize = 0;
    float lineSpacing = 1;
    int px = 0;  // layout size used
    std::vector<std::string> lines;
    std::vector<float> widths;
    float lineSkip = 0;
  };
  struct LineTexture {
    TextureRef fill;
    TextureRef outline;
    int outlinePx = 0;
  };
  void Refresh();
  const Layout& LayoutFor(float width, float height);
  std::vector<std::string> Break(int px, float width, std::vector<float>* widths);

  std::string text_;
  std::string term_;
  std::function<std::string()> compose_;
  int locVersion_ = -1;
  Layout layout_;
  std::vector<LineTexture> textures_;
  int rasterPx_ = 0;
  int rasterOutline_ = 0;
  std::string rasterKey_;
};

/// The file a font style names ("display" → "Quicksand-Bold.ttf").
std::string FontFile(const std::string& fontOrStyle);

}  // namespace engine::ui
