#pragma once

#include <string>

#include "engine/core/instance.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Button;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace engine::ui

namespace golf {

class CanvasManager;

// Preferences of the settings window beside "Sound" (AudioManager::kSoundKey) and the language
// (engine::App::kLanguageKey). Both are 1 when on, absent or 0 when off.
inline constexpr const char* kColorMarksKey = "ColorMarks";
inline constexpr const char* kLeftHandedKey = "LeftHanded";
bool ColorMarksOn();
bool LeftHandedOn();

// The main menu's settings window: language, sound, the player's name, gift codes, and two
// play preferences (shapes on coloured objects, the left-handed in-game layout).
class SettingsGroup : public engine::Component, public engine::SingleInstance<SettingsGroup> {
 public:
  static constexpr engine::Color kWaitColor{0, 1, 0, 1};
  static constexpr engine::Color kErrorColor{1, 0, 0, 1};

  engine::ui::Text* placeholderField = nullptr;
  engine::ui::InputField* nameField = nullptr;
  engine::ui::InputField* redeemField = nullptr;
  engine::ui::Text* redeemFeedback = nullptr;
  engine::GameObject* confirmNewName = nullptr;
  engine::GameObject* cancel = nullptr;
  engine::GameObject* edit = nullptr;
  engine::GameObject* soundOFF = nullptr;
  engine::GameObject* soundOn = nullptr;
  engine::ui::Image* buttonPt = nullptr;
  engine::ui::Image* buttonEn = nullptr;
  engine::ui::Toggle* colorMarks = nullptr;
  engine::ui::Toggle* leftHanded = nullptr;
  engine::Color active{0.35f, 0.85f, 0.45f, 1};
  engine::Color inactive{0.45f, 0.42f, 0.62f, 1};

  SettingsGroup() { wantsUpdate = false; }
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SetLanguageEnglish() { SetLanguage("English"); }
  void SetLanguagePortuguese() { SetLanguage("Portuguese"); }
  // "English" or "Portuguese"; any other name is ignored.
  void SetLanguage(const std::string& language);
  void MuteAudio(bool isMute);
  void ChangedText();
  void Confirm();
  void Cancel();
  void RequestRedeemCode();
  void SetColorMarks(bool on);
  void SetLeftHanded(bool on);

  bool redeeming() const { return redeeming_; }

 private:
  engine::Routine RedeemRoutine();
  void ShowFeedback(const std::string& term, engine::Color color);
  void FlyDiamonds(int32_t amount);
  bool redeeming_ = false;
};

// Builds the settings window's content into `window`.
void BuildSettingsWindow(engine::GameObject& window);
// Makes the main menu build its settings window from BuildSettingsWindow, and credits at the
// menu's start a gift code the game closed on.
void InstallSettingsWindow();
// The settings that change play, on a new in-game canvas: the colour marks on the level's
// objects, and the pause button and power-ups (and the golfer beside them) on the left side
// for the left-handed layout.
void ApplyPlayPreferences(CanvasManager& canvas);

}  // namespace golf
