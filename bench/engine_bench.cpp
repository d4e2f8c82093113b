// The engine's frame loop, headless, per component and frame:
//  - flat: 1000 root objects, each with a component that has an Update and a routine;
//  - realistic: the shape of a game screen, trees of objects four levels deep where most
//    components never tick (layout, looks, colliders), one in ten has an Update, and a fifth of
//    the trees are hidden windows (inactive);
// beside each other, from medians of interleaved repetitions, with the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace {

constexpr int kFlatObjects = 1000;

class Spinner : public engine::Component {
 public:
  void Start() override { StartRoutine(Pulse(), "pulse"); }
  void Update() override { transform().SetLocalRotation(transform().localRotation() + 1.0f); }
  int pulses = 0;

 private:
  engine::Routine Pulse() {
    for (;;) {
      ++pulses;
      co_await engine::NextFrame();
    }
  }
};

// Components that only hold data or answer hooks other than the per-frame ones.
class Layout : public engine::Component {
 public:
  float width = 100, height = 40;
};
class Look : public engine::Component {
 public:
  void OnEnable() override { ++shown; }
  int shown = 0;
};
class Blinker : public engine::Component {
 public:
  void Update() override { phase += 0.1f; }
  float phase = 0;
};

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<engine::App> app;
  long components = 0;

  explicit Game(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("golf-bench-engine-" + name);
    engine::AppOptions options;
    options.headless = true;
    options.draw = false;
    options.dataDir = dir;
    options.consoleLog = false;
    app = std::make_unique<engine::App>(options);
  }
  ~Game() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Load(const engine::SceneBuilder& builder) {
    app->RegisterScene("Bench", builder);
    app->LoadSceneImmediate("Bench");
    app->Step(2);
    for (engine::Scene* s : {&app->persistentScene(), &app->activeScene()})
      for (engine::GameObject* g : s->Objects())
        components += static_cast<long>(g->components().size());
  }
};

void Flat(engine::Scene& scene, int objects) {
  for (int i = 0; i < objects; ++i) scene.CreateObject("o").AddComponent<Spinner>();
}

// Trees of 10 objects: a root, 3 children, each with a child that has a child (depth 4).
// 2 or 3 components an object, about one in ten ticking; one tree in five inactive.
void Realistic(engine::Scene& scene, int trees) {
  int n = 0;
  auto decorate = [&n](engine::GameObject& g) {
    g.AddComponent<Layout>();
    g.AddComponent<Look>();
    if (++n % 2 == 0) g.AddComponent<Blinker>();
  };
  for (int tree = 0; tree < trees; ++tree) {
    engine::GameObject& root = scene.CreateObject("Window");
    decorate(root);
    for (int c = 0; c < 3; ++c) {
      engine::GameObject* parent = &root;
      for (int depth = 1; depth < 4; ++depth) {
        engine::GameObject& child = scene.CreateObject("Part");
        child.transform().SetParent(&parent->transform(), false);
        child.AddComponent<Layout>();
        if (depth == 3) decorate(child);
        parent = &child;
      }
    }
    if (tree % 5 == 4) root.SetActive(false);
  }
}

void RunFrames(benchmark::State& state, const engine::SceneBuilder& builder,
               const std::string& name) {
  Game game(name);
  game.Load(builder);
  for (auto _ : state) game.app->Frame();
  state.counters["components"] = static_cast<double>(game.components);
  state.counters["ns/component/frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * game.components,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: the scene's size (objects, trees), 1000 and 4000 objects.
void BM_LoopFlat(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  RunFrames(
      state, [objects](engine::Scene& s) { Flat(s, objects); }, "flat");
}
void BM_LoopRealistic(benchmark::State& state) {
  const int trees = static_cast<int>(state.range(0));
  RunFrames(
      state, [trees](engine::Scene& s) { Realistic(s, trees); }, "realistic");
}
BENCHMARK(BM_LoopFlat)
    ->Arg(kFlatObjects)
    ->Arg(4 * kFlatObjects)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9);
BENCHMARK(BM_LoopRealistic)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond)->Repetitions(9);

/// Prints as usual and keeps each benchmark's median nanoseconds per component and frame.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      auto it = r.counters.find("ns/component/frame");
      if (it != r.counters.end())
        medians[r.run_name.function_name + "/" + r.run_name.args] = it->second.value * 1e9;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions of the two scenes take turns, so a drift of the machine's speed hits both.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nengine loop, ns per component per frame (medians of interleaved runs):\n");
  for (auto [flatArg, realArg, objects] :
       {std::tuple{"1000", "100", 1000}, std::tuple{"4000", "400", 4000}}) {
    const double flat = reporter.medians[std::string("BM_LoopFlat/") + flatArg];
    const double realistic = reporter.medians[std::string("BM_LoopRealistic/") + realArg];
    if (flat <= 0 || realistic <= 0) continue;
    std::printf(
        "  %d objects: flat (every component ticks, with a routine) %.2f, realistic (4 levels "
        "deep, 1 in 10 ticks) %.2f, realistic / flat %.3f\n",
        objects, flat, realistic, realistic / flat);
  }
  return 0;
}
