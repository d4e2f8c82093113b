// golf solve and match replays.
//  - Shipped versus levels solved (fewest strokes and a line golf sim confirms) per minute,
//    on GOLF_BENCH_THREADS games at once (default 4).
//  - How the search grows with the stroke limit, on an open course whose hole is walled off:
//    every state up to the limit is expanded, and the states stop growing once the course's
//    area is covered.
//  - Shipped bot recordings replayed through the battle scene per second (one game at a time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "core/content_loader.hpp"
#include "core/level_check.hpp"
#include "engine/platform/files.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "tools/sim_replay.hpp"
#include "tools/solve.hpp"

namespace {

int Threads() {
  const char* text = std::getenv("GOLF_BENCH_THREADS");
  return text != nullptr ? std::max(1, std::atoi(text)) : 4;
}

std::vector<golf::LevelData> VersusLevels() {
  std::vector<std::string> problems;
  auto content = golf::LoadGameContent(engine::DefaultAssetsDir(), problems);
  std::vector<golf::LevelData> out;
  if (!content) return out;
  for (golf::WorldData world : content.value->versusWorlds) {
    world.Init();
    for (const golf::LevelData& level : world.Levels) out.push_back(level);
  }
  return out;
}

void BM_SolveShippedVersusLevels(benchmark::State& state) {
  const std::vector<golf::LevelData> levels = VersusLevels();
  golf::solve::Options options;
  options.threads = Threads();
  int64_t solved = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const golf::LevelData& level : levels) {
      auto found = golf::solve::Solve(level, options);
      if (!found || found.value->best == 0) state.SkipWithError("a shipped level did not solve");
      ++solved;
    }
  }
  const double minutes =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
  state.counters["levels"] = static_cast<double>(solved);
  state.counters["levels_per_minute"] = static_cast<double>(solved) / minutes;
  state.counters["threads"] = options.threads;
}
BENCHMARK(BM_SolveShippedVersusLevels)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A 9 x 14 open floor; the hole sits in a walled-off corner cell.
golf::LevelData WalledHole() {
  golf::LevelData level;
  level.name = "Walled hole";
  level.id = "walledhole000000000000";
  level.par = 2;
  level.strokes = 8;
  level.mapWidth = 9;
  level.mapHeight = 14;
  const uint32_t floor = engine::TileWord::Make(0, engine::TileWord::kFloorBrush);
  const uint32_t wall = engine::TileWord::Make(0, engine::TileWord::kBorderBrush);
  level.levelTileMapData.assign(9 * 14, floor);
  for (auto [x, y] : {std::pair{7, 13}, std::pair{7, 12}, std::pair{8, 12}})
    level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(x, y, 14))] = wall;
  level.objectsData = {{0, {4.5f, 2.5f}}, {1, {8.5f, 13.5f}}};
  return level;
}

void BM_SolveByStrokeLimit(benchmark::State& state) {
  const golf::LevelData level = WalledHole();
  golf::solve::Options options;
  options.threads = Threads();
  options.maxStrokes = static_cast<int32_t>(state.range(0));
  int32_t states = 0;
  int64_t shots = 0;
  for (auto _ : state) {
    auto found = golf::solve::Solve(level, options);
    if (!found) state.SkipWithError(found.error.c_str());
    states = found ? found.value->states : 0;
    shots = found ? found.value->shots : 0;
  }
  state.counters["states"] = states;
  state.counters["shots"] = static_cast<double>(shots);
  state.counters["shots_per_second"] =
      benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolveByStrokeLimit)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ReplayShippedRecordings(benchmark::State& state) {
  std::vector<std::pair<golf::MatchTrackingData, golf::LevelData>> replays;
  const std::filesystem::path bots = engine::DefaultAssetsDir() / "Levels" / "Bots";
  for (const golf::LevelData& level : VersusLevels()) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(bots / level.id, ec))
      if (auto text = golf::ReadTextFile(entry.path()))
        if (auto match = golf::MatchTrackingData::FromJson(*text))
          replays.emplace_back(*match.value, level);
  }
  if (replays.empty()) state.SkipWithError("no shipped recordings");
  int64_t replayed = 0;
  for (auto _ : state) {
    for (const auto& [match, level] : replays) {
      auto result = golf::sim::Replay(match, level);
      if (!result || !result.value->holed) state.SkipWithError("a recording did not hole");
      ++replayed;
    }
  }
  state.counters["replays_per_second"] =
      benchmark::Counter(static_cast<double>(replayed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayShippedRecordings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
