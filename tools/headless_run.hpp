#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/core/app.hpp"

namespace golf {
class Ball;
}

namespace golf::tools {

// A data folder of its own for one headless game, removed afterwards: nothing of the player's
// is read or written.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A game with no window, no drawing, no audio and no console log, on the fixed frame step;
// simulation-only, so what only shows is left out.
engine::AppOptions HeadlessRunOptions(const std::filesystem::path& dataDir,
                                      const std::filesystem::path& assetsDir, uint64_t seed = 1);

// The ball can take a scripted shot: still, shootable, not held, and no scripted input pending.
bool BallReady(const Ball& ball, const engine::Input& input);

}  // namespace golf::tools
