#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/launcher.hpp"
#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {

// A brand-new player's record as the game ships it, past the tutorial unless asked otherwise.
inline SaveData ShippedNewPlayer(const std::filesystem::path& assets) {
  std::vector<std::string> problems;
  auto content = LoadGameContent(assets, problems);
  SaveData record = content ? content.value->initialPlayerData : SaveData{};
  record.currentTutorialStep = -1;
  return record;
}

// The whole game, headless, started the way the executable starts it: every scene registered
// and the default first scene opened. `seed` edits the player's stored record before the start.
class MenuGame {
 public:
  HeadlessGame game;
  engine::App& app;

  // `before` runs once the scenes are registered, before the first one opens.
  explicit MenuGame(std::function<void(SaveData&)> seed = {}, engine::AppOptions options = {},
                    const std::function<void(engine::App&)>& before = {})
      : game(options), app(*game.app) {
    SaveData record = ShippedNewPlayer(app.assetsDir());
    if (seed) seed(record);
    app.prefs().SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson());
    RegisterScenes(app);
    if (before) before(app);
    app.LoadSceneImmediate(DefaultStartScene(app));
  }

  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  std::string sceneName() { return app.activeScene().name(); }

  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    return app.StepUntil(done, static_cast<long>(seconds * 60));
  }
  void Step(long frames) { app.Step(frames); }

  bool InScene(const std::string& name, double seconds = 10) {
    return StepUntil([&] { return app.activeScene().name() == name; }, seconds);
  }
  // The menu is up and has opened its first window.
  bool MenuReady(double seconds = 10) {
    if (!StepUntil([] { return InitialSceneManager::Instance != nullptr; }, seconds)) return false;
    Step(2);
    return true;
  }
  bool LevelReady(double seconds = 20) {
    return StepUntil(
        [] {
          auto* m = InGameSceneManager::Instance;
          Ball* b = Ball::ball;
          return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
                 b->canBeShooted && b->canInteract && b->ballState == Ball::BallState::Stoped;
        },
        seconds);
  }

  // Taps a control by name as a finger would, and lets the tap land.
  bool Press(const std::string& control) {
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); }, 2);
    Step(2);
    return true;
  }
};

}  // namespace golf::testing
