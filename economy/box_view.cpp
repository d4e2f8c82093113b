// Layout of the box screens and the item screens.
#include "economy/box_screens.hpp"
#include "economy/economy_clips.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

constexpr float kItemY = 230;  // centre of the box and of what comes out, above the middle

// Both hints sit in the same place, so only one may show at a time: the sequences hide tapHint
// before Close pops closeHint in.
ui::Text& MakeHint(ui::Parent parent, const char* name, const char* term) {
  ui::TextStyle style = ui::TextStyle::Heading();
  style.size = 50;
  style.color = ui::Theme::kTextLight;
  return ui::MakeText(parent, name, ui::Place::At(ui::Anchor::Bottom, {0, 150}, {900, 90}),
                      ui::Term(term), style);
}

void BuildBox(engine::GameObject& canvas, BoxKind kind, BoxScreenParts& parts) {
  // Club leads to art/economy/club_box_closed.png and art/economy/club_box_open.png.
  const std::string art = kind == BoxKind::Club ? "art/economy/club_box" : "art/economy/char_box";
  engine::GameObject& box =
      ui::MakeObject(canvas, "Box", ui::Place::Center({520, 520}, {0, kItemY - 60}));
  // Taken straight after placement, while the box still stands where the layout put it.
  box.AddComponent<RestPose>().position = box.transform().localPosition();
  auto& look = box.AddComponent<BoxLook>();
  // Starts fully transparent, and at 620 against 520 reaches 50 past the box on each side.
  look.burst =
      &ui::MakeImage(box, "Burst", ui::Place::Center({620, 620}), ui::Theme::kGlow, {1, 1, 1, 0});
  look.burst->raycastTarget = false;
  look.closed = &ui::MakeImage(box, "Closed", ui::Place::Fill(), art + "_closed.png");
  look.opened = &ui::MakeImage(box, "Open", ui::Place::Fill(), art + "_open.png");
  for (ui::Image* image : {look.closed, look.opened}) {
    image->preserveAspect = true;
    image->raycastTarget = false;
  }
  // Both pictures fill the same area, so one of them has to be off; a new box is closed.
  look.opened->gameObject().SetActive(false);
  auto& animator = box.AddComponent<engine::Animator>();
  // Both kinds share these clips, so the controller has to answer to BoxOpening as well as
  // CharBoxOpening.
  animator.controller = BoxClips();
  // Keeps the opening in step with the sequences, which wait in real seconds.
  animator.unscaledTime = true;
  parts.box = &box;
  parts.boxAnimator = &animator;
}

// Places the item high and its texts below: with infoTop at -220 the name is centred at -220, the
// rarity at -306, and the stats at -510 or the description at -470. Info hangs on parent and not
// on the item, so a box can show the item first and pop the texts in later.
void BuildItem(engine::GameObject& parent, BoxKind kind, BoxScreenParts& parts, float infoTop) {
  engine::GameObject& item = ui::MakeObject(parent, "Item", ui::Place::Fill());
  parts.itemGroup = &item;
  // Picture and figure anchor share one centre, 230 + 40 = 270; the fill functions show one and
  // hide the other.
  parts.picture = &ui::MakeImage(item, "Picture", ui::Place::Center({230, 460}, {0, kItemY + 40}));
  parts.picture->preserveAspect = true;
  parts.picture->raycastTarget = false;
  parts.figureAnchor =
      &ui::MakeObject(item, "FigureAnchor", ui::Place::Center({440, 440}, {0, kItemY + 40}));

  engine::GameObject& info = ui::MakeObject(parent, "Info", ui::Place::Fill());
  parts.infoGroup = &info;
  ui::TextStyle name = ui::TextStyle::Title();
  name.size = 76;
  name.outline = 6;
  name.wrap = false;
  name.bestFit = true;
  parts.nameText =
      &ui::MakeText(info, "Name", ui::Place::Center({920, 110}, {0, infoTop}), "", name);
  ui::TextStyle rarity = ui::TextStyle::Heading();
  rarity.size = 44;
  parts.rarityText =
      &ui::MakeText(info, "Rarity", ui::Place::Center({600, 64}, {0, infoTop - 86}), "", rarity);
  if (kind == BoxKind::Club) {
    parts.stats =
        MakeClubStatsPanel(info, "Stats", ui::Place::Center({860, 290}, {0, infoTop - 290}));
  } else {
    ui::TextStyle body = ui::TextStyle::Body();
    body.size = 40;
    body.color = ui::Theme::kTextSoft;
    parts.descriptionText = &ui::MakeText(
        info, "Description", ui::Place::Center({860, 220}, {0, infoTop - 250}), "", body);
  }
}

void BuildCoins(engine::GameObject& canvas, BoxScreenParts& parts) {
  engine::GameObject& coins = ui::MakeObject(canvas, "CoinsInstead", ui::Place::Fill());
  parts.coinsGroup = &coins;
  ui::Image& pile = ui::MakeImage(coins, "Coins", ui::Place::Center({380, 380}, {0, kItemY + 40}),
                                  "art/economy/coin_pack_large.png");
  pile.preserveAspect = true;
  pile.raycastTarget = false;
  // Close starts the flight of the coins from the pile.
  parts.coinsPoint = pile.GetComponent<ui::RectTransform>();
  ui::TextStyle amount = ui::TextStyle::Title();
  amount.size = 96;
  amount.color = ui::Theme::kGold;
  amount.outline = 6;
  parts.coinsText =
      &ui::MakeText(coins, "Amount", ui::Place::Center({700, 130}, {0, -120}), "", amount);
  ui::TextStyle reason = ui::TextStyle::Body();
  reason.size = 42;
  parts.coinsReason =
      &ui::MakeText(coins, "Reason", ui::Place::Center({860, 200}, {0, -300}), "", reason);
  // Stays hidden unless FillCoins pops it in.
  coins.SetActive(false);
}

}  // namespace

BoxScreenParts BuildBoxScreen(engine::GameObject& canvas, BoxKind kind, bool box,
                              std::function<void()> onTap) {
  BoxScreenParts parts;
  ui::Image& dim =
      ui::MakeImage(canvas, "Dim", ui::Place::Fill(), {}, Color{0.02f, 0.01f, 0.09f, 0.86f});
  ui::Image& rays = ui::MakeImage(canvas, "Rays", ui::Place::Center({1300, 1300}, {0, kItemY}),
                                  "art/economy/rays.png", {1, 1, 1, 0.45f});
  rays.raycastTarget = false;
  // One full turn takes about 26 seconds, 360 / 14.
  rays.gameObject().AddComponent<ui::Spinner>().degreesPerSecond = -14;

  const bool club = kind == BoxKind::Club;
  const char* title = box ? (club ? "box_club_title" : "box_char_title")
                          : (club ? "item_new_club" : "item_new_char");
  MakeRibbonTitle(canvas, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, -150}, {760, 150}),
                  ui::Term(title));

  // An item screen needs neither box, coins nor hints, so it returns early and those pointers stay
  // null. Its close button is the one thing that calls onTap.
  if (!box) {
    BuildItem(canvas, kind, parts, -220);
    ui::Button& close = ui::MakeButton(canvas, "CloseButton",
                                       ui::Place::At(ui::Anchor::Bottom, {0, 120}, {520, 160}),
                                       ui::Term("item_great"), ui::ButtonStyle::Green);
    close.onClick.AddListener(std::move(onTap));
    return parts;
  }

  // The whole screen answers taps on a box.
  auto& tap = dim.gameObject().AddComponent<ui::Button>();
  tap.targetGraphic = &dim;
  // A press must not move or tint the backdrop, which is itself the button here.
  tap.pressedOffset = {0, 0};
  tap.pressedTint = Color::White();
  tap.onClick.AddListener(std::move(onTap));

  BuildBox(canvas, kind, parts);
  BuildItem(canvas, kind, parts, -220);
  // Item and texts wait for the opening: FillClub or FillCharacter switches on itemGroup, and the
  // sequences pop infoGroup in.
  parts.itemGroup->SetActive(false);
  parts.infoGroup->SetActive(false);
  BuildCoins(canvas, parts);
  parts.tapHint = &MakeHint(canvas, "TapToOpen", "box_tap_to_open").gameObject();
  parts.closeHint = &MakeHint(canvas, "TapToContinue", "box_tap_to_continue").gameObject();
  parts.closeHint->SetActive(false);
  return parts;
}

}  // namespace golf
