// Layout of the prize wheel.
#include "economy/economy_clips.hpp"
#include "economy/roulet_canvas.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

constexpr float kWheelY = 190;
// Side of the wheel's square; the icon radius and the lever's x are worked out from it.
constexpr float kWheelSize = 700;

// Both coin types share one icon and both diamond types another; the printed amounts tell them
// apart. A value outside the enumerators gives an empty path.
std::string SliceIcon(RouletRewardType type) {
  switch (type) {
    case RouletRewardType::Coin_1:
    case RouletRewardType::Coin_2: return "art/ui/icons/coin.png";
    case RouletRewardType::Diamond_1:
    case RouletRewardType::Diamond_2: return "art/ui/icons/diamond.png";
    case RouletRewardType::CharBox: return "art/economy/char_box_closed.png";
    case RouletRewardType::ClubBox: return "art/economy/club_box_closed.png";
  }
  return {};
}

// Builds the wheel's parts and stores in the canvas those it moves or shows later. It reads
// canvas.wheel.items, so the content must be set first.
void BuildWheel(ui::Image& panel, RouletCanvas& canvas) {
  engine::GameObject& group = ui::MakeObject(
      panel, "WheelGroup", ui::Place::Center({kWheelSize, kWheelSize}, {-60, kWheelY}));
  // x is both the side and the turning sense: the left one sits at -330 and turns at -90 degrees a
  // second, the right one at 330 and 90.
  for (float x : {-1.0f, 1.0f}) {
    ui::Image& fire =
        ui::MakeImage(group, x < 0 ? "FireLeft" : "FireRight",
                      ui::Place::Center({260, 260}, {x * 330, 300}), "art/economy/sparkle.png");
    fire.raycastTarget = false;
    fire.gameObject().AddComponent<ui::Spinner>().degreesPerSecond = 90 * x;
    fire.gameObject().SetActive(false);
    canvas.firesObjects.push_back(&fire.gameObject());
  }
  ui::Image& wheel = ui::MakeImage(group, "Wheel", ui::Place::Fill(), "art/economy/wheel.png");
  wheel.raycastTarget = false;
  // Only the disc is turned. The icons hang in a group beside it, not under it, so PlaceSliceIcons
  // has to carry them round.
  canvas.rouletObj = &wheel.transform();
  engine::GameObject& icons = ui::MakeObject(group, "SliceIcons", ui::Place::Fill());
  // 700 * 0.34 = 238, in place of the default 250.
  canvas.sliceIconRadius = kWheelSize * 0.34f;
  // One slot per item, in the same order, because PlaceSliceIcons takes the slice number from the
  // position in sliceIcons.
  for (size_t i = 0; i < canvas.wheel.items.size(); ++i) {
    const RouletRewardType type = canvas.wheel.items[i];
    // Starts in the middle of the wheel; PlaceSliceIcons moves it out to the radius.
    engine::GameObject& slot =
        ui::MakeObject(icons, "Slice" + std::to_string(i), ui::Place::Center({120, 150}));
    ui::Image& icon = ui::MakeImage(
        slot, "Icon", ui::Place::At(ui::Anchor::Top, {0, 0}, {104, 104}), SliceIcon(type));
    icon.preserveAspect = true;
    icon.raycastTarget = false;
    // Box slices pay a single box and show no number. The others print AmountOf, the same figure
    // that PrizeOf pays.
    const bool currency = type != RouletRewardType::CharBox && type != RouletRewardType::ClubBox;
    if (currency) {
      ui::TextStyle amount = ui::TextStyle::Number();
      amount.size = 38;
      amount.outline = 4;
      ui::MakeText(slot, "Amount", ui::Place::At(ui::Anchor::Bottom, {0, 0}, {140, 48}),
                   std::to_string(canvas.wheel.AmountOf(type)), amount);
    }
    canvas.sliceIcons.push_back(&slot.transform());
  }
  ui::Image& hub =
      ui::MakeImage(group, "Hub", ui::Place::Center({170, 170}), "art/economy/wheel_hub.png");
  hub.raycastTarget = false;
  // Won coins and diamonds fly to their counter from the hub.
  canvas.coinsPoint = hub.GetComponent<ui::RectTransform>();
  ui::Image& pointer =
      ui::MakeImage(group, "Pointer", ui::Place::At(ui::Anchor::Top, {0, 50}, {110, 140}),
                    "art/economy/wheel_pointer.png");
  pointer.raycastTarget = false;
}

void BuildLever(ui::Image& panel, RouletCanvas& canvas) {
  // The wheel group is shifted 60 to the left, so its right edge lies at 350 - 60 = 290. The
  // lever, 120 wide and centred at 350 + 10 = 360, begins at 300 and leaves a gap of 10.
  engine::GameObject& lever = ui::MakeObject(
      panel, "Lever", ui::Place::Center({120, 520}, {kWheelSize / 2 + 10, kWheelY + 20}));
  ui::Image& track =
      ui::MakeImage(lever, "Track", ui::Place::Fill(), "art/economy/lever_track.png");
  track.raycastTarget = false;
  engine::GameObject& knobRoot =
      ui::MakeObject(lever, "Knob", ui::Place::At(ui::Anchor::Top, {0, 10}, {120, 120}));
  // Read after MakeObject has placed the knob, so that it holds the laid-out position.
  knobRoot.AddComponent<RestPose>().position = knobRoot.transform().localPosition();
  ui::Image& knob = knobRoot.AddComponent<ui::Image>();
  knob.sprite = "art/economy/lever_knob.png";
  auto& pull = knobRoot.AddComponent<ui::Button>();
  pull.targetGraphic = &knob;
  pull.pressedOffset = {0, 0};
  // The capture refers to the component itself, not to this function's parameter, so it stays
  // valid after the function returns. PushLever ignores the clicks that come too early.
  pull.onClick.AddListener([&canvas] { canvas.PushLever(); });
  auto& animator = knobRoot.AddComponent<engine::Animator>();
  animator.controller = LeverClips();
  // Spin steps by unscaled time too, so the lever and the wheel stay together when game time is
  // slowed or stopped.
  animator.unscaledTime = true;
  canvas.leverAnimator = &animator;
}

void BuildTicketSlot(ui::Image& panel, RouletCanvas& canvas) {
  engine::GameObject& slot =
      ui::MakeObject(panel, "TicketSlot", ui::Place::At(ui::Anchor::Bottom, {0, 230}, {520, 230}));
  ui::Image& back = ui::MakePanel(slot, "Back", ui::Place::Fill(), ui::PanelStyle::Inset);
  back.raycastTarget = false;
  engine::GameObject& mouth =
      ui::MakeObject(slot, "Mouth", ui::Place::At(ui::Anchor::Top, {0, -10}, {220, 170}));
  // Cuts the ticket off at the edge of the mouth: 160 high in a mouth of 170, it slides down by
  // 150 and ends up mostly hidden.
  mouth.AddComponent<ui::RectMask>();
  ui::Image& ticket =
      ui::MakeImage(mouth, "Ticket", ui::Place::At(ui::Anchor::Top, {0, 0}, {160, 160}),
                    "art/ui/icons/ticket.png");
  ticket.raycastTarget = false;
  // ShowTickets puts it back at {0, 0}, the position it is given here, when there is a ticket to
  // use.
  canvas.ticket = ticket.GetComponent<ui::RectTransform>();
  // The slot's mouth: the ticket slides down behind it.
  ui::Image& lip = ui::MakeImage(slot, "Lip", ui::Place::At(ui::Anchor::Top, {0, -176}, {300, 22}),
                                 {}, Color::FromBytes(107, 88, 224));
  lip.raycastTarget = false;

  ui::TextStyle count = ui::TextStyle::Heading();
  count.size = 46;
  canvas.ticketCount = &ui::MakeText(
      panel, "TicketCount", ui::Place::At(ui::Anchor::Bottom, {0, 120}, {600, 80}), "", count);
  ui::Image& mark =
      ui::MakeImage(panel, "Exclamation", ui::Place::At(ui::Anchor::Bottom, {290, 400}, {90, 90}),
                    ui::Theme::kBadge, ui::Theme::kPink);
  mark.raycastTarget = false;
  ui::TextStyle bang = ui::TextStyle::Number();
  bang.size = 56;
  ui::MakeText(mark, "Mark", ui::Place::Fill(), "!", bang);
  canvas.exclamationIcon = &mark.gameObject();
  ui::TextStyle hint = ui::TextStyle::Body();
  hint.size = 34;
  hint.color = ui::Theme::kTextSoft;
  ui::MakeText(panel, "Hint", ui::Place::At(ui::Anchor::Bottom, {0, 40}, {860, 70}),
               ui::Term("roulette_hint"), hint);
}

}  // namespace

// BuildAsOne must have run the body by the time it returns, as the pointer set inside is
// dereferenced right after it.
RouletCanvas& MakeRouletCanvas(const RouletteContent& wheel) {
  RouletCanvas* made = nullptr;
  BuildAsOne([&] {
    engine::GameObject& root = ui::MakeCanvas("RouletCanvas", ui::Layer::kPopup);
    auto& canvas = root.AddComponent<RouletCanvas>();
    made = &canvas;
    canvas.wheel = wheel;
    ui::MakeImage(root, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);
    engine::GameObject& screen = ui::MakeObject(root, "Screen", ui::Place::Fill());
    // The dim backdrop stays outside this object, so the pop-in of OpenRoulet acts on the panel
    // alone.
    canvas.screen = &screen;
    ui::Image& panel = ui::MakePanel(screen, "Panel", ui::Place::Center({1020, 1560}, {0, 0}));
    MakeRibbonTitle(panel, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {700, 140}),
                    ui::Term("roulette_title"));
    BuildWheel(panel, canvas);
    BuildLever(panel, canvas);
    BuildTicketSlot(panel, canvas);

    ui::Button& close = ui::MakeIconButton(
        panel, "CloseButton", ui::Place::At(ui::Anchor::TopRight, {20, 20}, {120, 120}),
        "art/ui/icons/close.png", ui::ButtonStyle::Purple);
    close.onClick.AddListener([&canvas] { canvas.CloseRoulet(); });
    // Over the close button until the first spin, and while the wheel turns.
    ui::Image& block = ui::MakeImage(panel, "BlockScreen",
                                     ui::Place::At(ui::Anchor::TopRight, {20, 20}, {120, 120}), {},
                                     Color{0.05f, 0.03f, 0.15f, 0.7f});
    canvas.blockScreen = &block.gameObject();
    // The finished canvas waits switched off until OpenRoulet activates it.
    root.SetActive(false);
  });
  return *made;
}

}  // namespace golf
