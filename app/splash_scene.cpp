/*
 * Draws a night sky with a ringed planet out of filled rectangles, without any picture files.
 * BuildSplashScene adds one renderable to the scene; its constructor scatters the stars once, and
 * Draw repaints everything from back to front, with only the stars' brightness changing over time.
 * Positions are laid out on a card 1080 wide and 1920 high, with y downwards.
 */
#include "app/splash_scene.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/random.hpp"
#include "engine/render/render_system.hpp"

namespace golf {

namespace {
using engine::Color;
using engine::Rect;

/// Draws a vertical gradient, twinkling stars and a small planet ring.
class StarfieldBackdrop : public engine::Renderable {
 public:
  StarfieldBackdrop() {
    screenSpace = true;
    sortingOrder = -1000;
    engine::Random rng(7);  // the same sky every run
    for (int i = 0; i < 180; ++i)
      stars_.push_back({rng.Range(0.0f, 1080.0f), rng.Range(0.0f, 1920.0f), rng.Range(1.5f, 5.0f),
                        rng.Range(0.0f, 6.28f)});
  }
  void Draw(engine::RenderContext& ctx) override {
    auto& r = ctx.renderer;
    const Color top = Color::FromBytes(10, 8, 34), bottom = Color::FromBytes(52, 20, 86);
    for (int band = 0; band < 64; ++band) {
      // Dividing by 63 makes the last of the 64 bands reach the bottom colour exactly. Bands are
      // 30 apart but 31 high, so the overlap leaves no seams, and 64 * 30 fills the 1920.
      float t = band / 63.0f;
      r.FillRect({0, band * 30.0f, 1080, 31}, Color::Lerp(top, bottom, t));
    }
    float now = static_cast<float>(engine::Time::unscaledTime());
    for (auto& s : stars_) {
      // Brightness swings between 0.1 and 1, so no star goes out. The phases cover a full turn,
      // which keeps the stars from twinkling in step.
      float twinkle = 0.55f + 0.45f * std::sin(now * 2.0f + s.phase);
      r.FillRect({s.x, s.y, s.size, s.size}, {1, 1, 1, twinkle});
    }
    // A ringed planet low on the card.
    const float cx = 540, cy = 1250, radius = 190;
    for (int row = -static_cast<int>(radius); row <= radius; row += 4) {
      // Half the circle's width at this row, by Pythagoras: 190 at the middle, 0 at the top and
      // bottom. The shade goes from 1 at the top, pink, to 0 at the bottom, purple.
      float half = std::sqrt(radius * radius - float(row * row));
      float shade = 0.5f + 0.5f * (-row / radius);
      r.FillRect(
          {cx - half, cy + row, 2 * half, 4},
          Color::Lerp(Color::FromBytes(60, 40, 140), Color::FromBytes(255, 120, 190), shade));
    }
    for (int i = 0; i < 360; i += 2) {
      float a = i * engine::kDeg2Rad;
      float x = cx + std::cos(a) * 330, y = cy + std::sin(a) * 70;
      // Negative sine is the ring's upper, far half. There, dots within 0.55 * 330 = 181.5 of the
      // centre are left out, just inside the planet's radius of 190.
      if (std::sin(a) < 0 && std::fabs(std::cos(a)) < 0.55f) continue;  // behind the planet
      r.FillRect({x - 4, y - 4, 8, 8}, Color::FromBytes(120, 230, 255, 220));
    }
  }

 private:
  struct Star {
    float x, y, size, phase;
  };
  std::vector<Star> stars_;
};
}  // namespace

void BuildSplashScene(engine::Scene& scene) {
  auto& go = scene.CreateObject("Backdrop");
  go.AddComponent<StarfieldBackdrop>();
}

}  // namespace golf
