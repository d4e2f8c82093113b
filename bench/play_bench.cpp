// Level play speed.
//  - Shots the sim plays per second on a reference level (the first course of the first world),
//    whole attempts through the real in-game scene, and beside them the same shot in a plain
//    Box2D world holding the course's walls and the ball with the same drag rule: the limit, and
//    the ratio of the two (what the game's scene, objects and flow cost per shot).
//  - One in-game frame on the shipped level with the most objects: headless, and drawn
//    off-screen at 540×960 and 1080×1920 (medians of repetitions).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/files.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "engine/tilemap/tilemap_collider2d.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/physics_content.hpp"
#include "tools/sim.hpp"

namespace {

namespace pc = golf::physics_content;

// The reference shot: straight up the first course into the hole.
constexpr float kForce = 3.4f;

golf::sim::Scenario ReferenceScenario(int shots) {
  golf::sim::Scenario s;
  s.world = 0;
  s.levelIndex = 0;
  if (shots == 1) {
    s.steps.emplace_back(std::in_place_type<golf::sim::DirectShot>, engine::Vector2{0, 1}, kForce);
  } else {
    // Short shots that bounce about and never reach the hole: every one rolls to a stop.
    for (int i = 0; i < shots; ++i)
      s.steps.emplace_back(std::in_place_type<golf::sim::DirectShot>,
                           engine::Vector2{i % 2 ? -1.0f : 1.0f, 0.15f}, 2.5f);
  }
  return s;
}

golf::LevelData ReferenceLevel() {
  std::vector<std::string> problems;
  auto content = golf::LoadGameContent(engine::DefaultAssetsDir(), problems);
  golf::WorldData world = content.value->worlds.at(0);
  world.Init();
  return world.Levels.at(0);
}

// The same shot in a bare Box2D world: the course's solid cells as boxes (runs along each row
// merged), the ball's circle and drag rule, the hole as a distance check. Returns physics steps.
int PlainBox2DShot(const golf::LevelData& level) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef wallsDef;
  b2Body* walls = world.CreateBody(&wallsDef);
  const int w = level.mapWidth, h = level.mapHeight;
  auto solid = [&](int x, int y) {
    if (x <= -1 || y <= -1 || x >= w || y >= h) return true;  // the rings play paints
    return engine::TilemapCollider2D::IsSolid(level.TileAt(x, y));
  };
  for (int y = -2; y <= h + 1; ++y) {
    for (int x = -2; x <= w + 1;) {
      if (!solid(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 <= w + 1 && solid(end + 1, y)) ++end;
      b2PolygonShape box;
      const float half = (end - x + 1) * 0.5f;
      box.SetAsBox(half, 0.5f, b2Vec2(x + half, y + 0.5f), 0);
      b2FixtureDef f;
      f.shape = &box;
      f.friction = pc::kWallFriction;
      f.restitution = pc::kWallBounciness;
      walls->CreateFixture(&f);
      x = end + 1;
    }
  }
  engine::Vector2 start{4.5f, 2.5f}, hole{4.5f, 11.5f};
  for (const golf::ObjectData& o : level.objectsData) {
    if (o._id == 0) start = {o._position.x, o._position.y};
    if (o._id == 1) hole = {o._position.x, o._position.y};
  }
  b2BodyDef ballDef;
  ballDef.type = b2_dynamicBody;
  ballDef.bullet = true;
  ballDef.fixedRotation = true;
  ballDef.position.Set(start.x, start.y);
  b2Body* ball = world.CreateBody(&ballDef);
  b2CircleShape circle;
  circle.m_radius = pc::kBallRadius;
  b2FixtureDef bf;
  bf.shape = &circle;
  bf.friction = pc::kBallFriction;
  bf.restitution = pc::kBallBounciness;
  ball->CreateFixture(&bf);
  b2MassData mass;
  ball->GetMassData(&mass);
  mass.mass = pc::kBallMass;
  ball->SetMassData(&mass);
  ball->SetLinearVelocity(b2Vec2(0, 3 * kForce));
  int steps = 0;
  for (; steps < 5000; ++steps) {
    const float speed = ball->GetLinearVelocity().Length();
    ball->SetLinearDamping(speed < pc::kExtraDragLimiter
                               ? pc::kLinearDrag * pc::kExtraDragMultiplier
                               : pc::kLinearDrag);
    world.Step(engine::Time::fixedDeltaTime, 8, 3);
    const b2Vec2 p = ball->GetPosition();
    const float dx = p.x - hole.x, dy = p.y - hole.y;
    if (std::sqrt(dx * dx + dy * dy) < pc::kBallRadius + pc::kHoleTriggerRadius) break;
    if (ball->GetLinearVelocity().Length() < golf::Ball::kStopSpeed) break;
  }
  return steps;
}

double PlainShotsPerSecond(const golf::LevelData& level) {
  const auto start = std::chrono::steady_clock::now();
  int shots = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
    benchmark::DoNotOptimize(PlainBox2DShot(level));
    ++shots;
  }
  return shots / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainBox2DShot(benchmark::State& state) {
  const golf::LevelData level = ReferenceLevel();
  int steps = 0;
  for (auto _ : state) benchmark::DoNotOptimize(steps = PlainBox2DShot(level));
  state.counters["shots/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["steps"] = steps;
}
BENCHMARK(BM_PlainBox2DShot)->Unit(benchmark::kMicrosecond);

void BM_SimShots(benchmark::State& state) {
  const int shotsPerAttempt = static_cast<int>(state.range(0));
  const golf::sim::Scenario scenario = ReferenceScenario(shotsPerAttempt);
  long shots = 0;
  double seconds = 0;  // wall time of the attempts, as the bare loop is timed
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = golf::sim::Run(scenario);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    shots += result.value->shots;
  }
  static const double plain = PlainShotsPerSecond(ReferenceLevel());
  const double rate = seconds > 0 ? shots / seconds : 0;
  state.counters["sim shots/s"] = rate;
  state.counters["box2d shots/s"] = plain;
  state.counters["sim/box2d"] = plain > 0 ? rate / plain : 0;
}
BENCHMARK(BM_SimShots)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- in-game frames
// One frame of the in-game scene on the shipped level with the most objects, a ball rolling
// about (shot again whenever it is ready): headless (nothing drawn, what `golf sim` and the
// bots pay) and drawn off-screen at a phone's window size and at the full canvas.

struct PlayedLevel {
  int world = 0;
  int index = 0;
  std::string name;
  size_t objects = 0;
};

engine::AppOptions FrameOptions(const std::filesystem::path& dir) {
  engine::AppOptions o;
  o.headless = true;
  o.consoleLog = false;
  o.audio = false;
  o.seed = 1;
  o.dataDir = dir;
  return o;
}

void OpenLevel(engine::App& app, int world, int index) {
  golf::GameManagerGod* gm = golf::EnsureGameManager();
  gm->currentTutorialStep(std::nullopt);
  gm->gameMode = golf::GameModes::ExploreMode;
  gm->CurrentWorldIndex(world);
  gm->currentLevelInSequence() = gm->GetSequencedLevelCount(index);
  app.LoadSceneImmediate(golf::InGameSceneManager::kSceneName);
}

// Builds every solo level once and keeps the ones whose scenes hold the fewest and the most
// objects (the frame's cost against its work).
const std::pair<PlayedLevel, PlayedLevel>& QuietestAndBusiestLevels() {
  static const std::pair<PlayedLevel, PlayedLevel> levels = [] {
    const auto dir = std::filesystem::temp_directory_path() / "golf-bench-busiest";
    PlayedLevel best, least;
    {
      engine::App app(FrameOptions(dir));
      golf::InstallInGameCanvas();  // the scene as the game builds it, with its canvas
      golf::RegisterInGameScene(app);
      golf::GameManagerGod* gm = golf::EnsureGameManager();
      const int worlds = static_cast<int>(gm->worlds.size());
      for (int w = 0; w < worlds; ++w) {
        const int levels = static_cast<int>(gm->worlds[static_cast<size_t>(w)].Levels.size());
        for (int i = 0; i < levels; ++i) {
          OpenLevel(app, w, i);
          app.Step(30);  // the level is laid out over the first frames
          size_t objects = app.activeScene().Objects().size();
          const PlayedLevel here{
              w, i, gm->worlds[static_cast<size_t>(w)].Levels[static_cast<size_t>(i)].name,
              objects};
          if (objects > best.objects) best = here;
          if (least.objects == 0 || objects < least.objects) least = here;
        }
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return std::pair{least, best};
  }();
  return levels;
}

const PlayedLevel& BusiestLevel() { return QuietestAndBusiestLevels().second; }

// Runs the level's frames under the benchmark's clock. `width` 0: headless, nothing drawn.
void RunInGameFrames(benchmark::State& state, const PlayedLevel& level, int width, int height) {
  engine::AppOptions o = FrameOptions(std::filesystem::temp_directory_path() / "golf-bench-frame");
  if (width > 0) {
    o.windowWidth = width;
    o.windowHeight = height;
    o.screenshot = "unused.png";  // asks for the off-screen renderer
  } else {
    o.draw = false;
  }
  {
    engine::App app(o);
    golf::InstallInGameCanvas();
    golf::RegisterInGameScene(app);
    OpenLevel(app, level.world, level.index);
    app.Step(200);  // past the opening camera move
    long frame = 0;
    for (auto _ : state) {
      golf::Ball* ball = golf::Ball::ball;
      if (ball != nullptr && ball->canBeShooted &&
          ball->ballState == golf::Ball::BallState::Stoped) {
        const float a = static_cast<float>(frame % 7) - 3.0f;
        golf::HitData hit{0, {a, 1}, 4};
        if (auto* player = dynamic_cast<golf::PlayerBall*>(ball))
          player->ShootFromRelease(hit);
        else
          ball->Shoot(hit);
        if (auto* m = golf::InGameSceneManager::Instance) m->strokes = 0;  // never run out
      }
      app.Frame();
      ++frame;
    }
  }
  state.SetLabel(fmt::format("{} ({} objects)", level.name, level.objects));
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
}

void BM_InGameFrameHeadless(benchmark::State& state) {
  RunInGameFrames(state, BusiestLevel(), 0, 0);
}
void BM_InGameFrameOffscreen(benchmark::State& state) {
  RunInGameFrames(state, BusiestLevel(), static_cast<int>(state.range(0)),
                  static_cast<int>(state.range(1)));
}
// The same frames on the level with the fewest objects: what the frame costs beside its work.
void BM_InGameFrameQuietest(benchmark::State& state) {
  const PlayedLevel& level = QuietestAndBusiestLevels().first;
  if (state.range(0) == 0)
    RunInGameFrames(state, level, 0, 0);
  else
    RunInGameFrames(state, level, 540, 960);
}
BENCHMARK(BM_InGameFrameQuietest)
    ->ArgName("offscreen540")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InGameFrameHeadless)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_InGameFrameOffscreen)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
