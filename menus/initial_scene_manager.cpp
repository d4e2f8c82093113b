/*
 * Runs the main menu: it picks the opening window, switches between windows, keeps the game mode
 * in step and starts the way into play. Start and CanSelectWindow both go through
 * ChangeMenuScreen, which relies on lastOpenedWindow to know what to hide. LoadInGameScene leaves
 * the target scene's name in the game manager and then opens the loading scene.
 */
#include "menus/initial_scene_manager.hpp"

#include <string>

#include "core/game_manager_god.hpp"
#include "core/tutorial_step.hpp"
#include "engine/core/app.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_button.hpp"
#include "menus/menu_seams.hpp"

namespace golf {

namespace {
size_t Index(WindowType w) { return static_cast<size_t>(w); }

// Guards the cast from a stored number, since Index does no range check: with six windows 0 to 5
// pass, while -1 and 6 fail.
bool IsWindow(int32_t value) { return value >= 0 && value < kWindowCount; }
}  // namespace

void InitialSceneManager::Awake() { Instance = this; }

void InitialSceneManager::OnDestroy() {
  // Another menu may have taken over Instance in its own Awake; clearing it without this test
  // would drop the live one.
  if (Instance == this) Instance = nullptr;
}

void InitialSceneManager::Start() {
  engine::App::Get().LogReadyAfterThisFrame("Main menu ready");
  PlayMenuMusic("Intro");
  GameManagerGod* gm = GameManagerGod::Instance;
  for (MenuButton* b : menuButtons)
    if (b != nullptr) b->CheckLock();
  // Without the game manager there is no save data to read, so the menu still opens, but with the
  // counters and the ranking reward skipped.
  if (gm == nullptr) {
    ChangeMenuScreen(WindowType::Explore);
    return;
  }
  if (gm->lastScreen == static_cast<int32_t>(WindowType::Versus))
    lastOpenedWindow = WindowType::Explore;
  const WindowType first = StartWindow(gm->playerData, gm->lastScreen);
  currentWindowType = first;
  ChangeMenuScreen(first);
  UpdateCoinsAndDiamonds();
  if (gm->HasCompletedTutorial(TutorialStep::VersusMode) && MenuHooks().checkRankingReward)
    MenuHooks().checkRankingReward();
}

InitialSceneManager::WindowType InitialSceneManager::StartWindow(const SaveData& player,
                                                                 int32_t lastScreen) {
  // A waiting box beats the remembered window: with clubBox at 1 and Versus stored, the menu opens
  // on the shop.
  if (player.clubBox > 0 || player.charBox > 0) return WindowType::Shop;
  // A stored value that names no window (an old or damaged record) falls back to the worlds.
  return IsWindow(lastScreen) ? static_cast<WindowType>(lastScreen) : WindowType::Explore;
}

GameModes InitialSceneManager::ModeForWindow(WindowType wType, GameModes current) {
  if (wType == WindowType::Versus) return GameModes::VersusMode;
  if (wType == WindowType::Explore) return GameModes::ExploreMode;
  // The other windows have no mode of their own, so going from Versus to the shop keeps
  // VersusMode.
  return current;
}

void InitialSceneManager::ChangeMenuScreen(WindowType wType) {
  if (GameManagerGod* gm = GameManagerGod::Instance)
    gm->gameMode = ModeForWindow(wType, gm->gameMode);
  // Hide first, then show: when both are the same window, as on a repeated tap, it ends up
  // visible. The reverse order would leave the screen empty.
  if (engine::GameObject* old = screenGroup[Index(lastOpenedWindow)]) old->SetActive(false);
  if (engine::GameObject* shown = screenGroup[Index(wType)]) shown->SetActive(true);
  if (MenuButton* old = menuButtons[Index(lastOpenedWindow)]) old->DeselectThisButton();
  if (MenuButton* now = menuButtons[Index(wType)]) now->MakeThisButtonSelected();
  // Set last, because the lines above still need the previous window.
  lastOpenedWindow = wType;
}

bool InitialSceneManager::CanSelectWindow(WindowType wType) {
  currentWindowType = wType;
  ChangeMenuScreen(wType);
  return true;
}

void InitialSceneManager::LoadInGameScene() {
  if (loading_) return;  // a second tap while the scene loads
  loading_ = true;
  // Must be set before the loading scene runs, since that scene reads the name to decide what to
  // open.
  if (GameManagerGod* gm = GameManagerGod::Instance) gm->sceneToLoad = "InGameScene";
  StartRoutine(LoadLoadingScene(), "LoadLoadingScene");
}

engine::Routine InitialSceneManager::LoadLoadingScene() {
  // The local keeps the operation alive across the wait, which the plain pointer below depends on.
  auto op = engine::App::Get().LoadSceneAsync("LoadingScene");
  // A plain pointer in the closure: g++ 12 may destroy a closure in a co_await twice.
  const engine::AsyncOperation* loading = op.get();
  auto loaded = [loading] { return loading->isDone; };  // named: see docs/engine.md
  co_await engine::Until(loaded);
}

// Writes the totals once; call it again after they change, as the labels do not follow them.
void InitialSceneManager::UpdateCoinsAndDiamonds() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  if (coinsLabel != nullptr) coinsLabel->SetText(std::to_string(gm->totalCoins()));
  if (diamondsLabel != nullptr) diamondsLabel->SetText(std::to_string(gm->totalDiamonds()));
}

void InitialSceneManager::BlockCanvas(bool block) {
  if (blockOverlay == nullptr) return;
  if (block)
    blockOverlay->Show();
  else
    blockOverlay->Hide();
}

void InitialSceneManager::OnApplicationResumed() {
  if (MenuHooks().clearShowedAds) MenuHooks().clearShowedAds();
}

}  // namespace golf
