// The in-game canvas's layout: every group, label and button of the heads-up display.
#include "engine/anim/animator.hpp"
#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/theme.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/in_game_canvas_parts.hpp"
#include "menus/menu_clips.hpp"
#include "menus/settings_group.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::Anchor;
using ui::Place;

namespace canvas_parts {

// Makes a child with a RectTransform already placed; the other helpers and the default golfer
// figure build on it. The parent's transform holds the new object, so the returned reference lasts
// only as long as that object.
GameObject& Element(GameObject& parent, const char* name, const Place& place) {
  auto& object = engine::CreateObject(name, &parent.transform());
  object.AddComponent<ui::RectTransform>().SetPlace(place);
  return object;
}

// Adds the image to the object passed in rather than to a new child, so the panel is the
// background of whatever is placed inside it.
ui::Image& Panel(GameObject& object, const char* sprite, Color color) {
  auto& image = object.AddComponent<ui::Image>();
  image.SetSliced(sprite, {32, 32, 32, 32}, 0.75f);
  image.color = color;
  return image;
}

ui::Text& Label(GameObject& parent, const char* name, const Place& place, float size,
                const char* font, ui::TextAlign align, Color color) {
  auto& object = Element(parent, name, place);
  auto& text = object.AddComponent<ui::Text>();
  text.font = font;
  text.fontSize = size;
  text.alignment = align;
  text.color = color;
  // One line that shrinks to fit, so the size passed in is an upper limit and long translations
  // stay inside their box.
  text.wrap = false;
  text.bestFit = true;
  text.outlineWidth = 3;
  return text;
}

// The three button pictures are found by colour name: "blue" gives button_blue_normal.png,
// button_blue_pressed.png and button_blue_disabled.png, so a new colour needs all three files.
ui::Button& RoundButton(GameObject& parent, const char* name, const Place& place,
                        const char* colour, const char* icon, float iconSize) {
  auto& object = Element(parent, name, place);
  auto& image = object.AddComponent<ui::Image>();
  const std::string base = std::string("art/ui/buttons/button_") + colour;
  image.SetSliced(base + "_normal.png", {32, 32, 32, 32}, 0.8f);
  auto& button = object.AddComponent<ui::Button>();
  button.targetGraphic = &image;
  button.sprites = {base + "_normal.png", base + "_pressed.png", base + "_disabled.png"};
  // The icon sits in its own content object, which the button knows, so it can be moved apart from
  // the background. The inset of 8 at the bottom lifts the icon's centre by 4.
  auto& content = Element(object, "Content", Place::Fill(0, 0, 0, 8));
  button.content = content.GetComponent<ui::RectTransform>();
  auto& glyph = Element(content, "Icon", Place::Center({iconSize, iconSize}));
  auto& iconImage = glyph.AddComponent<ui::Image>();
  iconImage.sprite = icon;
  iconImage.preserveAspect = true;
  // Leaves presses to the button's background image, its target graphic.
  iconImage.raycastTarget = false;
  return button;
}

}  // namespace canvas_parts

namespace {

using namespace canvas_parts;

const Color kGold = Color::FromBytes(255, 228, 92);
const Color kCyan = Color::FromBytes(56, 232, 255);
const Color kWhite = Color::White();

// Controller for the stroke counter, with a resting state and a pulse. The state name
// "LooseStroke" has to match what CanvasManager::LooseStroke plays.
std::shared_ptr<const engine::AnimatorController> StrokeLossController() {
  return engine::SharedController([] {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "LooseStroke";
    clip->length = 0.45f;
    // The empty path means the animated object itself, here the stroke number. It grows quickly to
    // 1.45 at 0.12 seconds and settles back to 1 at 0.45; the flat tangents ease it in and out of
    // each key.
    clip->tracks.push_back(
        {"",
         engine::AnimatedProperty::Scale,
         engine::AnimationCurve({{0, 1, 0, 0}, {0.12f, 1.45f, 0, 0}, {0.45f, 1, 0, 0}}),
         {}});
    clip->onlyShows = true;  // the counter's pulse
    // An empty looping clip, so the animator has somewhere to rest without changing anything.
    auto rest = std::make_shared<engine::AnimationClip>();
    rest->name = "Idle";
    rest->length = 0.1f;
    rest->loop = true;
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", rest);
    // The third argument sends the state back to "Idle" after the pulse, ready for the next
    // stroke.
    c->AddState("LooseStroke", clip, "Idle");
    c->defaultState = "Idle";
    return c;
  });
}

// Builds the solo display: the bar with par, strokes and pause, the two power-up buttons and the
// golfer's anchor. All of it hangs under one group, so switching that group hides everything at
// once.
void BuildTopBar(GameObject& root, CanvasManager& canvas) {
  auto& group = Element(root, "InGameGroup", Place::Fill());
  canvas.inGameGroup = &group;

  auto& bar = Element(group, "TopBar", Place::Top(170, 40, 40));
  // The bar is only a backdrop, so it lets presses through to what lies behind.
  Panel(bar, "art/ui/panel_inner.png", {1, 1, 1, 0.92f}).raycastTarget = false;
  canvas.topBar = &bar;

  auto& parBox = Element(bar, "Par", Place::At(Anchor::Left, {40, 0}, {260, 150}));
  auto& parCaption = Label(parBox, "Caption", Place::Top(50, 8), 36, "bodySemibold",
                           ui::TextAlign::MiddleLeft, kCyan);
  parCaption.SetTerm("par");
  canvas.parLabel = &Label(parBox, "Value", Place::Bottom(90, 6), 76, "display",
                           ui::TextAlign::MiddleLeft, kWhite);

  auto& strokeBox = Element(bar, "Strokes", Place::At(Anchor::Center, {0, 0}, {360, 150}));
  auto& strokeCaption = Label(strokeBox, "Caption", Place::Top(50, 8), 36, "bodySemibold",
                              ui::TextAlign::MiddleCenter, kCyan);
  strokeCaption.SetTerm("strokes");
  canvas.strokesLabel = &Label(strokeBox, "Value", Place::Bottom(90, 6), 76, "display",
                               ui::TextAlign::MiddleCenter, kWhite);
  // The animator sits on the number itself, so the pulse scales the number and not its caption.
  auto& pulse = canvas.strokesLabel->gameObject().AddComponent<engine::Animator>();
  pulse.controller = StrokeLossController();
  canvas.strokeLossAnimator = &pulse;

  auto& pause = RoundButton(bar, "PauseButton", Place::At(Anchor::Right, {-30, 4}, {130, 130}),
                            "blue", "art/ui/icons/pause.png", 64);
  // The canvas is looked up at the moment of the click, so the listener holds no pointer that
  // could go stale.
  pause.onClick.AddListener([] {
    if (CanvasManager::Instance) CanvasManager::Instance->PauseButton();
  });
  canvas.pauseButton = &pause.gameObject();

  // A group of its own, since test play hides the power-ups while the rest of the solo display
  // stays, and TellCourseView measures it as one block.
  auto& powerups =
      Element(group, "PowerupsGroup", Place::At(Anchor::BottomRight, {-40, 50}, {380, 190}));
  canvas.powerupsGroup = &powerups;
  struct Spec {
    const char* name;
    const char* icon;
    float x;
    bool rewinder;
  };
  // The offsets are 200 apart and the buttons 175 wide, which leaves 25 between them; together
  // they take 375 of the group's 380.
  for (const Spec& spec : {Spec{"Rewinder", "art/ui/icons/powerup_rewinder.png", -200, true},
                           Spec{"Trajectory", "art/ui/icons/powerup_trajectory.png", 0, false}}) {
    auto& button =
        RoundButton(powerups, spec.name, Place::At(Anchor::Right, {spec.x, 0}, {175, 175}),
                    "orange", spec.icon, 104);
    // Copied out of the loop's list, which is gone by the time the button is pressed.
    const bool rewinder = spec.rewinder;
    button.onClick.AddListener([rewinder] {
      if (CanvasManager* c = CanvasManager::Instance)
        rewinder ? c->UseRewinderPowerup() : c->UseTrajectoryPowerup();
    });
    auto& badge =
        Element(button.gameObject(), "Badge", Place::At(Anchor::TopRight, {18, 18}, {72, 72}));
    auto& dot = badge.AddComponent<ui::Image>();
    dot.sprite = "art/ui/icons/star.png";
    dot.color = {0, 0, 0, 0};
    dot.raycastTarget = false;
    // The number and the plus sign fill the same badge and would overlap if both were shown;
    // SetPowerupAmount switches between them.
    auto& count =
        Label(badge, "Count", Place::Fill(), 48, "display", ui::TextAlign::MiddleCenter, kGold);
    auto& plus =
        Label(badge, "Plus", Place::Fill(), 64, "display", ui::TextAlign::MiddleCenter, kCyan);
    plus.SetText("+");
    if (rewinder) {
      canvas.rewinderCount = &count;
      canvas.rewinderPlus = &plus.gameObject();
    } else {
      canvas.trajectoryCount = &count;
      canvas.trajectoryPlus = &plus.gameObject();
    }
  }

  // Left empty here. InstatiateChar fills it later, and the golfer's size follows this square of
  // 190.
  canvas.characterAnchor =
      &Element(group, "CharacterAnchor", Place::At(Anchor::BottomLeft, {50, 60}, {190, 190}));
  // The groups start hidden, and ShowMode turns on those that the mode needs.
  group.SetActive(false);
}

void BuildTestGroup(GameObject& root, CanvasManager& canvas) {
  // Starts at 225, just under the solo bar, which ends at 40 + 170 = 210. In test play both can be
  // visible, so moving one means checking the other.
  auto& group = Element(root, "TestLevelGroup", Place::Top(80, 225, 300));
  Panel(group, "art/ui/panel_inner.png", {1, 1, 1, 0.85f}).raycastTarget = false;
  auto& label = Label(group, "Label", Place::Fill(20, 6, 20, 6), 44, "bodyBold",
                      ui::TextAlign::MiddleCenter, kGold);
  label.SetTerm("testplay");
  canvas.testLevelGroup = &group;
  group.SetActive(false);
}

// Builds the battle display, which has its own bar in place of the solo one. Both golfer anchors
// lie inside that bar, so a battle takes no room from the bottom of the course.
void BuildBattleGroup(GameObject& root, CanvasManager& canvas) {
  auto& group = Element(root, "BattleGroup", Place::Fill());
  auto& bar = Element(group, "TopBar", Place::Top(200, 40, 30));
  Panel(bar, "art/ui/panel_inner.png", {1, 1, 1, 0.92f}).raycastTarget = false;
  canvas.battleTopBar = &bar;
  canvas.player1Anchor =
      &Element(bar, "Player1Anchor", Place::At(Anchor::Left, {25, 0}, {150, 150}));
  canvas.player2Anchor =
      &Element(bar, "Player2Anchor", Place::At(Anchor::Right, {-25, 0}, {150, 150}));
  canvas.player1Name = &Label(bar, "Player1Name", Place::At(Anchor::Left, {190, 30}, {280, 70}), 44,
                              "bodyBold", ui::TextAlign::MiddleLeft, kWhite);
  canvas.player2Name = &Label(bar, "Player2Name", Place::At(Anchor::Right, {-190, 30}, {280, 70}),
                              44, "bodyBold", ui::TextAlign::MiddleRight, kWhite);
  auto& vs = Label(bar, "Versus", Place::At(Anchor::Center, {0, 30}, {120, 70}), 52, "display",
                   ui::TextAlign::MiddleCenter, kGold);
  vs.SetTerm("vs");
  // The caption is right-aligned and the count left-aligned, so they read as one line. The caption
  // ends at -104 + 100 = -4 and the count begins at 76 - 60 = 16, a gap of 20 whatever their
  // lengths.
  auto& caption = Label(bar, "StrokesCaption", Place::At(Anchor::Center, {-104, -45}, {200, 50}),
                        34, "bodySemibold", ui::TextAlign::MiddleRight, kCyan);
  caption.SetTerm("strokes");
  canvas.battleStrokesLabel =
      &Label(bar, "Strokes", Place::At(Anchor::Center, {76, -45}, {120, 60}), 50, "display",
             ui::TextAlign::MiddleLeft, kWhite);
  canvas.battleGroup = &group;
  group.SetActive(false);
}

void BuildBanner(GameObject& root, CanvasManager& canvas) {
  auto& banner = Element(root, "OpeningBanner", Place::Center({820, 430}, {0, 120}));
  Panel(banner, "art/ui/panel.png", kWhite).raycastTarget = false;
  // The title fills 50 to 180 from the top and the level name starts right at 180. The texts stay
  // empty until SetInitialLevelStatsAnimation sets them.
  canvas.bannerName = &Label(banner, "Title", Place::Top(130, 50, 40), 96, "display",
                             ui::TextAlign::MiddleCenter, kGold);
  auto& subtitle = Label(banner, "LevelName", Place::Top(70, 180, 50), 48, "bodySemibold",
                         ui::TextAlign::MiddleCenter, kWhite);
  canvas.bannerLevelName = &subtitle;
  canvas.bannerStrokes = &Label(banner, "Strokes", Place::At(Anchor::Bottom, {-180, 55}, {340, 90}),
                                52, "bodyBold", ui::TextAlign::MiddleCenter, kCyan);
  canvas.bannerPar = &Label(banner, "Par", Place::At(Anchor::Bottom, {180, 55}, {340, 90}), 52,
                            "bodyBold", ui::TextAlign::MiddleCenter, kCyan);
  canvas.openingBanner = &banner;
  banner.SetActive(false);
}

// Builds three notices with different lives: the last-stroke text and the power-up feedback are
// hidden by a timer, while the end-of-strokes panel stays up.
void BuildNotices(GameObject& root, CanvasManager& canvas) {
  auto& last = Element(root, "LastStroke", Place::Center({900, 160}, {0, 420}));
  auto& lastText = Label(last, "Text", Place::Fill(), 96, "display", ui::TextAlign::MiddleCenter,
                         Color::FromBytes(255, 154, 60));
  // Thicker than the 3 that Label gives, because this text has no panel behind it and must be
  // readable over the course.
  lastText.outlineWidth = 6;
  lastText.SetTerm("laststroke");
  canvas.lastStroke = &last;
  last.SetActive(false);

  auto& end = Element(root, "EndStroke", Place::Center({860, 380}, {0, 120}));
  Panel(end, "art/ui/panel.png", kWhite);
  auto& endTitle = Label(end, "Title", Place::Top(140, 60, 40), 88, "display",
                         ui::TextAlign::MiddleCenter, Color::FromBytes(255, 120, 190));
  endTitle.SetTerm("endstrokes");
  auto& endText = Label(end, "Text", Place::Bottom(90, 70, 40), 52, "bodySemibold",
                        ui::TextAlign::MiddleCenter, kWhite);
  endText.SetTerm("tryagain");
  canvas.endStroke = &end;
  end.SetActive(false);

  auto& feedback = Element(root, "PowerupFeedback", Place::Center({760, 180}, {0, -420}));
  // Set on the group, so the icon and the text both let presses through to the course.
  feedback.AddComponent<ui::CanvasGroup>().blocksRaycasts = false;
  auto& icon = Element(feedback, "Icon", Place::At(Anchor::Left, {0, 0}, {170, 170}));
  canvas.feedbackIcon = &icon.AddComponent<ui::Image>();
  canvas.feedbackIcon->preserveAspect = true;
  canvas.feedbackIcon->raycastTarget = false;
  canvas.feedbackLabel = &Label(feedback, "Text", Place::Fill(190, 0, 0, 0), 80, "display",
                                ui::TextAlign::MiddleLeft, kCyan);
  // The controller needs the states "UseRewinder" and "UseTrajectory", which ShowPowerupFeedback
  // plays by name.
  auto& clips = feedback.AddComponent<engine::Animator>();
  clips.controller = PowerupFeedbackClips();
  canvas.feedbackAnimator = &clips;
  canvas.powerupFeedback = &feedback;
  feedback.SetActive(false);
}

void BuildPauseScreen(GameObject& root, CanvasManager& canvas) {
  auto& screen = Element(root, "PauseScreen", Place::Fill());
  auto& dim = screen.AddComponent<ui::Image>();
  dim.color = {0.02f, 0.01f, 0.08f, 0.72f};  // takes the pointer: the course is frozen
  // CanvasManager::Pause looks for a child with exactly this name to pop it in.
  auto& panel = Element(screen, "Panel", Place::Center({760, 620}, {0, 80}));
  Panel(panel, "art/ui/panel.png", kWhite);
  auto& title = Label(panel, "Title", Place::Top(140, 60, 40), 100, "display",
                      ui::TextAlign::MiddleCenter, kGold);
  title.SetTerm("paused");
  struct Spec {
    const char* name;
    const char* colour;
    const char* icon;
    float x;
    // Selects what the shared listener does: 0 goes home, 1 retries and 2 resumes.
    int action;
  };
  for (const Spec& spec : {Spec{"HomeButton", "grey", "art/ui/icons/home.png", -220, 0},
                           Spec{"RetryButton", "blue", "art/ui/icons/restart.png", 0, 1},
                           Spec{"ResumeButton", "green", "art/ui/icons/play.png", 220, 2}}) {
    auto& button =
        RoundButton(panel, spec.name, Place::At(Anchor::Bottom, {spec.x, 90}, {180, 180}),
                    spec.colour, spec.icon, 96);
    // A copy, because the list entry does not live until the click.
    const int action = spec.action;
    button.onClick.AddListener([action] {
      auto* manager = InGameSceneManager::Instance;
      CanvasManager* c = CanvasManager::Instance;
      // Home and retry pass through the canvas, while resume goes straight to the scene manager.
      // The listener does not hide the screen itself; the canvas does that when the Resumed event
      // reaches Unpause.
      if (action == 0 && c) c->Home();
      if (action == 1 && c) c->Retry();
      if (action == 2 && manager) manager->ResumeGame();
    });
  }
  canvas.pauseScreen = &screen;
  screen.SetActive(false);
}

}  // namespace

// Creates the root with its manager and then fills in the manager's pointers group by group. The
// root stays active while its groups start hidden, so the manager can receive events from the
// start.
void BuildInGameCanvas(engine::Scene& scene) {
  auto& root = scene.CreateObject("InGameCanvas");
  auto& canvasComponent = root.AddComponent<ui::Canvas>();
  canvasComponent.sortingOrder = ui::Layer::kScreen;
  // Added before any widget exists; its Awake uses none of the pointers that the builders below
  // fill in.
  auto& canvas = root.AddComponent<CanvasManager>();
  BuildTopBar(root, canvas);
  BuildTestGroup(root, canvas);
  BuildBattleGroup(root, canvas);
  BuildBanner(root, canvas);
  BuildNotices(root, canvas);
  // Built last of the groups, so its dimming lies over all the others.
  BuildPauseScreen(root, canvas);
  // Comes after all the builders, so the canvas it is given has its groups and buttons in place.
  ApplyPlayPreferences(canvas);
}

}  // namespace golf
