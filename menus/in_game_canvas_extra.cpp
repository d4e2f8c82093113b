/*
 * Attaches the sound switch, the buy window, the finish screen, the reward flight and the desktop
 * keys to an in-game canvas that already exists. The watcher compares CanvasManager::Instance with
 * the canvas it last handled and passes a new one to ExtendInGameCanvas, which adds the component
 * and fills its marker pointers. After that the sound buttons call MuteAudio, and Update turns key
 * presses into calls on the scene manager. The screens are reached through their Instance
 * pointers, which may be null until the screen is built.
 */
#include "menus/in_game_canvas_extra.hpp"

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/powerup_buy_window.hpp"
#include "menus/reward_flight.hpp"
#include "play/in_game_scene_manager.hpp"
#include "services/audio/audio_manager.hpp"

namespace golf {

namespace ui = engine::ui;

bool InGameCanvasExtra::StoredMute() {
  const std::string key(kSoundKey);
  if (!engine::PlayerPrefs::HasKey(key)) return false;
  return AudioManager::ParseSoundPreference(engine::PlayerPrefs::GetString(key)).value_or(false);
}

// Needs the marker pointers that AddSoundSwitch sets after the component is added; with both still
// null, neither button would be hidden. The volume is left alone here.
void InGameCanvasExtra::Start() {
  if (engine::PlayerPrefs::HasKey(std::string(kSoundKey)))
    ShowSoundMarkers(StoredMute());
  else
    ShowSoundMarkers(false);
}

// The markers are the two buttons themselves, so hiding one also decides which tap is possible
// next: after muting, only the button that calls MuteAudio(false) remains.
void InGameCanvasExtra::ShowSoundMarkers(bool isMute) {
  if (soundOffMarker != nullptr) soundOffMarker->SetActive(!isMute);
  if (soundOnMarker != nullptr) soundOnMarker->SetActive(isMute);
}

void InGameCanvasExtra::MuteAudio(bool isMute) {
  ShowSoundMarkers(isMute);
  // The choice is stored even when there is no audio manager, so StoredMute can still read it
  // later.
  engine::PlayerPrefs::SetString(std::string(kSoundKey),
                                 std::string(AudioManager::SoundPreferenceText(isMute)));
  if (AudioManager::Instance != nullptr) AudioManager::Instance->SetMasterVolume(isMute);
}

void InGameCanvasExtra::Update() {
  const engine::Input& input = engine::App::Get().input();
  InGameSceneManager* scene = InGameSceneManager::Instance;
  CanvasManager* canvas = CanvasManager::Instance;
  if (scene == nullptr || canvas == nullptr) return;
  // Only solo play: the editor has its own keys, and a key typed into a text field is text.
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || gm->gameMode != GameModes::ExploreMode || gm->testingLevel) return;
  if (engine::ui::Ui().focused() != nullptr) return;
  const bool finished =
      FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->showing();
  if (input.GetKeyDown(engine::Key::Escape)) {
    // One press does one thing, front to back: an open buy window is closed first, and the pause
    // state changes only on a later press.
    if (PowerupBuyWindow::Instance != nullptr && PowerupBuyWindow::Instance->isOpen()) {
      PowerupBuyWindow::Instance->CloseBuyPowerupScreen();
    } else if (canvas->pauseScreen != nullptr && canvas->pauseScreen->activeSelf()) {
      scene->ResumeGame();
    } else if (!finished && canvas->pauseButton != nullptr &&
               canvas->pauseButton->activeInHierarchy()) {
      scene->PauseGame();
    }
  }
  // There is no pause check, so R also restarts from the pause screen; the finish screen and the
  // buy window block it.
  if (input.GetKeyDown(engine::Key::R) && !finished &&
      !(PowerupBuyWindow::Instance != nullptr && PowerupBuyWindow::Instance->isOpen()))
    scene->RestartScene();
}

void OpenFinishLevelCanvas() {
  if (CanvasManager* canvas = CanvasManager::Instance; canvas != nullptr && canvas->inGameGroup)
    canvas->inGameGroup->SetActive(false);
  FinishLevelCanvas* finish = FinishLevelCanvas::Instance;
  if (finish == nullptr) finish = &MakeFinishLevelCanvas();
  // Uses the same arguments as ExtendInGameCanvas, so a flight built this late matches the usual
  // one. It has to exist before the finish screen is filled in below.
  if (CoinsMovimentGroup::Instance == nullptr) MakeRewardFlight(10, false);
  finish->SetFinishLevelScreen();
}

// Hides only the screen object and keeps the canvas for the next finish; the in-game group is not
// switched back on.
void HideFinishLevelCanvas() {
  if (FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->screen != nullptr)
    FinishLevelCanvas::Instance->screen->SetActive(false);
}

void ShowFinishVersusCanvas() {
  if (CanvasManager* canvas = CanvasManager::Instance; canvas != nullptr && canvas->battleGroup)
    canvas->battleGroup->SetActive(false);
}

namespace {
void AddSoundSwitch(CanvasManager& canvas, InGameCanvasExtra& extra) {
  if (canvas.pauseScreen == nullptr) return;
  engine::Transform* panel = canvas.pauseScreen->transform().Find("Panel");
  engine::GameObject& host = panel != nullptr ? panel->gameObject() : *canvas.pauseScreen;
  // Both buttons share one place because ShowSoundMarkers shows just one of them at a time.
  const ui::Place place = ui::Place::At(ui::Anchor::TopRight, {-36, -36}, {120, 120});
  // The icon shows the present state, not the action: the button that mutes carries the sound-on
  // picture, as it is visible while sound plays.
  ui::Button& off = ui::MakeIconButton(host, "SoundOff", place, "art/ui/icons/sound_on.png",
                                       ui::ButtonStyle::Purple);
  ui::Button& on = ui::MakeIconButton(host, "SoundOn", place, "art/ui/icons/sound_off.png",
                                      ui::ButtonStyle::Grey);
  // The listeners keep a reference to the component, so it must live as long as the buttons.
  off.onClick.AddListener([&extra] { extra.MuteAudio(true); });
  on.onClick.AddListener([&extra] { extra.MuteAudio(false); });
  extra.soundOffMarker = &off.gameObject();
  extra.soundOnMarker = &on.gameObject();
}
}  // namespace

void ExtendInGameCanvas(CanvasManager& canvas) {
  // The component doubles as the mark of an extended canvas; without this test a second call would
  // add another pair of buttons.
  if (canvas.GetComponent<InGameCanvasExtra>() != nullptr) return;
  BuildAsOne([&canvas] {
    auto& extra = canvas.gameObject().AddComponent<InGameCanvasExtra>();
    AddSoundSwitch(canvas, extra);
    if (PowerupBuyWindow::Instance == nullptr) MakePowerupBuyWindow();
    // Looks the window up at each call instead of capturing it, so a window that has gone since is
    // built again rather than reached through a stale pointer.
    canvas.openBuyPowerup = [](Powerup type) {
      if (PowerupBuyWindow::Instance == nullptr) MakePowerupBuyWindow();
      PowerupBuyWindow::Instance->SetBuyPowerupScreen(type);
    };
    if (FinishLevelCanvas::Instance == nullptr) MakeFinishLevelCanvas();
    // No cover in a level: the finish screen's buttons answer while the coins still fly.
    if (CoinsMovimentGroup::Instance == nullptr) MakeRewardFlight(10, false);
  });
}

void InGameCanvasWatcher::EarlyUpdate() {
  CanvasManager* canvas = CanvasManager::Instance;
  if (canvas == nullptr || extended_.get() == canvas) return;
  extended_.Reset(canvas);
  ExtendInGameCanvas(*canvas);
}

}  // namespace golf
