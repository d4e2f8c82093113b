/*
 * Registers the loading and main menu scenes and builds them. Both builders install the seams and
 * ensure the version alert panel, then start the game manager if there is none. The menu's builder
 * acts on that result: a manager started just now means a cold start, so it shows the loading
 * screen and adds a component that moves on to the loading scene; otherwise it builds the menu
 * itself.
 */
#include "menus/menu_scenes.hpp"

#include "play/game_bootstrap.hpp"

#include "core/game_manager_god.hpp"
#include "core/game_manager_host.hpp"
#include "engine/core/app.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/in_game_canvas_extra.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/loading_scene.hpp"
#include "menus/menu_views.hpp"
#include "menus/save_notice.hpp"
#include "menus/settings_group.hpp"
#include "menus/tutorial_canvas.hpp"
#include "menus/version_alert_panel.hpp"
#include "play/play_seams.hpp"
#include "services/audio/audio_manager.hpp"

namespace golf {

namespace {

std::optional<WindowType>& FirstWindow() {
  // Each thread has its own value, so SetFirstMenuWindow must run on the thread that later runs
  // ColdStart::Start.
  thread_local std::optional<WindowType> window;
  return window;
}

// Sends a cold start through the loading scene, which holds it until the data is in.
class ColdStart : public engine::Component {
 public:
  ColdStart() { wantsUpdate = false; }
  void Start() override {
    // The destination and first window are written before the load is requested, so they are in
    // place when the loading scene begins.
    if (GameManagerGod* gm = GameManagerGod::Instance) {
      gm->sceneToLoad = InitialSceneManager::kSceneName;
      // A new run opens on the worlds.
      gm->lastScreen = static_cast<int32_t>(FirstWindow().value_or(WindowType::Explore));
    }
    engine::App::Get().LoadScene(LoadingSceneManager::kSceneName);
  }
};

}  // namespace

void SetFirstMenuWindow(std::optional<WindowType> window) { FirstWindow() = window; }

std::optional<WindowType> WindowNamed(std::string_view name) {
  // The order must follow the values of WindowType, since the index found is cast to it: "explore"
  // at index 2 gives the window type of value 2. The match is exact, including case.
  constexpr std::string_view kNames[kWindowCount] = {"shop",   "customize",    "explore",
                                                     "versus", "leaderboards", "settings"};
  for (int32_t i = 0; i < kWindowCount; ++i)
    if (kNames[i] == name) return static_cast<WindowType>(i);
  return std::nullopt;
}

bool StartGameManager(engine::Scene& scene) {
  if (GameManagerGod::Instance != nullptr) return false;
  // A host made earlier in this same build has not woken yet.
  for (engine::GameObject* object : engine::App::Get().persistentScene().Objects())
    if (object->GetComponent<GameManagerHost>() != nullptr) return false;
  // The scene being built is searched as well as the persistent one, so a second call during the
  // same build returns false instead of adding another host.
  for (engine::GameObject* object : scene.Objects())
    if (object->GetComponent<GameManagerHost>() != nullptr) return false;
  scene.CreateObject("GameManagerGod").AddComponent<GameManagerHost>(GameServices());
  return true;
}

void InstallMenuSeams() {
  InstallInGameCanvas();
  InstallTutorialOverlay();
  InstallSettingsWindow();
  PlaySeams& seams = Seams();
  // A seam already set is kept, so these three assignments can be repeated by every scene build
  // without replacing play's own.
  if (!seams.openFinishLevelScreen) seams.openFinishLevelScreen = OpenFinishLevelCanvas;
  if (!seams.hideFinishLevelScreen) seams.hideFinishLevelScreen = HideFinishLevelCanvas;
  if (!seams.showFinishVersusScreen) seams.showFinishVersusScreen = ShowFinishVersusCanvas;
}

void BuildLoadingScene(engine::Scene& scene) {
  InstallMenuSeams();
  EnsureVersionAlertPanel();
  // The result is not needed: this scene looks the same whether or not the manager was started
  // now.
  StartGameManager(scene);
  BuildLoadingScreen(scene);
  scene.CreateObject("LoadingSceneManager").AddComponent<LoadingSceneManager>();
}

void BuildInitialScene(engine::Scene& scene) {
  InstallMenuSeams();
  EnsureVersionAlertPanel();
  if (StartGameManager(scene)) {
    BuildLoadingScreen(scene);
    scene.CreateObject("ColdStart").AddComponent<ColdStart>();
    // The menu is left unbuilt here; when this scene is loaded again with the manager present, the
    // build goes on to BuildMainMenu.
    return;
  }
  BuildMainMenu(scene);
}

void RegisterMenuScenes(engine::App& app) {
  app.RegisterScene(LoadingSceneManager::kSceneName, BuildLoadingScene);
  app.RegisterScene(InitialSceneManager::kSceneName, BuildInitialScene);
  app.GetSystem<InGameCanvasWatcher>();
  app.GetSystem<SaveNoticeSystem>();
  InstallMenuSeams();
}

}  // namespace golf
