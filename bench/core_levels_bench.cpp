// Level parsing and scene building, on the largest shipped level and on generated 64 x 64 and
// 128 x 128 levels. Runs are interleaved (every level in turn, round after round) so that a
// slow moment of the machine falls on all of them alike; each figure is the median of its runs,
// in the thread's own processor time (a slice the machine gives another process counts for
// neither).
//
// For each level it prints:
//  - parse: level text to checked record (LevelData::FromJson and the level limits);
//  - bare: simdjson checking the same bytes and nothing else, the floor under any reader; the
//    ratio parse / bare is what the record reading costs on top of the library;
//  - build: the in-game scene loaded with that level, through its first frame (tilemap painted,
//    colliders merged, objects made); the scene before it is torn down outside the timing;
//  - box2d: Box2D's own part of that build, the floor under it: a plain b2World given the
//    same bodies and shapes in the same order (their broad-phase proxies) and stepped once
//    (the first step pairs the new proxies), timed apart from the game's build;
//  - parse + build, and its ratio to the 1 ms budget of a 128 x 128 level.
//
//   build/bin/bench_core_levels [rounds] [level]
//
// `level`, when given, keeps only the levels whose name holds it ("128"), for a profile of one.
#include <box2d/box2d.h>
#include <simdjson.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/box2d_copy.hpp"
#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/play_seams.hpp"

namespace {

// The calling thread's processor time.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A square course: a floor with a border ring, empty cells beyond, a lake and a bunker, the
// ball at the bottom and the hole at the top, and a scatter of coins and spikes.
golf::LevelData Generated(int32_t side) {
  using engine::TileWord::Make;
  golf::LevelData level;
  level.name = "Generated " + std::to_string(side);
  level.mapWidth = side;
  level.mapHeight = side;
  level.levelTileMapData.resize(static_cast<size_t>(side) * side);
  for (int32_t x = 0; x < side; ++x) {
    for (int32_t y = 0; y < side; ++y) {
      uint32_t word = Make(0, engine::TileWord::kFloorBrush);
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      if (edge) word = Make(0, engine::TileWord::kBorderBrush);
      if ((x + y) % 23 == 0 && !edge) word = engine::TileWord::kEmpty;
      if (x > side / 3 && x < side / 2 && y > side / 3 && y < side / 2)
        word = Make(0, engine::TileWord::kWaterBrush);
      if (x > side / 2 && x < 2 * side / 3 && y > side / 2 && y < 2 * side / 3)
        word = Make(0, engine::TileWord::kSandBrush);
      level.levelTileMapData[static_cast<size_t>(engine::TileWord::CellIndex(x, y, side))] = word;
    }
  }
  const float mid = static_cast<float>(side) / 2;
  level.objectsData.push_back({0, {mid + 0.5f, 1.5f}, 0, false, 0, 0});
  level.objectsData.push_back({1, {mid + 0.5f, static_cast<float>(side) - 1.5f}, 0, false, 0, 0});
  for (int i = 0; i < side / 4; ++i) {
    const float x = static_cast<float>(2 + (i * 7) % (side - 4)) + 0.5f;
    const float y = static_cast<float>(2 + (i * 11) % (side - 4)) + 0.5f;
    level.objectsData.push_back({i % 2 ? 18 : 15, {x, y}, 0, false, 0, 0});
  }
  return level;
}

struct Subject {
  std::string name;
  std::string text;
  golf::LevelData level;
  std::vector<double> parse, bare, build, box2d;
};

// Box2D alone making the bodies and shapes of `source` in the order the game made them (Box2D
// lists the newest first), then one step: what the game's build cannot do without.
double PlainBuildMs(const b2World& source) {
  const std::vector<const b2Body*> bodies = bench::BodiesOldestFirst(source);
  const auto start = Clock::now();
  b2World world(b2Vec2(0, 0));
  for (const b2Body* b : bodies) bench::CopyBody(world, *b);
  world.Step(engine::Time::fixedDeltaTime, 8, 3);
  return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;
  const std::string only = argc > 2 ? argv[2] : "";

  engine::AppOptions options;
  options.headless = true;
  options.draw = false;
  options.audio = false;
  options.consoleLog = false;
  const auto data = std::filesystem::temp_directory_path() / "golf-bench-core-levels";
  std::filesystem::remove_all(data);
  options.dataDir = data;
  engine::App app(options);
  golf::GameManagerGod* gm = golf::EnsureGameManager();
  if (gm == nullptr) {
    std::fprintf(stderr, "the game's content could not be read\n");
    return 1;
  }
  gm->currentTutorialStep(std::nullopt);
  golf::InstallInGameCanvas();  // the scene as the game builds it, with its canvas
  golf::RegisterInGameScene(app);
  // Between builds: the last scene is torn down here, outside the timing of the next build.
  app.RegisterScene("Empty", [](engine::Scene&) {});

  std::vector<Subject> subjects;
  {
    // The largest shipped level text.
    const golf::LevelAsset* largest = nullptr;
    for (const auto* list : {&gm->worlds, &gm->versusWorlds})
      for (const golf::WorldData& world : *list)
        for (const golf::LevelAsset& asset : world.levelsAsset)
          if (asset.text && (!largest || asset.text->size() > largest->text->size()))
            largest = &asset;
    auto level = golf::ReadLevel(*largest->text);
    subjects.push_back({"shipped " + std::filesystem::path(largest->name).filename().string(),
                        *largest->text,
                        *level.value,
                        {},
                        {},
                        {},
                        {}});
  }
  for (int32_t side : {64, 128}) {
    golf::LevelData level = Generated(side);
    std::string text = *level.ToJson().value;
    subjects.push_back({std::to_string(side) + " x " + std::to_string(side),
                        std::move(text),
                        std::move(level),
                        {},
                        {},
                        {},
                        {}});
  }
  std::erase_if(subjects, [&](const Subject& s) { return s.name.find(only) == std::string::npos; });
  if (subjects.empty()) {
    std::fprintf(stderr, "no level's name holds \"%s\"\n", only.c_str());
    return 1;
  }

  simdjson::dom::parser bareParser;
  for (int round = 0; round < rounds; ++round) {
    for (Subject& s : subjects) {
      auto start = Clock::now();
      auto parsed = golf::ReadLevel(s.text);
      s.parse.push_back(Ms(Clock::now() - start));
      if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", s.name.c_str(), parsed.error.c_str());
        return 1;
      }

      start = Clock::now();
      const simdjson::padded_string padded(s.text);
      simdjson::dom::element root;
      const auto error = bareParser.parse(padded).get(root);
      s.bare.push_back(Ms(Clock::now() - start));
      if (error) return 1;

      gm->gameMode = golf::GameModes::ExploreMode;
      gm->worlds.at(0).Levels = {s.level};
      gm->CurrentWorldIndex(0);
      gm->currentLevelInSequence() = 0;
      start = Clock::now();
      app.LoadSceneImmediate(golf::InGameSceneManager::kSceneName);
      app.Frame();
      s.build.push_back(Ms(Clock::now() - start));
      const auto* manager = golf::InGameSceneManager::Instance;
      if (manager == nullptr || manager->tileMap == nullptr ||
          manager->thisLevelData.id != s.level.id) {
        std::fprintf(stderr, "%s: the level was not built in the first frame\n", s.name.c_str());
        return 1;
      }
      s.box2d.push_back(PlainBuildMs(engine::PhysicsWorld::Active()->box2d()));
      app.LoadSceneImmediate("Empty");
      app.Frame();
    }
  }

  std::printf("%-34s %10s %10s %7s %10s %10s %13s %8s\n", "level (bytes)", "parse ms", "bare ms",
              "ratio", "build ms", "box2d ms", "parse+build", "/ 1 ms");
  for (const Subject& s : subjects) {
    const double parse = Median(s.parse), bare = Median(s.bare), build = Median(s.build);
    const std::string label = s.name + " (" + std::to_string(s.text.size()) + ")";
    std::printf("%-34s %10.3f %10.3f %7.2f %10.3f %10.3f %13.3f %8.2f\n", label.c_str(), parse,
                bare, parse / bare, build, Median(s.box2d), parse + build, parse + build);
  }
  std::printf("medians of %d interleaved rounds\n", rounds);
  std::filesystem::remove_all(data);
  return 0;
}
