// Layout of the tutorial's overlay: every lesson's parts, hidden until its lesson shows them.
#include <string>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_clips.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/settings_rules.hpp"
#include "menus/tutorial_canvas.hpp"

namespace golf {

namespace ui = engine::ui;
using ui::Anchor;
using ui::Place;

namespace {

// The first characters a new player may pick from: the common ones.
constexpr int32_t kChoiceRarity = 0;
// Shared by the ring around the stroke counter and the ring around the power-up button, so both
// hints glow in the same yellow.
constexpr engine::Color kHighlight{1.0f, 0.9f, 0.3f, 0.9f};

// The dim starts hidden and lets presses through. A caller that wants it to stop them must turn
// raycastTarget back on after the call, as BuildTrajectoryLesson does for its own backdrop.
ui::Image& Dim(ui::Parent parent, std::string name) {
  ui::Image& dim = ui::MakeImage(parent, std::move(name), Place::Fill(), {}, ui::Theme::kDim);
  dim.raycastTarget = false;  // the aiming lesson is played through it
  dim.gameObject().SetActive(false);
  return dim;
}

// The popup is one shared speech panel rather than part of a single lesson. It is built with an
// empty label, and the tutorial keeps pointers to both the text and the panel so that the line can
// be changed and the panel shown separately.
void BuildPopup(engine::GameObject& root, CanvasTutorial& tutorial) {
  ui::Image& popup =
      ui::MakePanel(root, "BrainBotPopup", Place::At(Anchor::Bottom, {0, 330}, {980, 330}));
  // The panel and the assistant's picture both ignore presses, so the popup can stay up while the
  // player uses what lies under it.
  popup.raycastTarget = false;
  ui::Image& bot = ui::MakeImage(popup, "Assistant", Place::At(Anchor::Left, {30, 10}, {220, 220}),
                                 "art/ui/tutorial/assistant.png");
  bot.preserveAspect = true;
  bot.raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::Body();
  style.size = 44;
  style.minSize = 28;
  tutorial.brainBotText = &ui::MakeText(
      popup, "Text", Place::At(Anchor::Right, {-40, 0}, {680, 280}), ui::Label{}, style);
  tutorial.brainBotPopup = &popup.gameObject();
  popup.gameObject().SetActive(false);
}

// Reads the character list once, while the overlay is built, so later changes to charactersData do
// not reach these buttons. With no GameManagerGod at that moment the list stays empty and the
// panel is built without buttons.
void BuildCharacterChoice(engine::GameObject& root, CanvasTutorial& tutorial) {
  engine::GameObject& group = ui::MakeObject(root, "CharacterGroup", Place::Fill());
  // Made directly rather than through Dim(), so it is active from the start and appears together
  // with its group. Its raycastTarget also stays as the factory set it.
  ui::MakeImage(group, "Dim", Place::Fill(), {}, ui::Theme::kDim);
  ui::Image& panel = ui::MakePanel(group, "Panel", Place::Center({940, 760}, {0, 260}));
  MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 60}, {640, 130}),
                  ui::Term("tuto_choose_title"));
  // These pointers reach into the game manager's own list and are used only until this function
  // returns. The button callbacks must not keep them.
  std::vector<const CharacterData*> choices;
  if (GameManagerGod* gm = GameManagerGod::Instance)
    for (const CharacterData& c : gm->charactersData)
      if (c.rarity == kChoiceRarity) choices.push_back(&c);
  const float spacing = 400;
  for (size_t i = 0; i < choices.size(); ++i) {
    const CharacterData& character = *choices[i];
    // Centres the row on the panel: the middle index is (count - 1) / 2, and a button's distance
    // from it is multiplied by the spacing. Two choices land at -200 and 200, three at -400, 0 and
    // 400, and a single one at 0. The casts come first so that the halving keeps its fraction and
    // the subtraction cannot wrap below zero as unsigned numbers would.
    const float x =
        (static_cast<float>(i) - (static_cast<float>(choices.size()) - 1) / 2) * spacing;
    ui::Button& button =
        ui::MakeButton(panel, fmt::format("CharacterButton{}", character.id),
                       Place::Center({360, 480}, {x, -60}), ui::Label{}, ui::ButtonStyle::Blue);
    ui::Image& portrait =
        ui::MakeImage(button, "Portrait", Place::At(Anchor::Top, {0, -30}, {300, 300}),
                      character.characterThumbnail);
    portrait.preserveAspect = true;
    portrait.raycastTarget = false;
    ui::TextStyle name = ui::TextStyle::ButtonLabel();
    name.size = 42;
    ui::MakeText(button, "Name", Place::Bottom(90, 30), ui::Term(character.name), name);
    // Copied out so that the callback owns a plain number and does not depend on the character
    // record still being in place when the button is pressed.
    const int32_t id = character.id;
    button.onClick.AddListener([id] {
      if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->SelectFirstChar(id);
    });
  }
  tutorial.characterGroup = &group;
  group.SetActive(false);
}

// The hand has its own active flag inside the group. Showing the group alone leaves the hand
// hidden, so both must be switched on before it can be seen.
void BuildAimingLesson(engine::GameObject& root, CanvasTutorial& tutorial) {
  engine::GameObject& group = ui::MakeObject(root, "TouchAndDragGroup", Place::Fill());
  ui::Image& hand =
      ui::MakeImage(group, "Hand", Place::Center({150, 190}, {0, -40}), "art/ui/tutorial/hand.png");
  hand.raycastTarget = false;
  hand.preserveAspect = true;
  tutorial.hand = &hand.gameObject();
  hand.gameObject().SetActive(false);
  tutorial.touchAndDragGroup = &group;
  group.SetActive(false);
}

// The ring and the pointing hand hang directly on the root with no group around them. The tutorial
// has to show and hide them one by one through its two pointers.
void BuildStrokesLesson(engine::GameObject& root, CanvasTutorial& tutorial) {
  // The stroke counter sits in the middle of the in-game top bar.
  ui::Image& ring =
      ui::MakeImage(root, "StrokesHighlight", Place::At(Anchor::Top, {0, -20}, {420, 210}),
                    ui::Theme::kGlow, kHighlight);
  ring.raycastTarget = false;
  tutorial.strokesHighlight = &ring.gameObject();
  ring.gameObject().SetActive(false);
  ui::Image& pointer =
      ui::MakeImage(root, "StrokesArrow", Place::At(Anchor::Top, {40, -250}, {150, 190}),
                    "art/ui/tutorial/hand.png");
  pointer.raycastTarget = false;
  pointer.preserveAspect = true;
  tutorial.strokesArrow = &pointer.gameObject();
  pointer.gameObject().SetActive(false);
}

// The stored pointer is the whole group, dim included, and the parts inside are left active. One
// SetActive on clubBoxPanel therefore shows or hides the complete screen.
void BuildClubBoxPanel(engine::GameObject& root, CanvasTutorial& tutorial) {
  engine::GameObject& group = ui::MakeObject(root, "ClubBoxPanel", Place::Fill());
  ui::MakeImage(group, "Dim", Place::Fill(), {}, ui::Theme::kDim);
  ui::Image& panel = ui::MakePanel(group, "Panel", Place::Center({900, 900}, {0, 80}));
  MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 60}, {640, 130}),
                  ui::Term("tuto_clubbox_title"));
  // Glow and box share the centre {0, 90}. At 460 against 320 units the glow stands out 70 units
  // on each side, so a change to one position or size needs the other adjusted too.
  ui::MakeImage(panel, "Glow", Place::Center({460, 460}, {0, 90}), ui::Theme::kGlow,
                {0.7f, 0.75f, 1, 0.6f})
      .raycastTarget = false;
  std::string sprite = "art/economy/club_box_closed.png";
  ui::Image& box = ui::MakeImage(panel, "Box", Place::Center({320, 320}, {0, 90}), sprite);
  box.preserveAspect = true;
  box.raycastTarget = false;
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 40;
  ui::MakeText(panel, "Text", Place::At(Anchor::Bottom, {0, 210}, {780, 140}),
               ui::Term("tuto_clubbox_text"), body);
  ui::Button& open =
      ui::MakeButton(panel, "GotClubBoxButton", Place::At(Anchor::Bottom, {0, 60}, {460, 150}),
                     ui::Term("tuto_clubbox_open"), ui::ButtonStyle::Green);
  open.onClick.AddListener([] {
    if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->GotClubBox();
  });
  tutorial.clubBoxPanel = &group;
  group.SetActive(false);
}

// The confirm button passes no text along. SelectNameScreen is called without arguments, and the
// field stays reachable through tutorial.nameInput. The field is given kPlayerNameLimit as its
// length limit, so a change to that constant reaches this screen as well.
void BuildNameScreen(engine::GameObject& root, CanvasTutorial& tutorial) {
  engine::GameObject& group = ui::MakeObject(root, "NameScreen", Place::Fill());
  ui::MakeImage(group, "Dim", Place::Fill(), {}, ui::Theme::kDim);
  ui::Image& panel = ui::MakePanel(group, "Panel", Place::Center({900, 700}, {0, 300}));
  MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 60}, {640, 130}),
                  ui::Term("tuto_name_title"));
  tutorial.nameInput =
      &ui::MakeInputField(panel, "NameInput", Place::Center({720, 140}, {0, 20}),
                          ui::Term("tuto_name_hint"), static_cast<int>(kPlayerNameLimit));
  ui::Button& confirm =
      ui::MakeButton(panel, "ConfirmNameButton", Place::At(Anchor::Bottom, {0, 60}, {460, 150}),
                     ui::Term("tuto_name_confirm"), ui::ButtonStyle::Green);
  confirm.onClick.AddListener([] {
    if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->SelectNameScreen();
  });
  tutorial.nameScreen = &group;
  group.SetActive(false);
}

// This lesson has two levels of visibility. The group, its backdrop and the panel with the gift
// all start hidden, and the last two have separate pointers, so either can be shown alone once the
// group is active. Activating the group by itself shows nothing.
void BuildTrajectoryLesson(engine::GameObject& root, CanvasTutorial& tutorial) {
  engine::GameObject& group = ui::MakeObject(root, "TrajectoryGroup", Place::Fill());
  tutorial.trajectoryBack = &Dim(group, "Back").gameObject();
  // Dim() turned this off for the aiming lesson. Here the backdrop has to catch presses, or they
  // would pass beside the panel to whatever is underneath.
  tutorial.trajectoryBack->GetComponent<ui::Image>()->raycastTarget = true;
  ui::Image& panel = ui::MakePanel(group, "FreeAnalysers", Place::Center({900, 860}, {0, 80}));
  MakeRibbonTitle(panel, "Ribbon", Place::At(Anchor::Top, {0, 60}, {640, 130}),
                  ui::Term("tuto_trajectory_title"));
  ui::Image& glow = ui::MakeImage(panel, "Glow", Place::Center({420, 420}, {0, 100}),
                                  ui::Theme::kGlow, {0.5f, 0.9f, 1, 0.6f});
  glow.raycastTarget = false;
  ui::Image& icon = ui::MakeImage(panel, "Icon", Place::Center({260, 260}, {0, 100}),
                                  "art/ui/icons/powerup_trajectory.png");
  icon.preserveAspect = true;
  icon.raycastTarget = false;
  // The glow is a sibling of the icon and not its child, so the component on the icon is handed
  // explicit pointers to both images. Both live under the same panel.
  auto& pulse = icon.gameObject().AddComponent<PulseTargets>();
  pulse.glow = &glow;
  pulse.face = &icon;
  auto& animator = icon.gameObject().AddComponent<engine::Animator>();
  animator.controller = LevelButtonClips();
  tutorial.analyserIcon = &animator;
  ui::TextStyle count = ui::TextStyle::ButtonLabel();
  count.size = 70;
  // The label is built from the constant, so the promised amount follows it: a value of 3 would
  // read "x3".
  ui::MakeText(panel, "Amount", Place::Center({200, 100}, {170, -10}),
               fmt::format("x{}", CanvasTutorial::kFreeTrajectories), count);
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 40;
  ui::MakeText(panel, "Text", Place::At(Anchor::Bottom, {0, 210}, {780, 140}),
               ui::Term("tuto_trajectory_text"), body);
  ui::Button& take =
      ui::MakeButton(panel, "GotTrajectoryButton", Place::At(Anchor::Bottom, {0, 60}, {460, 150}),
                     ui::Term("tuto_trajectory_take"), ui::ButtonStyle::Green);
  take.onClick.AddListener([] {
    if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->GotTrajectory();
  });
  // Only the panel is hidden here. Its contents stay active and come back with it.
  tutorial.freeAnalysers = &panel.gameObject();
  panel.gameObject().SetActive(false);
  tutorial.trajectoryGroup = &group;
  group.SetActive(false);
}

// The ring and the button are both measured from the bottom right corner. Their offsets differ by
// 20 and their sizes by 40, which leaves an even rim of 20 units around the button; moving one
// means moving the other.
void BuildPowerupPrompt(engine::GameObject& root, CanvasTutorial& tutorial) {
  // Over the in-game power-ups group's trajectory button (bottom right).
  engine::GameObject& prompt = ui::MakeObject(root, "PowerupPrompt", Place::Fill());
  ui::Image& ring =
      ui::MakeImage(prompt, "Ring", Place::At(Anchor::BottomRight, {-20, 30}, {230, 230}),
                    ui::Theme::kGlow, kHighlight);
  ring.raycastTarget = false;
  ui::Button& use = ui::MakeIconButton(
      prompt, "UsePowerupButton", Place::At(Anchor::BottomRight, {-40, 50}, {190, 190}),
      "art/ui/icons/powerup_trajectory.png", ui::ButtonStyle::Orange);
  use.onClick.AddListener([] {
    if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->UsePoerup();
  });
  // The icon pointer is the button itself and the prompt pointer is its parent. The button is left
  // active, so showing the prompt is enough to make it appear.
  tutorial.powerupIcon = &use.gameObject();
  tutorial.powerupPrompt = &prompt;
  prompt.SetActive(false);
}

}  // namespace

// Adds the transform, canvas and tutorial components itself, so the root should come without them.
// The root is not deactivated; the parts below it are what start hidden.
void BuildTutorialOverlay(engine::GameObject& root) {
  BuildAsOne([&] {
    root.AddComponent<ui::RectTransform>().SetPlace(Place::Fill());
    root.AddComponent<ui::Canvas>().sortingOrder = ui::Layer::kTutorial;
    // Must exist before the builders run, because they store the pointers to their parts in it.
    auto& tutorial = root.AddComponent<CanvasTutorial>();
    // The backdrop of the lessons; the stroke lesson takes a tap anywhere on it.
    ui::Image& back = Dim(root, "Back");
    // The image comes from Dim() with raycastTarget off, so making the backdrop visible is not
    // enough for taps: that flag has to be turned on for the lesson that waits for one.
    auto& tap = back.gameObject().AddComponent<ui::Button>();
    tap.targetGraphic = &back;
    // Like the other buttons' callbacks, this looks the tutorial up when pressed instead of
    // capturing the reference, so a press with no tutorial present does nothing.
    tap.onClick.AddListener([] {
      if (CanvasTutorial::Instance != nullptr) CanvasTutorial::Instance->Clicked();
    });
    tutorial.back = &back.gameObject();
    BuildAimingLesson(root, tutorial);
    BuildStrokesLesson(root, tutorial);
    BuildCharacterChoice(root, tutorial);
    BuildClubBoxPanel(root, tutorial);
    BuildNameScreen(root, tutorial);
    BuildTrajectoryLesson(root, tutorial);
    BuildPowerupPrompt(root, tutorial);
    BuildPopup(root, tutorial);
  });
}

}  // namespace golf
