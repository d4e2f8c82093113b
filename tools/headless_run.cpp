/*
 * Sets up and paces scripted games without a window: a temporary data folder, the options that
 * switch output off, and the test for when the next shot may start.
 */
#include "tools/headless_run.hpp"

#include <random>

#include <fmt/format.h>

#include "engine/platform/input.hpp"
#include "play/objects/ball.hpp"

namespace golf::tools {

// Two random 32-bit numbers in the name keep runs at the same time apart.
ScratchDir::ScratchDir(std::string_view prefix) {
  std::random_device rd;
  path_ =
      std::filesystem::temp_directory_path() / fmt::format("{}-{:08x}{:08x}", prefix, rd(), rd());
  std::filesystem::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

engine::AppOptions HeadlessRunOptions(const std::filesystem::path& dataDir,
                                      const std::filesystem::path& assetsDir, uint64_t seed) {
  engine::AppOptions o;
  o.headless = true;
  o.draw = false;
  o.audio = false;
  o.consoleLog = false;
  o.dataDir = dataDir;
  o.assetsDir = assetsDir;
  o.seed = seed;
  o.simulationOnly = true;
  return o;
}

bool BallReady(const Ball& ball, const engine::Input& input) {
  return ball.canBeShooted && ball.canInteract && ball.ballState == Ball::BallState::Stoped &&
         !ball.mouseDown && input.scriptIdle();
}

}  // namespace golf::tools
