/*
 * Lays out and draws strings with SDL_ttf, using fonts that one library per running game opens and
 * owns. Setting a text cleans and shortens it; a layout pass then breaks it into lines at a size
 * in canvas units and caches the result until an input changes. Drawing renders those same lines
 * again at the real pixel size and keeps the textures under a key, so an unchanged text costs only
 * draw calls. Public entry points refresh localised text before using a layout, which is how a
 * language change reaches the screen.
 */
#include "engine/ui/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/utf8.hpp"

namespace engine::ui {

namespace {

constexpr const char* kFallbackStyle = "body";

/// Open fonts of the running game, by file, pixel size and outline.
class FontLibrary : public System {
 public:
  // A missing or malformed fonts.json leaves styles_ empty, and File then returns names unchanged.
  // The false passed to parse turns bad JSON into a non-object value instead of an exception.
  FontLibrary() {
    // SDL_ttf counts its users: each game opens and closes its own use.
    ready_ = TTF_Init() == 0;
    if (!ready_) Log::Error("Fonts are unavailable: {}", TTF_GetError());
    if (auto text = Resources::LoadText("fonts/fonts.json")) {
      auto json = nlohmann::json::parse(*text, nullptr, false);
      if (json.is_object()) {
        for (auto& [style, file] : json.items())
          if (file.is_string()) styles_[style] = file.get<std::string>();
      } else {
        Log::Warning("fonts/fonts.json is not a JSON object; font styles are unknown");
      }
    }
  }
  // Fonts must be closed before TTF_Quit. aliases_ is not walked because its pointers are also in
  // fonts_, and closing them there would free them twice.
  ~FontLibrary() override {
    for (auto& [key, font] : fonts_)
      if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ready_) TTF_Quit();
  }

  std::string File(const std::string& fontOrStyle) const {
    auto it = styles_.find(fontOrStyle);
    return it != styles_.end() ? it->second : fontOrStyle;
  }

  // Returns a font the library keeps owning, or null when SDL_ttf did not start or neither the
  // file nor the body font opens. Callers must therefore accept null; the measuring and rendering
  // helpers do.
  TTF_Font* Get(const std::string& fontOrStyle, int px, int outline) {
    if (!ready_) return nullptr;
    px = std::clamp(px, 1, 1024);
    std::string file = File(fontOrStyle);
    Key key{file, px, outline};
    // A stored null is a hit too, so a file that failed is not opened again for the same size and
    // outline.
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (auto it = aliases_.find(key); it != aliases_.end()) return it->second;
    TTF_Font* font = nullptr;
    auto path = Resources::Locate("fonts/" + file);
    if (!path.empty()) font = TTF_OpenFont(path.c_str(), px);
    if (!font) {
      // Keyed by file alone, so a missing font is logged once rather than for each size.
      if (reported_.insert(file).second)
        Log::Warning("Font '{}' could not be opened; using the body font", fontOrStyle);
      // The recursion goes one level deep: in the second call the file is the fallback's own, so a
      // failure there ends in the null entry below.
      if (File(kFallbackStyle) != file) {
        font = Get(kFallbackStyle, px, outline);
        aliases_[key] = font;
        return font;
      }
      fonts_[key] = nullptr;
      return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The outline is a setting of the font handle itself, which is why it is part of the key and
    // fill and rim use separate handles.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[key] = font;
    return font;
  }

 private:
  using Key = std::tuple<std::string, int, int>;
  bool ready_ = false;
  std::map<std::string, std::string> styles_;
  std::map<Key, TTF_Font*> fonts_;
  std::map<Key, TTF_Font*> aliases_;  // missing files served by the fallback (not owned)
  std::set<std::string> reported_;
};

FontLibrary& Fonts() { return App::Get().GetSystem<FontLibrary>(); }

float Width(TTF_Font* font, const std::string& s) {
  if (!font || s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return static_cast<float>(w);
}

// Rounds to the nearest raster pixel: with rasterScale 2, 10.3 becomes 20.6, then 21, then 10.5.
float Snap(float v, float rasterScale) { return std::round(v * rasterScale) / rasterScale; }

// The text made valid UTF-8 and cut to the longest a label shows.
std::string LabelText(std::string_view text) {
  std::string clean = utf8::Sanitize(text);
  // Counted in code points: 1000 pass unchanged, while 1001 become the first 999 plus the
  // ellipsis, again 1000.
  if (utf8::CodePointCount(clean) <= Text::kMaxLength) return clean;
  std::string cut(utf8::Prefix(clean, Text::kMaxLength - 1));
  return cut + "\u2026";
}

// Glyphs are rendered white and coloured when drawn, so a colour change needs no new texture. An
// empty line gives null, which DrawGraphic skips.
TextureRef RenderLine(Renderer& renderer, TTF_Font* font, const std::string& line) {
  if (!font || line.empty()) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  TextureRef t = renderer.CreateTextureFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

Color Scaled(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

std::string FontFile(const std::string& fontOrStyle) { return Fonts().File(fontOrStyle); }

void Text::SetText(std::string text) {
  // Dropping the term and the function keeps Refresh from overwriting the plain text later.
  term_.clear();
  compose_ = nullptr;
  text_ = LabelText(text);
}

void Text::SetTerm(std::string term) {
  term_ = std::move(term);
  std::string t = term_;
  // The function holds its own copy of the term, so it does not refer back to this object.
  compose_ = [t] { return Loc::Get(t); };
  locVersion_ = -1;
  Refresh();
}

void Text::SetLocalized(std::function<std::string()> compose) {
  term_.clear();
  compose_ = std::move(compose);
  // Forgets the version so that the new function runs now, even if the language is the same. Later
  // runs wait for a language change, so new numbers in the text need another call here.
  locVersion_ = -1;
  Refresh();
}

void Text::Refresh() {
  if (!compose_) return;
  int version = App::Get().localization().version();
  if (version == locVersion_) return;
  // Stored before compose_ runs, so a function that reads this same text gets the old string
  // instead of recursing.
  locVersion_ = version;
  text_ = LabelText(compose_());
}

const std::string& Text::text() {
  Refresh();
  return text_;
}

// Fills lines greedily, paragraph by paragraph, with `widths` kept parallel to the result. At
// least one line comes back, even for an empty text, and callers rely on that when they compute
// size() - 1.
std::vector<std::string> Text::Break(int px, float width, std::vector<float>* widths) {
  TTF_Font* face = Fonts().Get(font, px, 0);
  std::vector<std::string> lines;
  auto push = [&](std::string line) {
    if (widths) widths->push_back(Width(face, line));
    lines.push_back(std::move(line));
  };
  std::string_view all = text_;
  size_t start = 0;
  while (true) {
    size_t nl = all.find('\n', start);
    std::string_view para = all.substr(start, nl == std::string_view::npos ? nl : nl - start);
    // Without a face every width measures 0, so there is nothing to wrap by and paragraphs stay
    // whole.
    if (!wrap || !face) {
      push(std::string(para));
    } else {
      std::string line;
      // Half a unit of slack: a line measuring 100 still fits a width of 99.5. LayoutFor uses the
      // same tolerance.
      auto fits = [&](std::string_view s) { return Width(face, std::string(s)) <= width + 0.5f; };
      // Expects `line` to be empty. Full pieces are pushed and the remainder stays in `line`, so
      // the next word can follow it.
      auto placeWord = [&](std::string word) {
        if (word.size() <= 256 && fits(word)) {  // the usual case: the word fits a line
          line = std::move(word);
          return;
        }
        // A word wider than a line is cut between code points, each line holding the longest
        // start that fits (at least one code point). Only pieces about a line long are
        // measured, so a very long word costs in proportion to its length.
        std::vector<size_t> ends;  // byte offset after each code point
        for (size_t i = 0; i < word.size();) {
          utf8::Decode(word, i);
          ends.push_back(i);
        }
        const size_t n = ends.size();
        size_t first = 0;                           // code points already placed
        auto piece = [&](size_t from, size_t to) {  // code points [from, to)
          const size_t begin = from == 0 ? 0 : ends[from - 1];
          return std::string_view(word).substr(begin, ends[to - 1] - begin);
        };
        while (first < n) {
          // Grow the piece by doubling while it fits, then halve the step back.
          size_t good = first + 1, step = 1;
          // With 20 code points of which 7 fit, good goes 1, 2, 4 and fails at 8; the halved steps
          // 2 and 1 then reach 6 and 7.
          while (good < n) {
            const size_t next = std::min(n, good + step);
            if (!fits(piece(first, next))) break;
            good = next;
            step *= 2;
          }
          for (step /= 2; step > 0 && good < n; step /= 2)
            if (const size_t next = std::min(n, good + step); fits(piece(first, next))) good = next;
          if (good >= n) break;  // the rest fits on this line
          push(std::string(piece(first, good)));
          first = good;
        }
        line = first < n ? std::string(piece(first, n)) : std::string();
      };
      size_t w = 0;
      // The bound includes size() so that an empty paragraph or a trailing space passes through
      // once with an empty word. Repeated spaces also give empty words, so wrapped text shows
      // single spaces.
      while (w <= para.size()) {
        size_t sp = para.find(' ', w);
        std::string word(para.substr(w, sp == std::string_view::npos ? sp : sp - w));
        if (!word.empty()) {
          if (line.empty()) {
            placeWord(std::move(word));
          } else if (std::string candidate = line + " " + word; fits(candidate)) {
            line = std::move(candidate);
          } else {
            push(std::move(line));
            // A moved-from string has no specified content, and placeWord needs an empty line.
            line.clear();
            placeWord(std::move(word));
          }
        }
        if (sp == std::string_view::npos) break;
        w = sp + 1;
      }
      push(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Holds one layout only. Calls with another width or height, such as those from Lines and
// PreferredSize, replace it, and the returned reference then shows the new values.
const Text::Layout& Text::LayoutFor(float width, float height) {
  Refresh();
  Layout& l = layout_;
  if (l.px > 0 && l.text == text_ && l.font == font && l.fontSize == fontSize && l.width == width &&
      l.height == height && l.wrap == wrap && l.bestFit == bestFit &&
      l.minFontSize == minFontSize && l.lineSpacing == lineSpacing)
    return l;
  l.text = text_;
  l.font = font;
  l.fontSize = fontSize;
  l.width = width;
  l.height = height;
  l.wrap = wrap;
  l.bestFit = bestFit;
  l.minFontSize = minFontSize;
  l.lineSpacing = lineSpacing;
  int px = std::max(1, static_cast<int>(std::lround(fontSize)));
  // Taking the smaller of the two keeps a minimum above fontSize from enlarging the text.
  int minPx = std::max(1, static_cast<int>(std::lround(std::min(minFontSize, fontSize))));
  while (true) {
    l.widths.clear();
    l.lines = Break(px, width, &l.widths);
    TTF_Font* f = Fonts().Get(font, px, 0);
    l.px = px;
    l.lineSkip = f ? static_cast<float>(TTF_FontLineSkip(f)) * lineSpacing : px * lineSpacing;
    if (!bestFit || px <= minPx) break;
    float fh = f ? static_cast<float>(TTF_FontHeight(f)) : float(px);
    // The last line counts its font height rather than a full skip: three lines need two skips
    // plus one height.
    float h = (l.lines.size() - 1) * l.lineSkip + fh;
    float w = l.widths.empty() ? 0 : *std::max_element(l.widths.begin(), l.widths.end());
    if (h <= height + 0.5f && w <= width + 0.5f) break;
    // Steps down by about a twelfth: 44, 41, 38, 35, 33 and so on. At minPx the loop stops whether
    // or not the text fits.
    px = std::max(minPx, px - std::max(1, px / 12));
  }
  return l;
}

float Text::FittedSize(Vector2 size) { return static_cast<float>(LayoutFor(size.x, size.y).px); }

float Text::MeasureWidth(std::string_view s) {
  // Under bestFit this uses the size of the latest layout; before the first one it falls back to
  // fontSize.
  int px =
      layout_.px > 0 && bestFit ? layout_.px : std::max(1, static_cast<int>(std::lround(fontSize)));
  return Width(Fonts().Get(font, px, 0), std::string(s));
}

float Text::lineHeight() {
  int px = std::max(1, static_cast<int>(std::lround(fontSize)));
  TTF_Font* f = Fonts().Get(font, px, 0);
  return (f ? static_cast<float>(TTF_FontLineSkip(f)) : float(px)) * lineSpacing;
}

// The huge height leaves only the width to limit bestFit.
std::vector<std::string> Text::Lines(float width) { return LayoutFor(width, 1e9f).lines; }

Vector2 Text::PreferredSize(float maxWidth) {
  const Layout& l = LayoutFor(maxWidth, 1e9f);
  TTF_Font* f = Fonts().Get(font, l.px, 0);
  float fh = f ? static_cast<float>(TTF_FontHeight(f)) : float(l.px);
  float w = l.widths.empty() ? 0 : *std::max_element(l.widths.begin(), l.widths.end());
  return {w, text_.empty() ? 0 : (l.lines.size() - 1) * l.lineSkip + fh};
}

void Text::DrawGraphic(UiDrawContext& ctx, const DrawnElement& e) {
  Refresh();
  if (text_.empty()) return;
  const Layout& l = LayoutFor(e.local.width, e.local.height);
  const float sx = e.scale.x, sy = e.scale.y;
  const float rs = ctx.rasterScale;
  // Layout size times element, canvas and raster scale: 40 px at scales 1, 0.5 and 2 is rastered
  // at 40.
  int rasterPx = static_cast<int>(std::lround(l.px * sy * ctx.scale * rs));
  if (rasterPx < 3) return;
  int outlinePx =
      outlineWidth > 0
          ? std::max(1, static_cast<int>(std::lround(outlineWidth * sy * ctx.scale * rs)))
          : 0;
  // Holds what changes the glyph pixels. Colours, alignment and position are left out, so
  // animating them reuses the textures. The control characters keep neighbouring fields from
  // running together.
  std::string key = font + '\x1f' + std::to_string(rasterPx) + '\x1f' + std::to_string(outlinePx);
  for (auto& line : l.lines) key += '\x1e' + line;
  if (key != rasterKey_) {
    rasterKey_ = key;
    textures_.clear();
    TTF_Font* fill = Fonts().Get(font, rasterPx, 0);
    TTF_Font* rim = outlinePx > 0 ? Fonts().Get(font, rasterPx, outlinePx) : nullptr;
    // Empty lines get an entry too, which keeps textures_ and l.lines in step by index.
    for (auto& line : l.lines)
      textures_.push_back(
          {RenderLine(ctx.renderer, fill, line), RenderLine(ctx.renderer, rim, line), outlinePx});
  }

  TTF_Font* layoutFont = Fonts().Get(font, l.px, 0);
  float fontHeight = layoutFont ? static_cast<float>(TTF_FontHeight(layoutFont)) : float(l.px);
  // Block and lines in canvas units (y up), then each line's texture at its raster size.
  float blockH = ((l.lines.size() - 1) * l.lineSkip + fontHeight) * sy;
  const Rect& r = e.rect;
  // Relies on the order of TextAlign, three columns per row: MiddleRight is 5, giving row 1 and
  // column 2.
  int row = static_cast<int>(alignment) / 3, col = static_cast<int>(alignment) % 3;
  // y points up here: a block 40 high, centred in a rectangle from 0 to 100, has its top at 70.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) / 2 : r.y + blockH;
  top += drawOffset.y * sy;
  Color fillColor = DrawColor(ctx);
  float alpha = color.a * stateTint.a * ctx.alpha;
  for (size_t i = 0; i < l.lines.size() && i < textures_.size(); ++i) {
    const TextureRef& tex = textures_[i].fill;
    if (!tex) continue;
    float w = tex->width / rs, h = tex->height / rs;  // renderer pixels
    float lineTop = top - i * l.lineSkip * sy;
    Rect box = ctx.ToScreen(
        {r.x + drawOffset.x * sx, lineTop - fontHeight * sy, r.width, fontHeight * sy});
    // Aligned by the texture's own width, since glyphs rastered at another size need not match the
    // scaled layout width.
    float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - w) / 2 : box.x + box.width - w;
    Rect dst{Snap(x, rs), Snap(box.y, rs), w, h};
    if (shadowColor.a > 0) {
      Rect s = dst;
      s.x += shadowOffset.x * sx * ctx.scale;
      // Subtracted because the offset is y up while screen y grows downwards.
      s.y -= shadowOffset.y * sy * ctx.scale;
      ctx.renderer.Draw(*tex, {}, s, 0, {}, false, false, Scaled(shadowColor, alpha));
    }
    if (const TextureRef& rim = textures_[i].outline) {
      // An outlined glyph image is larger by the outline on every side, so it moves back by that
      // much to sit around the fill. Shadow, rim, then fill is the order that keeps the fill on
      // top.
      float o = textures_[i].outlinePx / rs;
      Rect od{dst.x - o, dst.y - o, rim->width / rs, rim->height / rs};
      ctx.renderer.Draw(*rim, {}, od, 0, {}, false, false, Scaled(outlineColor, alpha));
    }
    ctx.renderer.Draw(*tex, {}, dst, 0, {}, false, false, fillColor);
  }
}

}  // namespace engine::ui
