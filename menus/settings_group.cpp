/*
 * Handles the settings panel: language, sound, player name, two play preferences and gift codes.
 * The preferences are written to PlayerPrefs at once, while the name and redeemed diamonds go into
 * the game manager's record. Start and OnEnable bring the controls in line with the stored values.
 * Redeeming runs as a routine guarded by redeeming_, and a grant ends in FlyDiamonds, which uses
 * the scene's reward flight. ApplyPlayPreferences applies the two play preferences to a
 * CanvasManager.
 */
#include "menus/settings_group.hpp"

#include <cmath>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/color_marks.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/reward_flight.hpp"
#include "menus/settings_rules.hpp"
#include "online/firestore_manager.hpp"
#include "online/gift_codes.hpp"
#include "online/task_extensions.hpp"
#include "services/audio/audio_manager.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;

namespace {

void Show(engine::GameObject* part, bool shown) {
  if (part != nullptr) part->SetActive(shown);
}

// The localisation facility's language names and the tables' codes.
std::string CodeOf(const std::string& language) {
  if (language == "English") return "en";
  if (language == "Portuguese") return "pt";
  return {};
}
// Inverse of CodeOf; a new language has to be added to both. An unknown code gives an empty
// string, which Start turns into English.
std::string NameOf(const std::string& code) {
  if (code == "en") return "English";
  if (code == "pt") return "Portuguese";
  return {};
}

bool HasLanguage(engine::Localization& loc, const std::string& code) {
  for (const std::string& available : loc.availableLanguages())
    if (available == code) return true;
  return false;
}

const char* FeedbackTerm(RedeemStatus status) {
  switch (status) {
    case RedeemStatus::kGranted: return "redeemSuccess";
    case RedeemStatus::kUsed: return "redeemUsed";
    case RedeemStatus::kUnknown: return "redeemUnknown";
    case RedeemStatus::kFailed: return "redeemOffline";
  }
  return "redeemError";
}

}  // namespace

bool ColorMarksOn() { return Prefs::GetInt(kColorMarksKey) == 1; }
bool LeftHandedOn() { return Prefs::GetInt(kLeftHandedKey) == 1; }

void SettingsGroup::Awake() { Instance = this; }

void SettingsGroup::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// For a known current language, SetLanguage finds the code already in use and only colours the
// buttons; for an unknown one it is asked to switch to English.
void SettingsGroup::Start() {
  const std::string current = NameOf(engine::App::Get().localization().currentLanguage());
  SetLanguage(current.empty() ? "English" : current);
}

void SettingsGroup::OnEnable() {
  Cancel();
  const std::string key(AudioManager::kSoundKey);
  if (Prefs::HasKey(key)) {
    // A stored value that cannot be parsed counts as not muted. soundOn is the part shown while
    // muted, here as in MuteAudio.
    const bool muted = AudioManager::ParseSoundPreference(Prefs::GetString(key)).value_or(false);
    Show(soundOn, muted);
    Show(soundOFF, !muted);
  }
  // Set without notifying, so that loading the stored value does not fire the toggle's own change
  // listeners.
  if (colorMarks != nullptr) colorMarks->SetIsOnWithoutNotify(ColorMarksOn());
  if (leftHanded != nullptr) leftHanded->SetIsOnWithoutNotify(LeftHandedOn());
}

void SettingsGroup::OnDisable() {
  if (redeemFeedback != nullptr) redeemFeedback->gameObject().SetActive(false);
}

// Takes a name such as "English", not a code. A name CodeOf does not know, or a code the
// localisation does not offer, leaves language and buttons alone. The preference is written only
// on a real change, but the buttons are coloured either way.
void SettingsGroup::SetLanguage(const std::string& language) {
  engine::Log::Message("Changing language: " + language);
  engine::Localization& loc = engine::App::Get().localization();
  const std::string code = CodeOf(language);
  if (code.empty() || !HasLanguage(loc, code)) return;
  if (loc.currentLanguage() != code) {
    loc.SetLanguage(code);
    Prefs::SetString(engine::App::kLanguageKey, code);
  }
  const bool english = code == "en";
  if (buttonEn != nullptr) buttonEn->color = english ? active : inactive;
  if (buttonPt != nullptr) buttonPt->color = english ? inactive : active;
}

void SettingsGroup::MuteAudio(bool isMute) {
  Show(soundOn, isMute);
  Show(soundOFF, !isMute);
  Prefs::SetString(std::string(AudioManager::kSoundKey),
                   std::string(AudioManager::SoundPreferenceText(isMute)));
  if (AudioManager::Instance != nullptr) AudioManager::Instance->SetMasterVolume(isMute);
}

void SettingsGroup::ChangedText() {
  Show(confirmNewName, true);
  Show(cancel, true);
  Show(edit, false);
}

// Puts the name row back at rest: empty field, current name as placeholder, edit button shown.
// Confirm ends with it too, and OnEnable uses it to drop a half-typed name.
void SettingsGroup::Cancel() {
  if (nameField != nullptr) nameField->SetTextWithoutNotify("");
  if (placeholderField != nullptr)
    if (GameManagerGod* gm = GameManagerGod::Instance) placeholderField->SetText(gm->playerName());
  Show(confirmNewName, false);
  Show(cancel, false);
  Show(edit, true);
}

void SettingsGroup::Confirm() {
  const std::string name = nameField != nullptr ? CleanPlayerName(nameField->text()) : "";
  GameManagerGod* gm = GameManagerGod::Instance;
  if (name.empty() || gm == nullptr) {
    Cancel();
    return;
  }
  PlayMenuSound("confirmInteraction");
  // Stored with the next save of the record.
  gm->playerName() = name;
  // Runs after the name is stored, so the placeholder picks up the new one.
  Cancel();
}

void SettingsGroup::SetColorMarks(bool on) { Prefs::SetInt(kColorMarksKey, on ? 1 : 0); }

void SettingsGroup::SetLeftHanded(bool on) { Prefs::SetInt(kLeftHandedKey, on ? 1 : 0); }

// redeeming_ is set before the routine starts and cleared on its last line, so a second press
// meanwhile sends nothing.
void SettingsGroup::RequestRedeemCode() {
  if (redeeming_) return;
  redeeming_ = true;
  StartRoutine(RedeemRoutine(), "RequestRedeemCode");
}

void SettingsGroup::ShowFeedback(const std::string& term, engine::Color color) {
  if (redeemFeedback == nullptr) return;
  redeemFeedback->gameObject().SetActive(true);
  redeemFeedback->color = color;
  redeemFeedback->SetTerm(term);
}

// Blocks the menu, sends the code, then credits the diamonds or shows why not. Nothing returns
// early, so each path reaches the unblocking and the reset of redeeming_ at the end; an added
// co_return would have to do both itself. An empty field gives redeemError, and a missing game
// manager or Firestore manager gives redeemOffline, both without a request.
engine::Routine SettingsGroup::RedeemRoutine() {
  InitialSceneManager* menu = InitialSceneManager::Instance;
  if (menu != nullptr) menu->BlockCanvas(true);
  ShowFeedback("redeemWait", kWaitColor);
  const std::string code = redeemField != nullptr ? redeemField->text() : "";
  GameManagerGod* gm = GameManagerGod::Instance;
  // An empty field asks nothing of the server.
  RedeemOutcome outcome{RedeemStatus::kFailed, 0};
  const char* failure = "redeemError";
  if (!code.empty() && gm != nullptr && FirestoreManager::Instance != nullptr) {
    // Kept from before the server's commit until the diamonds are saved here: a game closed in
    // between credits them at its next start (ReconcilePendingRedeem).
    Prefs::SetString(kPendingRedeemKey, PendingRedeem{code, gm->totalDiamonds()}.ToJson());
    auto request = FirestoreManager::Instance->RedeemGiftCode(code);
    while (!request.IsDone()) co_await engine::RealSeconds(1);
    // A request that ended without completing leaves outcome at kFailed, and so the pending entry
    // stays.
    if (request.IsCompleted()) outcome = request.Result();
    failure = FeedbackTerm(outcome.status);
    // A grant stays pending until it is saved; with no answer the server may still have granted
    // it, which the next start finds out.
    if (outcome.status == RedeemStatus::kUsed || outcome.status == RedeemStatus::kUnknown)
      Prefs::DeleteKey(kPendingRedeemKey);
  } else if (!code.empty()) {
    failure = FeedbackTerm(RedeemStatus::kFailed);
  }
  // Read again because the wait above can span many frames, in which the instance may have
  // changed.
  gm = GameManagerGod::Instance;
  if (outcome.status == RedeemStatus::kGranted && outcome.amount > 0 && gm != nullptr) {
    gm->totalDiamonds() += outcome.amount;
    if (gm->SavePlayerData()) Prefs::DeleteKey(kPendingRedeemKey);
    FlyDiamonds(outcome.amount);
    if (redeemField != nullptr) redeemField->SetText("");
    ShowFeedback("redeemSuccess", kWaitColor);
  } else {
    ShowFeedback(failure, kErrorColor);
  }
  if (InitialSceneManager* m = InitialSceneManager::Instance) m->BlockCanvas(false);
  redeeming_ = false;
}

// Only shows the gain: the diamonds are already in the total. With a total of 150 and an amount of
// 50, the label reads 105 at the first of ten arrivals and 150 at the last.
void SettingsGroup::FlyDiamonds(int32_t amount) {
  InitialSceneManager* menu = InitialSceneManager::Instance;
  GameManagerGod* gm = GameManagerGod::Instance;
  if (menu == nullptr || gm == nullptr || menu->diamondsLabel == nullptr || redeemField == nullptr)
    return;
  engine::ui::Text* label = menu->diamondsLabel;
  auto* from = redeemField->GetComponent<engine::ui::RectTransform>();
  // The icons fly to the first child of the label's parent, so the order of children there
  // matters.
  engine::Transform* counter = label->transform().parent();
  auto* to = counter != nullptr && counter->childCount() > 0
                 ? counter->GetChild(0)->gameObject().GetComponent<engine::ui::RectTransform>()
                 : nullptr;
  if (from == nullptr || to == nullptr) {
    menu->UpdateCoinsAndDiamonds();
    return;
  }
  // The new group's Awake sets Instance, which the call below relies on.
  if (CoinsMovimentGroup::Instance == nullptr) MakeRewardFlight(10, true);
  const int32_t total = gm->totalDiamonds();
  CoinsMovimentGroup::Instance->ShowCoins(
      CoinGroupType::Diamond, *from, *to, 2,
      [label, total, amount](int32_t, float percentage) {
        label->SetText(std::to_string(CountUpValue(total, amount, percentage)));
      },
      [] {
        if (InitialSceneManager::Instance != nullptr)
          InitialSceneManager::Instance->UpdateCoinsAndDiamonds();
      });
}

// Call once per canvas: with both preferences on, a second call would add another ColorMarks and
// mirror the parts back.
void ApplyPlayPreferences(CanvasManager& canvas) {
  if (ColorMarksOn()) canvas.gameObject().AddComponent<ColorMarks>();
  if (!LeftHandedOn()) return;
  auto mirror = [](engine::GameObject* object) {
    if (object == nullptr) return;
    auto* rect = object->GetComponent<engine::ui::RectTransform>();
    if (rect == nullptr) return;
    // Copied first, because each new anchor needs the other's old value. Anchors 0.1 to 0.3 become
    // 0.7 to 0.9, a pivot of 0 becomes 1 and an x of 40 becomes -40, while y is untouched.
    const engine::Vector2 min = rect->anchorMin;
    const engine::Vector2 max = rect->anchorMax;
    rect->anchorMin.x = 1 - max.x;
    rect->anchorMax.x = 1 - min.x;
    rect->pivot.x = 1 - rect->pivot.x;
    const engine::Vector2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({-at.x, at.y});
  };
  // The par box trades places with the pause button.
  engine::GameObject* par = nullptr;
  if (canvas.parLabel != nullptr && canvas.parLabel->transform().parent() != nullptr)
    par = &canvas.parLabel->transform().parent()->gameObject();
  for (engine::GameObject* part :
       {canvas.pauseButton, canvas.powerupsGroup, canvas.characterAnchor, par})
    mirror(part);
  // The power-up buttons swap places inside their group, so the trajectory stays outermost.
  if (canvas.powerupsGroup != nullptr)
    for (int i = 0; i < canvas.powerupsGroup->transform().childCount(); ++i)
      mirror(&canvas.powerupsGroup->transform().GetChild(i)->gameObject());
}

}  // namespace golf
