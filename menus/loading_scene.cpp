#include "menus/loading_scene.hpp"

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "menus/menu_seams.hpp"
#include "menus/window_type.hpp"

namespace golf {

void LoadingSceneManager::Start() { StartRoutine(Sequence(), "Sequence"); }

std::string LoadingSceneManager::NextScene(std::optional<TutorialStep> step,
                                           const std::string& sceneToLoad, int32_t& lastScreen) {
  std::string next = sceneToLoad.empty() ? "InitialScene" : sceneToLoad;
  if (!step) return next;
  if (*step < TutorialStep::VersusMode) return "InGameScene";
  if (*step == TutorialStep::VersusMode) lastScreen = static_cast<int32_t>(WindowType::Versus);
  return next;
}

engine::Routine LoadingSceneManager::Sequence() {
  // Real time: a scene left while paused must not freeze the loading screen.
  co_await engine::RealSeconds(kSettleSeconds);
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) {
    engine::Log::Error("The loading scene needs the game manager; opening the menu without it");
    engine::App::Get().LoadSceneAsync("InitialScene");
    co_return;
  }
  co_await engine::Until([] {
    return GameManagerGod::Instance == nullptr || GameManagerGod::Instance->loadGameFinalized;
  });
  co_await engine::While([] { return MenuHooks().creatingUser && MenuHooks().creatingUser(); });
  gm = GameManagerGod::Instance;
  if (gm == nullptr) co_return;
  gm->sceneToLoad = NextScene(gm->currentTutorialStep(), gm->sceneToLoad, gm->lastScreen);
  co_await engine::RealSeconds(kSettleSeconds);
  auto op = engine::App::Get().LoadSceneAsync(gm->sceneToLoad);
  // g++ 12 may destroy a closure inside a co_await expression twice: capture nothing that
  // counts references (the local keeps the operation alive).
  const engine::AsyncOperation* loading = op.get();
  auto loaded = [loading] { return loading->isDone; };  // named: see docs/engine.md
  co_await engine::Until(loaded);
  finished_ = true;
}

}  // namespace golf
