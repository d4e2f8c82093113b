#pragma once

#include <array>
#include <cstdint>

#include "core/game_modes.hpp"
#include "core/save_data.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "menus/window_type.hpp"

namespace engine::ui {
class BlockingOverlay;
class Text;
}  // namespace engine::ui

namespace golf {

class MenuButton;

// The main menu: a bar of buttons that switches between six windows, the coin and diamond
// counters, and the way into play.
class InitialSceneManager : public engine::Component,
                            public engine::SingleInstance<InitialSceneManager> {
 public:
  using WindowType = golf::WindowType;
  static constexpr const char* kSceneName = "InitialScene";

  WindowType lastOpenedWindow = WindowType::Explore;
  WindowType currentWindowType = WindowType::Explore;

  // Content, indexed by window type.
  std::array<MenuButton*, kWindowCount> menuButtons{};
  std::array<engine::GameObject*, kWindowCount> screenGroup{};
  engine::ui::Text* coinsLabel = nullptr;
  engine::ui::Text* diamondsLabel = nullptr;
  engine::GameObject* mainCanvas = nullptr;
  engine::ui::BlockingOverlay* blockOverlay = nullptr;

  InitialSceneManager() { wantsUpdate = false; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ChangeMenuScreen(WindowType wType);
  bool CanSelectWindow(WindowType wType);
  void LoadInGameScene();
  void UpdateCoinsAndDiamonds();
  void BlockCanvas(bool block);
  // The app came back from the background.
  void OnApplicationResumed();

  // The window the menu opens with: the shop while a box waits to be opened, else the one
  // remembered from the last visit.
  static WindowType StartWindow(const SaveData& player, int32_t lastScreen);
  // The game mode after opening `wType` from `current`.
  static GameModes ModeForWindow(WindowType wType, GameModes current);

 private:
  engine::Routine LoadLoadingScene();
  bool loading_ = false;
};

}  // namespace golf
