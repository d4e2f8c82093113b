// Anchored rectangles, canvas scaling and what reaches the screen at several window sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_factory.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using engine::Rect;
using engine::Vector2;
using golf::testing::HeadlessGame;
using ui::Anchor;
using ui::Place;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}

TEST(UiLayout, AnchorsPivotAndOffsetsPlaceTheRectangle) {
  const Rect parent{100, 200, 1000, 500};
  struct Case {
    const char* what;
    Place place;
    Rect expected;
  };
  const Case cases[] = {
      {"centred point anchor", Place::Center({200, 100}), {500, 400, 200, 100}},
      {"centred with offset", Place::Center({200, 100}, {10, -20}), {510, 380, 200, 100}},
      {"top-right corner, inset",
       Place::At(Anchor::TopRight, {-40, -30}, {100, 50}),
       {960, 620, 100, 50}},
      {"bottom-left corner", Place::At(Anchor::BottomLeft, {5, 6}, {10, 20}), {105, 206, 10, 20}},
      {"fill with insets", Place::Fill(10, 20, 30, 40), {110, 240, 960, 440}},
      {"band along the top", Place::Top(80, 10, 25), {125, 610, 950, 80}},
      {"band along the bottom", Place::Bottom(60, 5), {100, 205, 1000, 60}},
      // Anchors beyond their distance shrink the size to zero, never below.
      {"negative size clamps", Place::Fill(600, 0, 600, 0), {600, 200, 0, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rect r = ui::LayoutRect(parent, c.place.anchorMin, c.place.anchorMax, c.place.pivot,
                            c.place.position, c.place.size);
    ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

TEST(UiLayout, CanvasScaleKeepsTheReferenceInsideEveryScreen) {
  const Vector2 ref{1080, 1920};
  using Mode = ui::Canvas::ScaleMode;
  struct Case {
    Vector2 screen;
    Mode mode;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1080, 1920}, Mode::Expand, 0, 1},
      {{540, 960}, Mode::Expand, 0, 0.5f},
      {{1080, 2400}, Mode::Expand, 0, 1},               // tall phone: more height
      {{1536, 2048}, Mode::Expand, 0, 2048 / 1920.0f},  // tablet: more width
      {{1080, 2400}, Mode::MatchWidthOrHeight, 1, 1.25f},
      // Halfway in log space: doubling one side and halving the other cancels out.
      {{2160, 960}, Mode::MatchWidthOrHeight, 0.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    EXPECT_NEAR(ui::Canvas::ScaleFor(c.screen, ref, c.mode, c.match), c.scale, 1e-4f);
  }
}

/// A screen like the game's: a top bar, a corner button and a centred window.
struct Screen {
  ui::RectTransform* bar;
  ui::RectTransform* corner;
  ui::RectTransform* window;
  ui::RectTransform* inside;
};

Screen BuildScreen() {
  engine::GameObject& canvas = ui::MakeCanvas("Canvas");
  Screen s;
  s.bar = ui::MakeObject(canvas, "Bar", Place::Top(120)).GetComponent<ui::RectTransform>();
  s.corner = ui::MakeObject(canvas, "Corner", Place::At(Anchor::TopRight, {-20, -20}, {100, 100}))
                 .GetComponent<ui::RectTransform>();
  auto& window = ui::MakeObject(canvas, "Window", Place::Center({800, 600}));
  s.window = window.GetComponent<ui::RectTransform>();
  s.inside = ui::MakeObject(window, "Inside", Place::Fill(50, 50, 50, 50))
                 .GetComponent<ui::RectTransform>();
  return s;
}

TEST(UiLayout, ElementsFollowTheCanvasAtThreeScreenSizes) {
  struct Case {
    Vector2 screen;
    Vector2 canvas;  // canvas units the screen holds
  };
  const Case cases[] = {
      {{1080, 1920}, {1080, 1920}}, {{1080, 2400}, {1080, 2400}}, {{1536, 2048}, {1440, 1920}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    HeadlessGame g;
    ui::SetScreenSize(c.screen);
    Screen s;
    g.Load("Layout", [&](engine::Scene&) { s = BuildScreen(); });
    const float w = c.canvas.x, h = c.canvas.y;
    ExpectRect(s.bar->CanvasRect(), 0, h - 120, w, 120);
    ExpectRect(s.corner->CanvasRect(), w - 120, h - 120, 100, 100);
    ExpectRect(s.window->CanvasRect(), (w - 800) / 2, (h - 600) / 2, 800, 600);
    ExpectRect(s.inside->CanvasRect(), (w - 800) / 2 + 50, (h - 600) / 2 + 50, 700, 500);
    // The pointer position of the corner's centre is the same place on every screen.
    Vector2 centre = ui::ControlCenter(s.corner->gameObject());
    float scale = c.screen.x / w;
    EXPECT_NEAR(centre.x, c.screen.x - 70 * scale, 0.01f);
    EXPECT_NEAR(centre.y, c.screen.y - 70 * scale, 0.01f);
  }
}

TEST(UiLayout, ScaleShrinksAboutThePivotAndCarriesTheChildren) {
  HeadlessGame g;
  Screen s;
  g.Load("Layout", [&](engine::Scene&) { s = BuildScreen(); });
  s.window->pivot = {0, 0};  // bottom-left stays put
  s.window->SetAnchoredPosition({-400, -300});
  s.window->transform().SetLocalScale({0.5f, 0.5f});
  ExpectRect(s.window->CanvasRect(), 140, 660, 400, 300);
  ExpectRect(s.inside->CanvasRect(), 165, 685, 350, 250);
}

/// Colour of the output pixel at (x, y) from the top-left.
std::array<int, 3> PixelAt(engine::Renderer& r, int x, int y) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!r.ReadPixels(rgba, w, h) || x >= w || y >= h) return {-1, -1, -1};
  size_t i = (static_cast<size_t>(y) * w + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(UiLayout, CanvasDrawsIntoTheLetterboxedWindowAtThreeSizes) {
  struct Case {
    int width, height;
    // Output pixels expected inside the top bar, inside the corner square and off the canvas.
    int barX, barY, squareX, squareY;
    int outsideX, outsideY;
  };
  // 900x1200 is wider than the canvas: it is pillarboxed, 675 pixels wide from x = 112.
  const Case cases[] = {{1080, 1920, 540, 50, 50, 1870, -1, -1},
                        {540, 960, 270, 25, 25, 935, -1, -1},
                        {900, 1200, 450, 30, 143, 1170, 50, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    engine::AppOptions o;
    o.windowWidth = c.width;
    o.windowHeight = c.height;
    HeadlessGame g(o);
    engine::Renderer& renderer = *g.app->EnsureRenderer();
    g.Load("Draw", [](engine::Scene&) {
      engine::GameObject& canvas = ui::MakeCanvas("Canvas");
      ui::MakeImage(canvas, "Bar", Place::Top(100), {}, {1, 0, 0, 1});
      ui::MakeImage(canvas, "Square", Place::At(Anchor::BottomLeft, {0, 0}, {100, 100}), {},
                    {0, 1, 0, 1});
    });
    g.app->Frame();
    EXPECT_EQ(PixelAt(renderer, c.barX, c.barY), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(PixelAt(renderer, c.squareX, c.squareY), (std::array<int, 3>{0, 255, 0}));
    if (c.outsideX >= 0) {
      EXPECT_EQ(PixelAt(renderer, c.outsideX, c.outsideY), (std::array<int, 3>{0, 0, 0}));
    }
  }
}

TEST(UiLayout, ChildrenDrawOverParentsAndLaterSiblingsOverEarlierOnes) {
  engine::AppOptions o;
  o.windowWidth = 1080;
  o.windowHeight = 1920;
  HeadlessGame g(o);
  engine::Renderer& renderer = *g.app->EnsureRenderer();
  engine::GameObject* back = nullptr;
  g.Load("Order", [&](engine::Scene&) {
    engine::GameObject& canvas = ui::MakeCanvas("Canvas");
    ui::Image& parent =
        ui::MakeImage(canvas, "Parent", Place::Center({400, 400}), {}, {1, 0, 0, 1});
    ui::MakeImage(parent, "Child", Place::Center({200, 200}), {}, {0, 0, 1, 1});
    back = &ui::MakeImage(canvas, "Later", Place::At(Anchor::Center, {150, 0}, {100, 100}), {},
                          {0, 1, 0, 1})
                .gameObject();
    // A second canvas with a higher order draws over the first wherever they overlap.
    engine::GameObject& top = ui::MakeCanvas("Popup", ui::Layer::kPopup);
    ui::MakeImage(top, "Cover", Place::At(Anchor::Center, {-150, 0}, {60, 60}), {}, {1, 1, 1, 1});
  });
  g.app->Frame();
  EXPECT_EQ(PixelAt(renderer, 540, 960), (std::array<int, 3>{0, 0, 255})) << "child over parent";
  EXPECT_EQ(PixelAt(renderer, 690, 960), (std::array<int, 3>{0, 255, 0})) << "later sibling on top";
  EXPECT_EQ(PixelAt(renderer, 390, 960), (std::array<int, 3>{255, 255, 255}))
      << "popup canvas on top";
  EXPECT_EQ(PixelAt(renderer, 380, 1100), (std::array<int, 3>{255, 0, 0}));
  back->SetActive(false);
  g.app->Frame();
  EXPECT_EQ(PixelAt(renderer, 700, 960), (std::array<int, 3>{255, 0, 0})) << "hidden: not drawn";
}

/// The whole output, RGBA.
std::vector<uint8_t> Frame(engine::Renderer& r) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_TRUE(r.ReadPixels(rgba, w, h));
  return rgba;
}

/// The largest difference of one channel between two frames.
int MostApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

// The software renderer puts a panel that keeps its size together once and tints a picture
// that keeps its tint once; what reaches the screen must stay what the first frame drew, and a
// change must show in the frame it is made.
TEST(UiLayout, PanelsAndTintsDrawnFrameAfterFrameLookAsTheFirstFrameDid) {
  struct Look {
    Vector2 size;
    engine::Color color;
  };
  struct Case {
    const char* name;
    Look first, then;
    int apart;  // a tinted copy blends through another of the renderer's paths: a step or two
  };
  const Case cases[] = {
      {"untinted", {{600, 400}, {1, 1, 1, 1}}, {{600, 400}, {1, 1, 1, 1}}, 0},
      {"tinted", {{600, 400}, {0.4f, 0.8f, 1, 0.7f}}, {{600, 400}, {0.4f, 0.8f, 1, 0.7f}}, 3},
      {"new tint", {{600, 400}, {1, 1, 1, 1}}, {{600, 400}, {1, 0.3f, 0.3f, 0.5f}}, 3},
      {"new size", {{600, 400}, {0.4f, 0.8f, 1, 0.7f}}, {{500, 300}, {0.4f, 0.8f, 1, 0.7f}}, 3},
  };
  engine::AppOptions o;
  o.windowWidth = 540;
  o.windowHeight = 960;
  // A panel with a look, drawn by a fresh game: its first frame draws slice by slice.
  auto firstFrame = [&](const Look& look) {
    HeadlessGame g(o);
    engine::Renderer& renderer = *g.app->EnsureRenderer();
    g.Load("Panel", [&](engine::Scene&) {
      engine::GameObject& canvas = ui::MakeCanvas("Canvas");
      ui::MakeImage(canvas, "Back", Place::Center({900, 900}), {}, {1, 0, 0, 1});
      ui::MakeImage(canvas, "Panel", Place::Center(look.size), {}, look.color)
          .SetSliced("art/ui/panel.png", {36, 36, 36, 40}, 1.35f);
    });
    g.app->Frame();
    return Frame(renderer);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessGame g(o);
    engine::Renderer& renderer = *g.app->EnsureRenderer();
    ui::Image* panel = nullptr;
    g.Load("Panel", [&](engine::Scene&) {
      engine::GameObject& canvas = ui::MakeCanvas("Canvas");
      ui::MakeImage(canvas, "Back", Place::Center({900, 900}), {}, {1, 0, 0, 1});
      panel = &ui::MakeImage(canvas, "Panel", Place::Center(c.first.size), {}, c.first.color);
      panel->SetSliced("art/ui/panel.png", {36, 36, 36, 40}, 1.35f);
    });
    for (int i = 0; i < 4; ++i) g.app->Frame();
    const std::vector<uint8_t> first = firstFrame(c.first);
    EXPECT_LE(MostApart(Frame(renderer), first), c.apart) << "four frames on";
    panel->color = c.then.color;
    panel->GetComponent<ui::RectTransform>()->sizeDelta = c.then.size;
    const std::vector<uint8_t> then = firstFrame(c.then);
    g.app->Frame();
    EXPECT_LE(MostApart(Frame(renderer), then), c.apart) << "the frame of the change";
    for (int i = 0; i < 3; ++i) g.app->Frame();
    EXPECT_LE(MostApart(Frame(renderer), then), c.apart) << "three frames after it";
  }
}

}  // namespace
