// What an analytics event costs the frame that sends it: the fan-out, the conversion for the
// analytics service and the JSON line, up to the queue of the event file's writer. The disk is
// the writer's; the second benchmark times the whole way to the disk for comparison.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "services/analytics/analytics_logger.hpp"
#include "services/analytics/local_analytics_service.hpp"
#include "services/analytics/service_loggers.hpp"

namespace {

namespace qa = quorvane::analytics;

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("golf-bench-" + std::to_string(rd()) + std::to_string(rd()));
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const qa::Parameters kLevelComplete{{"level", 12},
                                    {"strokes", 3},
                                    {"strokesLeft", 2},
                                    {"gotPar", true},
                                    {"collectedStars", false},
                                    {"totalCoins", 1450}};

struct Logger {
  ScratchDir dir;
  std::shared_ptr<golf::LocalAnalyticsService> service;
  qa::AggregatedAnalyticsLogger fanOut;
  Logger() {
    golf::LocalAnalyticsService::Options options;
    options.dir = dir.path();
    options.limits.maxBytes = 64 << 20;  // no rotation inside a run
    service = std::make_shared<golf::LocalAnalyticsService>(std::move(options));
    fanOut.RegisterLogger(std::make_shared<qa::FirebaseAnalyticsLogger>(service));
    fanOut.RegisterLogger(std::make_shared<qa::DebugAnalyticsLogger>());
  }
};

void BM_EventOnTheFrame(benchmark::State& state) {
  Logger logger;
  for (auto _ : state) logger.fanOut.LogEvent("LevelComplete", kLevelComplete);
  logger.service->journal().Flush();  // after the timed loop
}
BENCHMARK(BM_EventOnTheFrame);

void BM_EventToTheDisk(benchmark::State& state) {
  Logger logger;
  for (auto _ : state) {
    logger.fanOut.LogEvent("LevelComplete", kLevelComplete);
    logger.service->journal().Flush();
  }
}
BENCHMARK(BM_EventToTheDisk);

}  // namespace

BENCHMARK_MAIN();
