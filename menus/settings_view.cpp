// Layout of the settings window, and its installation in the main menu.
#include <string>

#include "engine/platform/prefs.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_seams.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/settings_group.hpp"
#include "menus/settings_rules.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"

namespace golf {

namespace ui = engine::ui;
using ui::Anchor;
using ui::Place;

namespace {

// Rows are 920 wide: the 330 label and a 580-wide input field leave 10 between them.
constexpr float kRowWidth = 920;
constexpr float kLabelWidth = 330;

ui::Text& RowLabel(ui::Parent row, const char* term) {
  ui::TextStyle style = ui::TextStyle::Body();
  style.size = 42;
  style.align = ui::TextAlign::MiddleLeft;
  return ui::MakeText(row, "Label", Place::At(Anchor::TopLeft, {0, 0}, {kLabelWidth, 110}),
                      ui::Term(term), style);
}

ui::Text& Caption(ui::Parent row, const char* term, ui::Place place) {
  ui::TextStyle style = ui::TextStyle::Body();
  style.size = 32;
  style.color = ui::Theme::kTextSoft;
  style.align = ui::TextAlign::MiddleLeft;
  return ui::MakeText(row, "Caption", place, ui::Term(term), style);
}

// `top` counts downward from the panel's top edge, so callers pass positive numbers and the sign
// is turned here.
engine::GameObject& Row(ui::Parent panel, const char* name, float top, float height) {
  return ui::MakeObject(panel, name, Place::At(Anchor::Top, {0, -top}, {kRowWidth, height}));
}

// The listeners hold `settings` by reference, here and in the other rows, so the component has to
// live as long as the buttons can be pressed. The offset of 300 against a width of 280 leaves 20
// between the two buttons.
void BuildLanguageRow(ui::Parent panel, SettingsGroup& settings, float top) {
  engine::GameObject& row = Row(panel, "LanguageRow", top, 110);
  RowLabel(row, "settings_language");
  ui::Button& en =
      ui::MakeButton(row, "EnglishButton", Place::At(Anchor::TopRight, {-300, 0}, {280, 110}),
                     ui::Term("settings_english"), ui::ButtonStyle::Grey);
  ui::Button& pt =
      ui::MakeButton(row, "PortugueseButton", Place::At(Anchor::TopRight, {0, 0}, {280, 110}),
                     ui::Term("settings_portuguese"), ui::ButtonStyle::Grey);
  en.onClick.AddListener([&settings] {
    PlayMenuSound("switchInteraction");
    settings.SetLanguageEnglish();
  });
  pt.onClick.AddListener([&settings] {
    PlayMenuSound("switchInteraction");
    settings.SetLanguagePortuguese();
  });
  // Only the graphics are handed over, since the component's `active` and `inactive` colours apply
  // to images and not to the buttons themselves.
  settings.buttonEn = en.targetGraphic.get();
  settings.buttonPt = pt.targetGraphic.get();
}

// Two buttons share one place and stand for the two states. Each icon shows the present state
// while the field name tells what a press does: `soundOFF` carries the sound_on icon and mutes.
void BuildSoundRow(ui::Parent panel, SettingsGroup& settings, float top) {
  engine::GameObject& row = Row(panel, "SoundRow", top, 110);
  RowLabel(row, "settings_sound");
  const Place place = Place::At(Anchor::TopRight, {0, 0}, {130, 110});
  ui::Button& off = ui::MakeIconButton(row, "SoundOffButton", place, "art/ui/icons/sound_on.png",
                                       ui::ButtonStyle::Green);
  ui::Button& on = ui::MakeIconButton(row, "SoundOnButton", place, "art/ui/icons/sound_off.png",
                                      ui::ButtonStyle::Grey);
  off.onClick.AddListener([&settings] { settings.MuteAudio(true); });
  on.onClick.AddListener([&settings] {
    // Sound comes back before the confirmation is played; in the other order the sound would be
    // requested while still muted.
    settings.MuteAudio(false);
    PlayMenuSound("confirmInteraction");
  });
  settings.soundOFF = &off.gameObject();
  settings.soundOn = &on.gameObject();
  // The window starts with the muting button showing. Without this line both buttons would be
  // drawn on top of each other.
  on.gameObject().SetActive(false);
}

// Edit and Confirm are built in the same place and Cancel beside them. All three objects are
// stored in `settings`, which needs them to show either Edit or the other pair.
void BuildNameRow(ui::Parent panel, SettingsGroup& settings, float top) {
  engine::GameObject& row = Row(panel, "NameRow", top, 240);
  RowLabel(row, "settings_name");
  // The field gets the same limit as CleanPlayerName, so typing stops at the length the cleaned
  // name may have. Its label is empty because the placeholder text is handed to `settings` below.
  ui::InputField& field =
      ui::MakeInputField(row, "NameField", Place::At(Anchor::TopRight, {0, 0}, {580, 110}),
                         ui::Label{}, static_cast<int>(kPlayerNameLimit));
  field.onValueChanged.AddListener([&settings](const std::string&) { settings.ChangedText(); });
  settings.nameField = &field;
  settings.placeholderField = field.placeholder.get();
  Caption(row, "settings_name_rule", Place::At(Anchor::TopLeft, {0, -120}, {420, 110}));
  const Place buttons = Place::At(Anchor::TopRight, {0, -125}, {270, 105});
  ui::Button& edit = ui::MakeButton(row, "EditNameButton", buttons, ui::Term("settings_edit"),
                                    ui::ButtonStyle::Blue);
  // Edit only puts the focus in the field; it changes no setting, so it captures the field alone.
  edit.onClick.AddListener([&field] { field.ActivateInputField(); });
  ui::Button& confirm = ui::MakeButton(row, "ConfirmNameButton", buttons,
                                       ui::Term("settings_confirm"), ui::ButtonStyle::Green);
  confirm.onClick.AddListener([&settings] { settings.Confirm(); });
  // An offset of 285 against Confirm's width of 270 leaves 15 between the buttons.
  ui::Button& cancel =
      ui::MakeButton(row, "CancelNameButton", Place::At(Anchor::TopRight, {-285, -125}, {230, 105}),
                     ui::Term("settings_cancel"), ui::ButtonStyle::Grey);
  cancel.onClick.AddListener([&settings] {
    PlayMenuSound("backInteraction");
    settings.Cancel();
  });
  settings.edit = &edit.gameObject();
  settings.confirmNewName = &confirm.gameObject();
  settings.cancel = &cancel.gameObject();
}

void BuildGiftRow(ui::Parent panel, SettingsGroup& settings, float top) {
  engine::GameObject& row = Row(panel, "GiftRow", top, 240);
  RowLabel(row, "settings_gift");
  // The last argument is the field's length limit, as in the name row: a code may have up to 64
  // characters.
  settings.redeemField =
      &ui::MakeInputField(row, "RedeemField", Place::At(Anchor::TopRight, {0, 0}, {580, 110}),
                          ui::Term("settings_gift_hint"), 64);
  ui::Button& redeem =
      ui::MakeButton(row, "RedeemButton", Place::At(Anchor::TopRight, {0, -125}, {270, 105}),
                     ui::Term("settings_redeem"), ui::ButtonStyle::Orange);
  redeem.onClick.AddListener([&settings] {
    PlayMenuSound("confirmInteraction");
    settings.RequestRedeemCode();
  });
  ui::TextStyle feedback = ui::TextStyle::Body();
  feedback.size = 32;
  feedback.minSize = 22;
  feedback.align = ui::TextAlign::MiddleLeft;
  // The feedback's 620 and the button's 270 take 890 of the row's 920, so a long message does not
  // run under the button.
  settings.redeemFeedback =
      &ui::MakeText(row, "RedeemFeedback", Place::At(Anchor::TopLeft, {0, -120}, {620, 110}),
                    ui::Label{}, feedback);
  // Hidden until there is a result to tell, as its text is still empty.
  settings.redeemFeedback->gameObject().SetActive(false);
}

// Builds one toggle with its caption and returns the toggle, so that the caller can store it and
// attach its own listener. The toggle's object is named after the row: "ColorMarks" gives
// "ColorMarksToggle".
ui::Toggle& PreferenceRow(ui::Parent panel, const char* name, const char* term, const char* caption,
                          float top) {
  engine::GameObject& row = Row(panel, name, top, 150);
  ui::Toggle& toggle =
      ui::MakeToggle(row, std::string(name) + "Toggle",
                     Place::At(Anchor::TopLeft, {0, 0}, {kRowWidth, 80}), ui::Term(term));
  // The caption is indented by 102 and narrowed by the same amount, so it still ends at the row's
  // right edge. It ends 78 + 70 = 148 down, inside the row's 150.
  Caption(row, caption, Place::At(Anchor::TopLeft, {102, -78}, {kRowWidth - 102, 70}));
  return toggle;
}

}  // namespace

// The `top` values follow from the row heights: the language row ends at 120 + 110 = 230 and the
// sound row starts at 250. A row that grows must push down the tops of those after it.
void BuildSettingsWindow(engine::GameObject& window) {
  ui::Image& panel = ui::MakePanel(window, "Panel", Place::Fill(40, 110, 40, 30));
  MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 66}, {640, 132}),
                  ui::Term("menu_settings"));
  BuildAsOne([&] {
    // The component is added before the rows because each builder writes its parts into it and
    // binds its listeners to it.
    auto& settings = panel.gameObject().AddComponent<SettingsGroup>();
    BuildLanguageRow(panel, settings, 120);
    BuildSoundRow(panel, settings, 250);
    BuildNameRow(panel, settings, 380);
    BuildGiftRow(panel, settings, 640);
    settings.colorMarks =
        &PreferenceRow(panel, "ColorMarks", "settings_marks", "settings_marks_caption", 900);
    settings.colorMarks->onValueChanged.AddListener(
        [&settings](bool on) { settings.SetColorMarks(on); });
    settings.leftHanded = &PreferenceRow(panel, "LeftHanded", "settings_lefthanded",
                                         "settings_lefthanded_caption", 1085);
    settings.leftHanded->onValueChanged.AddListener(
        [&settings](bool on) { settings.SetLeftHanded(on); });
  });
  // A gift code granted on the server just before the game closed is credited now.
  if (FirestoreManager::Instance != nullptr && engine::PlayerPrefs::HasKey(kPendingRedeemKey)) {
    // The task is started and not waited for, so the window appears without waiting for the
    // server. With no FirestoreManager the key is left alone, and a later build of the window can
    // try again.
    auto reconcile = FirestoreManager::Instance->ReconcilePendingRedeem();
    TaskExtensions::Forget(std::move(reconcile));
  }
}

void InstallSettingsWindow() {
  auto& builder = MenuHooks().windowBuilders[static_cast<size_t>(WindowType::Settings)];
  // A builder registered earlier is kept, so a second call changes nothing. This has to run before
  // the menu builds its windows.
  if (!builder) builder = BuildSettingsWindow;
}

}  // namespace golf
