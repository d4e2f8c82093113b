// Level texts and the player record are read and written on the main thread at start-up and
// after every result, so their cost is watched here.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"

namespace {

// Times the reading and writing of every shipped level text, the building of whole worlds, and the
// reading, writing and saving of a full player record. The content is loaded from the source
// assets once, on the first call, and each benchmark draws its input from that one const copy; a
// failed load prints the error and aborts, so no figure comes from partial content. Inputs are
// prepared before the timed loop or with the timer paused, which leaves the work under test in the
// measured part.
const golf::GameContent& Content() {
  static const golf::GameContent content = [] {
    std::vector<std::string> problems;
    auto loaded = golf::LoadGameContent(GOLF_SOURCE_ASSETS_DIR, problems);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", loaded.error.c_str());
      std::abort();
    }
    return std::move(*loaded.value);
  }();
  return content;
}

// Explore worlds come first, then versus worlds. Assets without a text are skipped, so the count
// may be lower than the number of assets.
std::vector<std::string> LevelTexts() {
  std::vector<std::string> texts;
  for (const auto* list : {&Content().worlds, &Content().versusWorlds}) {
    for (const golf::WorldData& world : *list) {
      for (const golf::LevelAsset& asset : world.levelsAsset) {
        if (asset.text) texts.push_back(*asset.text);
      }
    }
  }
  return texts;
}

// Reports the time of one level beside the time of the whole batch.
void PerLevel(benchmark::State& state, size_t levels) {
  // The rate is levels times iterations over the time, and kInvert turns it into time per level:
  // 50 levels, 1000 iterations and 2 s give 25000 per second, shown as 40 microseconds.
  state.counters["per_level"] = benchmark::Counter(
      static_cast<double>(levels),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseShippedLevels(benchmark::State& state) {
  const auto texts = LevelTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      auto level = golf::LevelData::FromJson(text);
      benchmark::DoNotOptimize(level);
    }
  }
  PerLevel(state, texts.size());
}
BENCHMARK(BM_ParseShippedLevels)->Unit(benchmark::kMicrosecond);

// What start-up does per world: read every level text and order the list.
void BM_BuildShippedWorlds(benchmark::State& state) {
  size_t levels = 0;
  for (auto _ : state) {
    // Init fills a world in place, so each iteration needs fresh copies, made with the timer
    // stopped. Their destruction at the end of the body is timed.
    state.PauseTiming();
    std::vector<golf::WorldData> worlds = Content().worlds;
    worlds.insert(worlds.end(), Content().versusWorlds.begin(), Content().versusWorlds.end());
    state.ResumeTiming();
    // Counts one pass only: PerLevel multiplies by the iterations itself, so a running sum would
    // make the time per level too small.
    levels = 0;
    for (golf::WorldData& world : worlds) {
      benchmark::DoNotOptimize(world.Init());
      levels += world.Levels.size();
    }
  }
  PerLevel(state, levels);
}
BENCHMARK(BM_BuildShippedWorlds)->Unit(benchmark::kMicrosecond);

void BM_WriteShippedLevels(benchmark::State& state) {
  std::vector<golf::LevelData> levels;
  for (const std::string& text : LevelTexts())
    levels.push_back(*golf::LevelData::FromJson(text).value);
  for (auto _ : state) {
    for (const golf::LevelData& level : levels) benchmark::DoNotOptimize(level.ToJson());
  }
  PerLevel(state, levels.size());
}
BENCHMARK(BM_WriteShippedLevels)->Unit(benchmark::kMicrosecond);

// A player well into the game: every shipped level touched, all clubs, some quests.
golf::SaveData SeasonedPlayer() {
  golf::SaveData save = Content().initialPlayerData;
  save.playerName = "Seasoned Player";
  for (const golf::WorldData& world : Content().worlds) {
    // The reference holds only until the next emplace_back, which may move the elements, so the
    // world is filled within this turn.
    golf::SavedWorldData& saved = save.playerSavedExploreWorldData.emplace_back();
    saved.worldID = world.uId;
    for (const golf::LevelAsset& asset : world.levelsAsset) {
      saved.levels.push_back({asset.name, 2, true, true});
    }
  }
  for (const golf::Club& club : Content().clubs) save.SetClubLevel(club.id, 12);
  for (int32_t i = 0; i < 12; ++i) save.quests.push_back({i, 3, 40});
  for (int i = 0; i < 3; ++i) {
    save.rewardRankingDaily.push_back(
        {"period", "5250087842427387904", "5250088706427387904", {50, 30, 20, 10}, "group"});
  }
  return save;
}

void BM_WritePlayerRecord(benchmark::State& state) {
  const golf::SaveData save = SeasonedPlayer();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = save.ToJson();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePlayerRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadPlayerRecord(benchmark::State& state) {
  // The same record that BM_WritePlayerRecord writes, so the two figures can be set side by side.
  const std::string text = SeasonedPlayer().ToJson();
  for (auto _ : state) benchmark::DoNotOptimize(golf::SaveData::FromJson(text));
}
BENCHMARK(BM_ReadPlayerRecord)->Unit(benchmark::kMicrosecond);

// The whole local save: record to text, text into the preferences.
void BM_SavePlayerData(benchmark::State& state) {
  // Declared before gm, so both are destroyed after it.
  golf::MemoryPreferences prefs;
  golf::RecordingLogSink log;
  golf::GameContent content;
  content.clubs = Content().clubs;
  content.initialPlayerData = SeasonedPlayer();
  golf::GameManagerGod gm(std::move(content), prefs, log);
  for (auto _ : state) {
    gm.SavePlayerData();
    // Keeps the log from growing with the iteration count; the clearing itself is timed.
    log.Clear();
  }
}
BENCHMARK(BM_SavePlayerData)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
