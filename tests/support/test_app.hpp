#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/app.hpp"

namespace golf::testing {

/// A fresh, empty data folder under the system temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("golf-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Options of a headless, quiet, seeded game in `dataDir`.
inline engine::AppOptions HeadlessOptions(const std::filesystem::path& dataDir) {
  engine::AppOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.consoleLog = false;
  o.seed = 1;
  return o;
}

/// A headless game with its own data folder.
struct HeadlessGame {
  TempDir dir;
  std::unique_ptr<engine::App> app;
  explicit HeadlessGame(engine::AppOptions options = {}) {
    auto o = HeadlessOptions(dir.path());
    o.draw = options.draw;
    o.screenshot = options.screenshot;
    o.windowWidth = options.windowWidth;
    o.windowHeight = options.windowHeight;
    if (!options.language.empty()) o.language = options.language;
    app = std::make_unique<engine::App>(o);
  }
  /// Registers `builder` as scene `name` and loads it now.
  void Load(const std::string& name, engine::SceneBuilder builder) {
    app->RegisterScene(name, std::move(builder));
    app->LoadSceneImmediate(name);
  }
};

/// A headless game stepping `frameStep` seconds a frame, with one empty scene loaded: two of
/// them, one simulation-only, play the same frames side by side.
struct SceneGame {
  TempDir dir;
  engine::App app;
  SceneGame(bool simulationOnly, double frameStep)
      : app(Options(dir.path(), simulationOnly, frameStep)) {
    app.RegisterScene("A", [](engine::Scene&) {});
    app.LoadSceneImmediate("A");
  }

 private:
  static engine::AppOptions Options(const std::filesystem::path& dataDir, bool simulationOnly,
                                    double frameStep) {
    engine::AppOptions o = HeadlessOptions(dataDir);
    o.headlessFrameStep = frameStep;
    o.simulationOnly = simulationOnly;
    return o;
  }
};

}  // namespace golf::testing
