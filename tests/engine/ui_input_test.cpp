// Hit tests and pointer routing: what a press reaches, and what the play area still sees.
#include <gtest/gtest.h>

#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/ui_factory.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using engine::Vector2;
using golf::testing::HeadlessGame;
using ui::Anchor;
using ui::Place;

/// The in-game touch surface: counts the presses no control took.
class PlayArea : public engine::Component {
 public:
  // A press counts once, in the frame it begins, while heldFrames grows in every frame the pointer
  // is down, that first one included. Both rely on the UI having marked the pointer as consumed by
  // the time this runs.
  void Update() override {
    auto& in = engine::App::Get().input();
    if (in.GetMouseButtonDown() && !in.pointerConsumed()) ++presses;
    if (in.GetMouseButton() && !in.pointerConsumed()) ++heldFrames;
  }
  int presses = 0;
  int heldFrames = 0;
};

/// A canvas with a button in the middle of the screen and a play area underneath.
struct Fixture {
  HeadlessGame game;
  PlayArea* play = nullptr;
  ui::Button* button = nullptr;
  engine::GameObject* canvas = nullptr;
  int clicks = 0;

  // The button's listener only counts, so clicks stays at 0 when some other control takes the
  // press.
  Fixture() {
    game.Load("Routing", [this](engine::Scene& scene) {
      play = &scene.CreateObject("Play").AddComponent<PlayArea>();
      canvas = &ui::MakeCanvas("Canvas");
      button = &ui::MakeButton(*canvas, "PlayButton", Place::Center({300, 150}), "Play");
      button->onClick.AddListener([this] { ++clicks; });
    });
    game.app->Step(1);  // Start runs
  }
  engine::Input& input() { return game.app->input(); }
  // Steps until the scripted tap has played out, 20 steps at most, and once more so that clicks
  // and presses are settled before a test reads them.
  void Tap(Vector2 p) {
    input().ScriptTap(p);
    game.app->StepUntil([this] { return input().scriptIdle(); }, 20);
    game.app->Step(1);
  }
};

// The middle of the 1080 by 1920 screen, and of the button, which reaches from 390 to 690 across
// and from 885 to 1035 up.
constexpr Vector2 kCentre{540, 960};
// Outside the button, near the bottom-left corner, where the fixture's canvas has nothing to hit.
constexpr Vector2 kEmpty{100, 300};

TEST(UiRouting, PressesGoToTheTopmostTakerOrOnToThePlayArea) {
  // One arrangement of controls and one tap. Only the fixture's own button adds to clicks, so
  // zeros in both counts mean that something else took or blocked the press.
  struct Case {
    const char* what;
    std::function<void(Fixture&)> arrange;
    Vector2 tap;
    int clicks;
    int playPresses;
  };
  const Case cases[] = {
      {"a button takes its press", [](Fixture&) {}, kCentre, 1, 0},
      {"empty canvas passes through", [](Fixture&) {}, kEmpty, 0, 1},
      {"a disabled button ignores the press but still covers the play area",
       [](Fixture& f) { f.button->SetInteractable(false); }, kCentre, 0, 0},
      {"a blocking overlay swallows it",
       [](Fixture& f) { ui::MakeOverlay(*f.canvas, "Overlay").Show(); }, kCentre, 0, 0},
      {"an overlay swallows presses on empty space too",
       [](Fixture& f) { ui::MakeOverlay(*f.canvas, "Overlay").Show(); }, kEmpty, 0, 0},
      {"a hidden overlay blocks nothing", [](Fixture& f) { ui::MakeOverlay(*f.canvas, "Overlay"); },
       kCentre, 1, 0},
      {"a plain panel blocks the play area",
       [](Fixture& f) {
         // Covers 0 to 400 both ways and so includes kEmpty at (100, 300), which would otherwise
         // reach the play area.
         ui::MakePanel(*f.canvas, "Panel", Place::At(Anchor::BottomLeft, {0, 0}, {400, 400}));
       },
       kEmpty, 0, 0},
      {"a canvas group that lets the pointer through",
       [](Fixture& f) {
         // The button stops being a target at all, so the press goes on to the play area. Compare
         // the disabled button above, which still covers it.
         f.button->gameObject().AddComponent<ui::CanvasGroup>().blocksRaycasts = false;
       },
       kCentre, 0, 1},
      {"a non-interactable group disables its buttons",
       [](Fixture& f) { f.canvas->AddComponent<ui::CanvasGroup>().interactable = false; }, kCentre,
       0, 0},
      {"a nested popup canvas is above its screen",
       [](Fixture& f) {
         // The popup's 600 by 600 square covers the fixture's button and its own button fills it,
         // so the press ends there without adding to clicks.
         engine::GameObject& popup =
             ui::MakeNestedCanvas(*f.canvas, "Popup", Place::Center({600, 600}), ui::Layer::kPopup);
         ui::MakeButton(popup, "Ok", Place::Fill(), "Ok");
       },
       kCentre, 0, 0},
      {"a nested canvas ordered below its screen is beneath it",
       [](Fixture& f) {
         // The same square as in the popup row, also made after the fixture's button. Only the
         // layer differs, so the layer must outweigh the order of creation.
         engine::GameObject& under =
             ui::MakeNestedCanvas(*f.canvas, "Under", Place::Center({600, 600}), ui::Layer::kHud);
         ui::MakeButton(under, "Ok", Place::Fill(), "Ok");
       },
       kCentre, 1, 0},
      {"a higher canvas made earlier still wins",
       [](Fixture& f) {
         engine::GameObject& low = ui::MakeCanvas("Low", ui::Layer::kScreen);
         ui::MakeButton(low, "Under", Place::Center({600, 600}), "x");
         // Raised after the other canvas was made, so the sorting order has to be read at the time
         // of the press, not when a canvas is created.
         f.canvas->GetComponent<ui::Canvas>()->sortingOrder = ui::Layer::kPopup;
       },
       kCentre, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new game for every row: the counters start at zero and nothing an earlier row arranged is
    // left over.
    Fixture f;
    c.arrange(f);
    f.Tap(c.tap);
    EXPECT_EQ(f.clicks, c.clicks);
    EXPECT_EQ(f.play->presses, c.playPresses);
  }
}

TEST(UiRouting, TheWholeGestureIsConsumedNotJustItsFirstFrame) {
  Fixture f;
  f.input().ScriptPress(kCentre);
  f.input().ScriptWait(5);
  f.input().ScriptReleaseAt(kCentre);
  // Ten steps cover the press, the five waiting frames and the release.
  f.game.app->Step(10);
  EXPECT_EQ(f.play->heldFrames, 0) << "the play area never sees a held press that a button took";
  EXPECT_EQ(f.clicks, 1);

  f.input().ScriptPress(kEmpty);
  f.input().ScriptWait(5);
  f.input().ScriptReleaseAt(kEmpty);
  f.game.app->Step(10);
  // The same gesture on empty canvas. It shows that heldFrames does count, without which the zero
  // above would mean nothing.
  EXPECT_GE(f.play->heldFrames, 5);
}

TEST(UiRouting, ReleasingOffTheButtonCancelsTheClickAndBackOnRestoresIt) {
  Fixture f;
  f.input().ScriptPress(kCentre);
  f.input().ScriptWait(1);
  f.input().ScriptMove({900, 1500});
  f.input().ScriptWait(1);
  // The pointer is still down here but off the button, so the state is checked in the middle of
  // the gesture.
  f.game.app->Step(4);
  EXPECT_EQ(f.button->state(), ui::Selectable::State::Normal) << "no pressed look away from it";
  f.input().ScriptReleaseAt({900, 1500});
  f.game.app->Step(3);
  EXPECT_EQ(f.clicks, 0);
  // The press began on the button, so the gesture stays consumed even though it was released over
  // empty space.
  EXPECT_EQ(f.play->presses, 0) << "the gesture stays the UI's";

  f.input().ScriptPress(kCentre);
  f.input().ScriptWait(1);
  f.input().ScriptMove({900, 1500});
  // The centre moved by 20 is (560, 960), still inside the button's right edge at 690, so the
  // pointer is back on it before the release.
  f.input().ScriptMove(kCentre + Vector2{20, 0});
  f.game.app->Step(4);
  EXPECT_EQ(f.button->state(), ui::Selectable::State::Pressed);
  f.input().ScriptReleaseAt(kCentre);
  f.game.app->Step(3);
  EXPECT_EQ(f.clicks, 1);
}

TEST(UiRouting, ActionsCanBeRemovedAndReplacedEvenWhileRunning) {
  Fixture f;
  std::vector<std::string> ran;
  // Takes out the fixture's counting listener too, so from here the test reads ran and not clicks.
  f.button->onClick.RemoveAllListeners();
  int first = f.button->onClick.AddListener([&] { ran.push_back("first"); });
  f.button->onClick.AddListener([&] {
    ran.push_back("second");
    // Replaces the whole list, including the listener that is running. The third one must then be
    // skipped in this round, and the new one must wait for the next click.
    f.button->onClick.SetListener([&] { ran.push_back("replacement"); });
  });
  f.button->onClick.AddListener([&] { ran.push_back("removed before it ran"); });
  f.Tap(kCentre);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  // The handle from AddListener no longer names anything, and removing it again reports false.
  EXPECT_FALSE(f.button->onClick.RemoveListener(first)) << "SetListener removed it";
  f.Tap(kCentre);
  EXPECT_EQ(ran.back(), "replacement");
  EXPECT_EQ(f.button->onClick.listenerCount(), 1u);
}

TEST(UiRouting, ControlsArePressedByNameOrPath) {
  Fixture f;
  engine::GameObject* panel = nullptr;
  int panelClicks = 0;
  panel = &ui::MakeObject(*f.canvas, "Panel", Place::At(Anchor::BottomLeft, {20, 20}, {400, 300}));
  // Has the same name as the fixture's button on purpose, so only the path tells the two apart.
  ui::MakeButton(*panel, "PlayButton", Place::Fill(), "Other").onClick.AddListener([&] {
    ++panelClicks;
  });

  EXPECT_TRUE(ui::PressControl("Canvas/Panel/PlayButton"));
  f.game.app->Step(6);
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(f.clicks, 0);

  // The fixture's button was made before the panel, so it comes first in the hierarchy and
  // panelClicks is left alone.
  EXPECT_TRUE(ui::PressControl("PlayButton")) << "a bare name finds the first in hierarchy order";
  f.game.app->Step(6);
  EXPECT_EQ(f.clicks, 1);

  EXPECT_FALSE(ui::PressControl("Canvas/Nothing"));
  // The button itself stays active; hiding its parent is enough for the same path to stop working.
  panel->SetActive(false);
  EXPECT_FALSE(ui::PressControl("Canvas/Panel/PlayButton")) << "hidden controls cannot be pressed";
}

TEST(UiRouting, ATapElsewhereEndsTheEditOfAFocusedField) {
  Fixture f;
  ui::InputField& field = ui::MakeInputField(*f.canvas, "Name", Place::Top(120, 100, 40), "Name");
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  ASSERT_TRUE(ui::PressControl("Name"));
  f.game.app->Step(6);
  EXPECT_TRUE(field.isFocused());
  f.Tap(kEmpty);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended.size(), 1u);
  // Ending the edit does not consume the press. Nothing covers this spot, so the play area counts
  // it like any other tap on empty canvas.
  EXPECT_EQ(f.play->presses, 1) << "the tap that ended the edit still reaches the play area";
}

}  // namespace
