// One frame of the game loop with many live objects, each with an Update and a routine.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace {

class Spinner : public engine::Component {
 public:
  void Start() override { StartRoutine(Pulse(), "pulse"); }
  void Update() override { transform().localRotation += 1.0f; }
  int pulses = 0;

 private:
  engine::Routine Pulse() {
    for (;;) {
      ++pulses;
      co_await engine::NextFrame();
    }
  }
};

void BM_FrameWithObjects(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "golf-bench-engine";
  engine::AppOptions options;
  options.headless = true;
  options.dataDir = dir;
  options.consoleLog = false;
  engine::App app(options);
  app.RegisterScene("Bench", [&](engine::Scene& scene) {
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject("o").AddComponent<Spinner>();
  });
  app.LoadSceneImmediate("Bench");
  app.Step(2);
  for (auto _ : state) app.Frame();
  state.counters["ns_per_object_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
