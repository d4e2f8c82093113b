#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/tutorial_step.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace golf {

// The loading screen between the menu and play. It holds the scene change back until the
// player's data is loaded and no user record is being created, then opens the scene the game
// manager names.
class LoadingSceneManager : public engine::Component {
 public:
  static constexpr const char* kSceneName = "LoadingScene";
  static constexpr double kSettleSeconds = 0.5;

  LoadingSceneManager() { wantsUpdate = false; }
  void Start() override;

  // Where a player goes next: players still in the first lessons go straight to a level, and
  // a player at the versus lesson comes back to the versus window (`lastScreen` is set).
  static std::string NextScene(std::optional<TutorialStep> step, const std::string& sceneToLoad,
                               int32_t& lastScreen);

  bool finished() const { return finished_; }

 private:
  engine::Routine Sequence();
  bool finished_ = false;
};

}  // namespace golf
