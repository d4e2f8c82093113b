// Sprites, the tilemap renderer, trails, particles and screen shake: what they keep and what
// they draw (read back from the off-screen renderer).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/gradient.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/tilemap/tilemap_renderer.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace engine;
using golf::testing::HeadlessOptions;
using golf::testing::SceneGame;
using golf::testing::TempDir;

/// A headless game that draws into an off-screen 540 × 960 target, 0.02 s per frame, with a
/// camera at the origin showing 20 units of height (48 output pixels per unit).
struct DrawGame {
  TempDir dir;
  std::unique_ptr<App> app;
  Camera* camera = nullptr;
  explicit DrawGame(bool draw = true) {
    auto o = HeadlessOptions(dir.path());
    o.headlessFrameStep = 0.02;
    if (draw) o.screenshot = dir.path() / "unused.png";  // asks for the off-screen renderer
    app = std::make_unique<App>(o);
    app->RegisterScene("Draw", [this](Scene& s) {
      GameObject& cam = s.CreateObject("cam");
      cam.tag = "MainCamera";
      camera = &cam.AddComponent<Camera>();
      camera->orthographicSize = 10;
      camera->backgroundColor = Color::FromBytes(0, 0, 255);
    });
    app->LoadSceneImmediate("Draw");
  }
  struct Pixel {
    int r, g, b;
  };
  /// The output pixel showing world point `p`.
  Pixel At(Vector2 p) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(app->renderer()->ReadPixels(rgba, w, h));
    int x = static_cast<int>(w / 2 + p.x * 48), y = static_cast<int>(h / 2 - p.y * 48);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  bool IsBackground(Vector2 p) {
    Pixel px = At(p);
    return px.r < 10 && px.g < 10 && px.b > 245;
  }
};

TEST(Gradients, BlendBetweenKeysAndHoldOutside) {
  Gradient g({{0.2f, Color{1, 0, 0, 1}}, {0.6f, Color{0, 0, 1, 0}}});
  EXPECT_EQ(g.Evaluate(0), (Color{1, 0, 0, 1}));
  EXPECT_EQ(g.Evaluate(1), (Color{0, 0, 1, 0}));
  Color mid = g.Evaluate(0.4f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
  EXPECT_EQ(Gradient().Evaluate(0.5f), Color::White());
}

TEST(Sprites, SizeComesFromThePictureWithoutARenderer) {
  DrawGame g(false);
  Sprite ball("art/sprites/ball.png");
  EXPECT_EQ(ball.pixelSize(), (Vector2{64, 64}));
  EXPECT_EQ(ball.worldSize(), (Vector2{1, 1}));
  Sprite flag("art/sprites/flag.png", 128);
  EXPECT_EQ(flag.worldSize(), (Vector2{0.5f, 1}));
  EXPECT_EQ(Sprite("art/sprites/missing.png").worldSize(), (Vector2{}));
  EXPECT_EQ(ball.texture(), nullptr);  // nothing draws in this run
  GameObject& go = CreateObject("ball");
  go.transform().SetLocalPosition({3, 1});
  go.transform().SetLocalScale({2, 2});
  auto& r = go.AddComponent<SpriteRenderer>(ball);
  Rect b = r.bounds();
  EXPECT_FLOAT_EQ(b.x, 2);
  EXPECT_FLOAT_EQ(b.width, 2);
  r.size = {0.5f, 0.5f};
  EXPECT_FLOAT_EQ(r.bounds().width, 1);
}

TEST(Drawing, SpritesTilemapsAndTrailsLandWhereTheWorldPutsThem) {
  DrawGame g;
  GameObject& coin = CreateObject("coin");
  coin.transform().SetLocalPosition({2, 0});
  auto& sprite = coin.AddComponent<SpriteRenderer>(Sprite("art/sprites/coin.png"));
  sprite.size = {1.5f, 1.5f};

  GameObject& level = CreateObject("level");
  auto& map = level.AddComponent<Tilemap>();
  level.AddComponent<TilemapRenderer>();
  std::string error;
  auto set = TileSet::Load("verdant", &error);
  ASSERT_NE(set, nullptr) << error;
  map.SetTileSet(set);
  for (int x = -6; x < -3; ++x) map.SetTile(x, -4, 0, 1);
  map.Rebuild();

  GameObject& ball = CreateObject("ball");
  ball.transform().SetLocalPosition({-4, 6});
  auto& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 10;
  trail.startWidth = trail.endWidth = 0.5f;
  trail.colorGradient = Gradient(Color{1, 0, 0, 1}, Color{1, 0, 0, 1});
  for (int i = 0; i <= 16; ++i) {
    ball.transform().SetLocalPosition({-4 + i * 0.5f, 6});
    g.app->Frame();
  }

  EXPECT_TRUE(g.IsBackground({0, 0}));
  auto gold = g.At({2.4f, 0});  // the coin's gold rim
  EXPECT_GT(gold.r, 180);
  EXPECT_GT(gold.g, 100);
  EXPECT_LT(gold.b, gold.r / 2);
  auto floor = g.At({-4.5f, -3.5f});  // the floor tile: green turf
  EXPECT_GT(floor.g, floor.r);
  EXPECT_GT(floor.g, floor.b);
  EXPECT_TRUE(g.IsBackground({-2.5f, -3.5f}));  // beside the painted cells
  auto red = g.At({0, 6});
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.b, 60);
  EXPECT_TRUE(g.IsBackground({0, 7}));

  // Tint and a disabled renderer.
  sprite.color = {0, 1, 1, 1};
  g.app->Frame();
  EXPECT_LT(g.At({2.4f, 0}).r, 40);
  sprite.SetEnabled(false);
  g.app->Frame();
  EXPECT_TRUE(g.IsBackground({2, 0}));
}

TEST(Drawing, TilemapsRedrawAfterAPaintAMoveAndAZoom) {
  DrawGame g;
  GameObject& level = CreateObject("level");
  auto& map = level.AddComponent<Tilemap>();
  auto& look = level.AddComponent<TilemapRenderer>();
  std::string error;
  auto set = TileSet::Load("verdant", &error);
  ASSERT_NE(set, nullptr) << error;
  map.SetTileSet(set);
  for (int x = 0; x < 4; ++x) map.SetTile(x, 0, 0, 1);
  g.app->Frame();
  auto turf = [&](Vector2 p) {
    auto px = g.At(p);
    return px.g > px.r && px.g > px.b;
  };
  ASSERT_TRUE(turf({2.5f, 0.5f}));
  EXPECT_TRUE(g.IsBackground({4.5f, 0.5f}));

  map.SetTile(4, 0, 0, 1);  // painted after the first drawing
  g.app->Frame();
  EXPECT_TRUE(turf({4.5f, 0.5f}));
  map.SetTile(0, 0, 0, 0);
  map.SetTile(1, 0, 0, 0);
  map.ClearAllTiles();
  map.SetTile(3, 0, 0, 1);
  g.app->Frame();
  EXPECT_TRUE(g.IsBackground({1.5f, 0.5f})) << "cleared cells are gone";
  EXPECT_TRUE(turf({3.5f, 0.5f}));

  level.transform().SetLocalPosition({-5, 2});  // the map moves
  g.app->Frame();
  EXPECT_TRUE(turf({-1.5f, 2.5f}));
  EXPECT_TRUE(g.IsBackground({3.5f, 0.5f}));

  // Zoom in: twice the pixels a cell, so a world point q shows where At reads 2q.
  g.camera->orthographicSize = 5;
  g.app->Frame();
  EXPECT_TRUE(turf(Vector2{-1.05f, 2.05f} * 2));
  EXPECT_TRUE(turf(Vector2{-1.95f, 2.95f} * 2));
  EXPECT_TRUE(g.IsBackground(Vector2{-0.95f, 2.5f} * 2));

  look.color = {1, 0, 0, 1};  // a tint needs no new drawing, but shows
  g.app->Frame();
  auto tinted = g.At(Vector2{-1.5f, 2.5f} * 2);
  EXPECT_LT(tinted.g, 20);
}

TEST(Trails, PointsFollowTheObjectFadeAfterTheirTimeAndClear) {
  DrawGame g(false);
  GameObject& ball = CreateObject("ball");
  auto& trail = ball.AddComponent<TrailRenderer>();
  trail.time = 0.11f;
  for (int i = 0; i < 5; ++i) {
    ball.transform().SetLocalPosition({i * 0.5f, 0});
    g.app->Frame();
  }
  EXPECT_EQ(trail.positionCount(), 5);
  EXPECT_EQ(trail.GetPosition(4), (Vector2{2, 0}));
  g.app->Step(3);  // resting: the two oldest points are past their time
  EXPECT_EQ(trail.positionCount(), 3);
  g.app->Step(10);
  EXPECT_EQ(trail.positionCount(), 0);
  ball.transform().SetLocalPosition({1, 1});
  g.app->Frame();
  ball.transform().SetLocalPosition({9, 1});  // a teleport
  trail.Clear();
  g.app->Frame();
  EXPECT_EQ(trail.positionCount(), 1);
  trail.time = 0;  // the hidden ball draws no trail
  g.app->Frame();
  EXPECT_EQ(trail.positionCount(), 0);
}

TEST(Particles, BurstsLiveTheirLifetimeAndPauseWithTheGame) {
  DrawGame g;
  GameObject& fx = CreateObject("dust");
  auto& dust = fx.AddComponent<ParticleEffect>(ParticleEffect::Dust());
  EXPECT_FALSE(dust.isPlaying());
  dust.Play();
  EXPECT_EQ(dust.particleCount(), dust.settings.burst);
  Time::SetTimeScale(0);
  g.app->Step(100);
  EXPECT_EQ(dust.particleCount(), dust.settings.burst);
  Time::SetTimeScale(1);
  g.app->Step(30);  // 0.6 s, past the longest life
  EXPECT_FALSE(dust.isPlaying());
  // The splash takes a tint; all presets draw without trouble.
  auto& splash = fx.AddComponent<ParticleEffect>(ParticleEffect::Splash());
  splash.tint = Color::FromBytes(40, 120, 255);
  fx.AddComponent<ParticleEffect>(ParticleEffect::CoinShine()).Play();
  fx.AddComponent<ParticleEffect>(ParticleEffect::Explosion()).Play();
  splash.Play();
  g.app->Frame();
  EXPECT_TRUE(splash.isPlaying());
}

// Plays its effects from its Update on one of its frames: the loop's order decides whether
// they move on that frame already.
class PlayOnFrame : public Component {
 public:
  std::vector<ParticleEffect*> effects;
  int frame = -1;
  int frames = 0;
  void Update() override {
    if (frames++ == frame)
      for (ParticleEffect* e : effects) e->Play();
  }
};

class CountedEffect : public ParticleEffect {
 public:
  using ParticleEffect::ParticleEffect;
  int updates = 0;
  void Update() override {
    ++updates;
    ParticleEffect::Update();
  }
};

// An effect at rest is out of the frame's updates, and a Play puts it back in its own place:
// played from a component before it, it moves on that frame; from one after it, on the next.
// That holds after objects before it went (their places in the lists close up), and in a game
// that draws nothing.
TEST(Particles, AnEffectAtRestIsNotUpdatedAndKeepsItsPlaceInTheOrder) {
  struct Run {
    std::vector<bool> before, after;  // isPlaying after each frame
    std::vector<bool> alone;          // `after` once `before` has gone
    int updatesAtRest = -1;
  };
  auto run = [](bool simulationOnly) {
    SceneGame game(simulationOnly, 0.02);
    App& app = game.app;
    ParticleSettings blink;
    blink.burst = 3;
    blink.lifetimeMin = blink.lifetimeMax = 0.09f;  // moves on 5 frames of 0.02 s
    GameObject& filler = CreateObject("filler");
    filler.AddComponent<PlayOnFrame>();
    auto& before = CreateObject("before").AddComponent<CountedEffect>(blink, 1);
    auto& driver = CreateObject("driver").AddComponent<PlayOnFrame>();
    auto& after = CreateObject("after").AddComponent<CountedEffect>(blink, 2);
    driver.effects = {&before, &after};
    driver.frame = 3;
    Run r;
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        app.Frame();
        r.before.push_back(before.isPlaying());
        r.after.push_back(after.isPlaying());
      }
    };
    frames(12);
    const int updates = before.updates + after.updates;
    frames(4);
    r.updatesAtRest = before.updates + after.updates - updates;
    Destroy(filler);
    driver.frame = driver.frames + 2;
    frames(12);
    // One that goes while parked leaves the others their places.
    Destroy(before.gameObject());
    driver.effects = {&after};
    driver.frame = driver.frames + 2;
    for (int i = 0; i < 12; ++i) {
      app.Frame();
      r.alone.push_back(after.isPlaying());
    }
    return r;
  };
  const Run drawn = run(false);
  auto count = [](const std::vector<bool>& v, size_t from, size_t to) {
    return std::count(v.begin() + static_cast<std::ptrdiff_t>(from),
                      v.begin() + static_cast<std::ptrdiff_t>(to), true);
  };
  for (auto [from, to] : {std::pair<size_t, size_t>{0, 16}, {16, 28}}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(count(drawn.after, from, to), 4);   // moved on the frame it was played
    EXPECT_EQ(count(drawn.before, from, to), 5);  // from the next frame
  }
  EXPECT_EQ(count(drawn.alone, 0, 12), 4);
  EXPECT_EQ(drawn.updatesAtRest, 0);
  const Run unseen = run(true);
  EXPECT_EQ(unseen.before, drawn.before);
  EXPECT_EQ(unseen.after, drawn.after);
  EXPECT_EQ(unseen.alone, drawn.alone);
  EXPECT_EQ(unseen.updatesAtRest, 0);
}

TEST(ScreenShakes, OffsetTheCameraAndSettleBack) {
  DrawGame g(false);
  auto& shake = g.camera->gameObject().AddComponent<ScreenShake>();
  shake.Shake(0.05f);
  g.app->Frame();
  Vector2 off = g.camera->shakeOffset;
  EXPECT_GT(off.Magnitude(), 0);
  EXPECT_LE(off.Magnitude(), 0.05f + 1e-6f);
  EXPECT_EQ(g.camera->transform().position(), (Vector3{}));
  g.app->Step(12);  // 0.005 per frame: gone after ten frames
  EXPECT_EQ(g.camera->shakeOffset, (Vector2{}));
  shake.suppressed = true;
  shake.Shake(0.2f);
  g.app->Frame();
  EXPECT_EQ(g.camera->shakeOffset, (Vector2{}));
}

// A frame's clear is left out under opaque bands of the canvas's whole height drawn side by side
// from its left edge (the scrolling sky), and still made wherever they leave canvas showing.
TEST(Drawing, OpaqueBandsSideBySideTakeTheClearsPlace) {
  DrawGame g;
  Renderer& r = *g.app->renderer();
  const TextureRef white = r.CreateTexture(2, 2, std::vector<uint8_t>(16, 255));
  ASSERT_TRUE(white && white->opaque);
  const auto W = static_cast<float>(Renderer::kLogicalWidth);
  const auto H = static_cast<float>(Renderer::kLogicalHeight);
  struct Case {
    const char* name;
    std::vector<Rect> bands;
    bool tintedAfter;  // a blended drawing after the bands, away from the edges
    bool leftWhite, rightWhite;
  };
  // 300 canvas pixels are 150 output columns; 300.3 ends inside one, and the renderer, which
  // truncates a copy's place and width, then leaves the last column to the clear.
  const std::vector<Case> cases = {
      {"two bands meet on a column", {{0, 0, 300, H}, {300, 0, W - 300, H}}, false, true, true},
      {"two bands meet inside a column",
       {{0, 0, 300.3f, H}, {300.3f, 0, W - 300.3f, H}},
       false,
       true,
       false},
      {"one band, then a blended drawing", {{0, 0, 300, H}}, true, true, false},
      {"one band alone", {{0, 0, 300, H}}, false, true, false},
      {"a band that does not start at the edge", {{300, 0, W - 300, H}}, false, false, true},
      {"a band short of the full height",
       {{0, 0, 300, H - 10}, {300, 0, W - 300, H}},
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame before leaves green everywhere: whatever is not drawn or cleared shows it.
    r.BeginFrame(Color::FromBytes(0, 255, 0));
    r.Present();
    r.BeginFrame(Color::FromBytes(255, 0, 0));
    for (const Rect& band : c.bands) r.Draw(*white, {}, band);
    if (c.tintedAfter)
      r.Draw(*white, {}, {W / 2, H / 2, 4, 4}, 0, {}, false, false, {1, 1, 1, 0.5f});
    r.Present();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r.ReadPixels(rgba, w, h));
    auto at = [&](int x, int y) {
      const size_t i =
          (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    const std::array<int, 3> white3{255, 255, 255}, red{255, 0, 0}, stale{0, 255, 0};
    for (int y : {0, h / 2}) {
      EXPECT_EQ(at(0, y), c.leftWhite ? white3 : red) << "left edge, row " << y;
      EXPECT_EQ(at(w - 1, y), c.rightWhite ? white3 : red) << "right edge, row " << y;
    }
    // No pixel keeps the frame before, between the bands or under the short one.
    for (int y : {h / 2, h - 1})
      for (int x = 0; x < w; ++x) ASSERT_NE(at(x, y), stale) << x << ", " << y;
  }
}

// A picture drawn with the same tint frame after frame is tinted once into a copy; a target
// drawn anew must not show through its old copy.
TEST(Drawing, ATintedTargetShowsWhatWasLastDrawnIntoIt) {
  DrawGame g;
  Renderer& r = *g.app->renderer();
  const TextureRef target = r.CreateTarget(64, 64);
  ASSERT_TRUE(target);
  auto paint = [&](Color c) {
    ASSERT_TRUE(r.DrawInto(*target, [&] { r.FillRect({0, 0, 64, 64}, c); }));
  };
  // Half-strength red over black: the tint halves what the target holds.
  auto shown = [&] {
    r.BeginFrame(Color::FromBytes(0, 0, 0));
    r.Draw(*target, {}, {0, 0, 400, 400}, 0, {}, false, false, {1, 1, 1, 0.5f});
    r.Present();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(r.ReadPixels(rgba, w, h));
    return std::array<int, 3>{rgba[400], rgba[401], rgba[402]};  // row 0, column 100
  };
  paint(Color::FromBytes(0, 255, 0));
  for (int frame = 0; frame < 3; ++frame) {
    const std::array<int, 3> px = shown();
    EXPECT_EQ(px[0], 0) << frame;
    EXPECT_NEAR(px[1], 127, 2) << frame;
    EXPECT_EQ(px[2], 0) << frame;
  }
  paint(Color::FromBytes(0, 0, 255));
  const std::array<int, 3> px = shown();
  EXPECT_EQ(px[1], 0);
  EXPECT_NEAR(px[2], 127, 2);
}

// A game that draws nothing makes no particles and drops no trail points, but each effect
// plays and stops on the same frames as where it is drawn.
TEST(Particles, ASimulationOnlyGameMakesNoneButKeepsEachEffectsTiming) {
  ParticleSettings stream = ParticleEffect::Dust();
  stream.emitRate = 40;
  stream.duration = 0.3f;
  stream.emitRadius = 0.2f;
  struct Run {
    std::vector<std::vector<bool>> playing;  // per effect, frame by frame
    int particles = 0;                       // alive after the first frame
    int trailPoints = 0;
  };
  auto run = [&stream](bool simulationOnly) {
    SceneGame game(simulationOnly, 0.02);
    App& app = game.app;
    GameObject& fx = CreateObject("fx");
    std::vector<ParticleEffect*> effects;
    uint64_t seed = 0;  // the same particles in both games
    for (const ParticleSettings& s :
         {ParticleEffect::Dust(), ParticleEffect::Splash(), ParticleEffect::CoinShine(),
          ParticleEffect::Explosion(), stream})
      effects.push_back(&fx.AddComponent<ParticleEffect>(s, ++seed));
    auto& trail = fx.AddComponent<TrailRenderer>();
    for (ParticleEffect* e : effects) e->Play();
    Run r;
    r.playing.resize(effects.size());
    for (int frame = 0; frame < 60; ++frame) {
      if (frame == 20) effects[1]->Play();  // again, part-way
      fx.transform().SetLocalPosition({0.1f * static_cast<float>(frame), 0, 0});
      app.Frame();
      if (frame == 0)
        for (ParticleEffect* e : effects) r.particles += e->particleCount();
      for (size_t i = 0; i < effects.size(); ++i) r.playing[i].push_back(effects[i]->isPlaying());
    }
    r.trailPoints = trail.positionCount();
    return r;
  };
  const Run drawn = run(false), unseen = run(true);
  EXPECT_GT(drawn.particles, 0);
  EXPECT_GT(drawn.trailPoints, 0);
  EXPECT_EQ(unseen.particles, 0);
  EXPECT_EQ(unseen.trailPoints, 0);
  for (size_t i = 0; i < drawn.playing.size(); ++i) {
    EXPECT_TRUE(drawn.playing[i].front()) << "effect " << i;
    EXPECT_FALSE(drawn.playing[i].back()) << "effect " << i;
    EXPECT_EQ(unseen.playing[i], drawn.playing[i]) << "effect " << i;
  }
}

// A simulation-only game has no renderer and makes none when asked: what it left out would be
// drawn stale or missing. An ordinary headless game makes one on demand.
TEST(Renderer, ASimulationOnlyGameRefusesToDraw) {
  TempDir dir;
  auto o = HeadlessOptions(dir.path());
  o.screenshot = dir.path() / "shot.png";
  o.simulationOnly = true;
  {
    App app(o);
    EXPECT_EQ(app.renderer(), nullptr);
    EXPECT_EQ(app.EnsureRenderer(), nullptr);
    app.Frame();
    EXPECT_FALSE(app.SaveScreenshot(dir.path() / "asked.png"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "asked.png"));
  o.screenshot.clear();
  o.simulationOnly = false;
  App app(o);
  EXPECT_EQ(app.renderer(), nullptr);
  ASSERT_NE(app.EnsureRenderer(), nullptr);
  EXPECT_EQ(app.EnsureRenderer(), app.renderer());
  app.Frame();
  EXPECT_TRUE(app.SaveScreenshot(dir.path() / "asked.png"));
}

}  // namespace
