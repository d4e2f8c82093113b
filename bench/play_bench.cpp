// Level play speed.
//  - The sim's shots against plain Box2D on the same steps: every shipped shot list is played
//    through `golf sim`'s own session; at each shot the game's physics world (every body, shape,
//    damping, sensor and filter the game built for the level) is copied into a plain b2World,
//    which then steps as many times as the sim did for that shot, from the same launch, with the
//    ball's drag rule. Rounds interleave the two; the figures are medians of the rounds.
//  - Whole attempts in one session (what `golf sim --repeat` pays for each).
//  - One in-game frame on the shipped level with the most objects: headless, and drawn
//    off-screen at 540×960 and 1080×1920 (medians of repetitions).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fmt/format.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/box2d_copy.hpp"
#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/physics_content.hpp"
#include "tools/sim.hpp"

namespace {

namespace pc = golf::physics_content;

// The thread's own processor time: the machine is shared, and a slice given to another process
// must not count against either side.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

double Seconds(double d) { return d; }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------- the sim against Box2D

// The shipped shot lists (tests/levels/solutions), each a scenario of its level file.
std::vector<golf::sim::Scenario> ShippedShotLists() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(GOLF_SOURCE_DIR) / "tests/levels/solutions"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<golf::sim::Scenario> scenarios;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto scenario = golf::sim::ParseScenario(text.str(), file.parent_path());
    if (scenario) scenarios.push_back(std::move(*scenario.value));
  }
  return scenarios;
}

// A plain Box2D world holding a copy of every body and shape of the game's, in the same order.
struct PlainWorld {
  b2World world{b2Vec2(0, 0)};
  b2Body* ball = nullptr;

  PlainWorld(const b2World& source, const b2Body* sourceBall) {
    world.SetAllowSleeping(source.GetAllowSleeping());
    world.SetContinuousPhysics(source.GetContinuousPhysics());
    for (const b2Body* b : bench::BodiesOldestFirst(source)) {
      b2Body* copy = bench::CopyBody(world, *b);
      if (b == sourceBall) ball = copy;
    }
  }

  // `steps` fixed steps with the ball's drag rule, as the game applies it before each.
  void Step(long steps) {
    for (long i = 0; i < steps; ++i) {
      if (ball != nullptr) {
        const float speed = ball->GetLinearVelocity().Length();
        ball->SetLinearDamping(speed < pc::kExtraDragLimiter
                                   ? pc::kLinearDrag * pc::kExtraDragMultiplier
                                   : pc::kLinearDrag);
      }
      world.Step(engine::Time::fixedDeltaTime, 8, 3);
    }
  }
};

// One shot as the sim played it: its time and physics steps, and the world at its launch.
struct Shot {
  double seconds = 0;
  long steps = 0;
  std::unique_ptr<PlainWorld> launch;
};

// Plays the scenarios through one session, timing each shot from its launch to the next step
// (or the end of the attempt); the world copies are made outside the timing.
std::vector<Shot> PlaySimShots(const std::vector<golf::sim::Scenario>& scenarios) {
  std::vector<Shot> shots;
  Clock::time_point started;
  long stepsAtLaunch = 0;
  const golf::sim::Scenario* playing = nullptr;
  bool open = false;  // a shot is being timed
  auto steps = [] {
    engine::PhysicsWorld* world = engine::PhysicsWorld::Active();
    return world != nullptr ? world->stepCount() : 0;
  };
  auto close = [&] {
    if (!open) return;
    const auto now = Clock::now();
    shots.back().seconds = Seconds(now - started);
    shots.back().steps = steps() - stepsAtLaunch;
    open = false;
  };
  golf::sim::RunOptions options;
  options.simulationOnly = true;  // as golf sim plays: nothing drawn, so nothing only shown
  options.stepTaken = [&](size_t step) {
    close();
    if (!std::holds_alternative<golf::sim::DirectShot>(playing->steps[step])) return;
    golf::Ball* ball = golf::Ball::ball;
    engine::PhysicsWorld* world = engine::PhysicsWorld::Active();
    if (ball == nullptr || ball->body == nullptr || world == nullptr) return;
    Shot shot;
    shot.launch = std::make_unique<PlainWorld>(world->box2d(), ball->body->body());
    shots.push_back(std::move(shot));
    open = true;
    stepsAtLaunch = steps();
    started = Clock::now();
  };
  options.attemptOver = close;
  golf::sim::Session session(options);
  for (const golf::sim::Scenario& scenario : scenarios) {
    playing = &scenario;
    if (!session.Run(scenario)) return {};
  }
  return shots;
}

// The shipped shot lists, round after round: the sim's shots, then Box2D on the same steps.
// Counters: the sim's and Box2D's cost per physics step, and Box2D's time over the sim's for
// the same steps (the sim's shots per second over Box2D's), medians of the rounds.
void BM_SimShotsVsBox2D(benchmark::State& state) {
  const std::vector<golf::sim::Scenario> scenarios = ShippedShotLists();
  if (scenarios.empty()) {
    state.SkipWithError("no shot lists under tests/levels/solutions");
    return;
  }
  std::vector<double> simPerStep, box2dPerStep, ratio;
  long steps = 0;
  size_t shotCount = 0;
  for (auto _ : state) {
    std::vector<Shot> shots = PlaySimShots(scenarios);
    if (shots.empty()) {
      state.SkipWithError("a shot list could not be played");
      return;
    }
    double sim = 0, box2d = 0;
    steps = 0;
    for (Shot& shot : shots) {
      const auto start = Clock::now();
      shot.launch->Step(shot.steps);
      box2d += Seconds(Clock::now() - start);
      sim += shot.seconds;
      steps += shot.steps;
    }
    shotCount = shots.size();
    simPerStep.push_back(sim / static_cast<double>(steps));
    box2dPerStep.push_back(box2d / static_cast<double>(steps));
    ratio.push_back(box2d / sim);
  }
  state.counters["shots"] = static_cast<double>(shotCount);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["sim us/step"] = Median(simPerStep) * 1e6;
  state.counters["box2d us/step"] = Median(box2dPerStep) * 1e6;
  state.counters["sim/box2d"] = Median(ratio);
}
BENCHMARK(BM_SimShotsVsBox2D)->Iterations(15)->Unit(benchmark::kMillisecond);

// Whole attempts of one shot list after another in one session, each a game of its own: what
// `golf sim` pays for an attempt once its process has started.
void BM_SimAttempts(benchmark::State& state) {
  const std::vector<golf::sim::Scenario> scenarios = ShippedShotLists();
  golf::sim::RunOptions options;
  options.simulationOnly = true;
  golf::sim::Session session(options);
  size_t next = 0;
  long shots = 0;
  for (auto _ : state) {
    auto result = session.Run(scenarios[next++ % scenarios.size()]);
    if (!result) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    shots += result.value->shots;
  }
  state.counters["attempts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["shots/attempt"] =
      static_cast<double>(shots) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SimAttempts)->Unit(benchmark::kMillisecond);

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
