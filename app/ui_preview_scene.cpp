/*
 * Fills one page with the game's UI controls, set to sample values, to show how they look
 * together. BuildUiPreviewScene makes a backdrop canvas and a screen canvas, then stacks the
 * sections in the panel's body by passing each its distance from the top. A section puts its
 * heading there and its controls from 44 below it, but does not report its height, so one that
 * grows needs the later offsets moved by hand. Most words are localization terms, while names and
 * amounts are literals, and no button here is given an action.
 */
#include "app/ui_preview_scene.hpp"

#include <array>
#include <string>

#include "engine/platform/localization.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tween.hpp"

namespace golf {

namespace {
namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::Anchor;
using ui::Place;
using ui::Term;
using ui::TextStyle;

// Offsets from an anchor go right and up, so {170, -150} from the bottom right pushes the planet
// partly off both edges, and {-60, -300} puts the moon below the top left corner and partly off
// the left. The alpha below 1 lets the sky show through them.
void Backdrop() {
  GameObject& sky = ui::MakeCanvas("Backdrop", ui::Layer::kBackground);
  ui::MakeImage(sky, "Space", Place::Fill(), "art/backgrounds/space.png");
  ui::MakeImage(sky, "Planet", Place::At(Anchor::BottomRight, {170, -150}, {620, 620}),
                "art/backgrounds/planet_ringed.png")
      .color = {1, 1, 1, 0.85f};
  ui::MakeImage(sky, "Moon", Place::At(Anchor::TopLeft, {-60, -300}, {220, 220}),
                "art/backgrounds/planet_small.png")
      .color = {1, 1, 1, 0.7f};
}

// The icon is taller than the 88 high pill and hangs 34 over its left end; the 30 added to x makes
// room for that, so it starts at x - 4. The equal margins of 84 keep the amount centred between
// the icon and the add button.
void Counter(GameObject& bar, const std::string& name, float x, const std::string& icon,
             const std::string& amount) {
  ui::Image& pill = ui::MakePanel(bar, name, Place::At(Anchor::Left, {x + 30, 0}, {300, 88}),
                                  ui::PanelStyle::Pill);
  ui::MakeImage(pill, "Icon", Place::At(Anchor::Left, {-34, 2}, {108, 108}), icon).preserveAspect =
      true;
  ui::MakeText(pill, "Amount", Place::Fill(84, 0, 84, 4), amount,
               TextStyle::Number().Size(44).Fit(28));
  ui::MakeIconButton(pill, "Add", Place::At(Anchor::Right, {-6, 3}, {76, 76}),
                     "art/ui/extra/plus.png", ui::ButtonStyle::Green);
}

void TopBar(GameObject& canvas) {
  GameObject& bar = ui::MakeObject(canvas, "TopBar", Place::Top(120, 36, 36));
  Counter(bar, "Coins", 0, "art/ui/icons/coin.png", "12,450");
  // The first pill spans 30 to 330 and the second starts at 390, its icon at 356, which leaves 26
  // between them.
  Counter(bar, "Diamonds", 360, "art/ui/icons/diamond.png", "380");
  ui::MakeIconButton(bar, "Settings", Place::At(Anchor::Right, {0, 0}, {116, 116}),
                     "art/ui/icons/settings.png", ui::ButtonStyle::Purple);
}

/// A small heading over a group of controls.
void Section(GameObject& parent, const std::string& name, float top, const std::string& term) {
  // The heading is 40 high and the controls start at top + 44, so sections must keep that 44 in
  // step with this height.
  ui::MakeText(
      parent, name, Place::Top(40, top, 6), Term(term),
      TextStyle::Caption().Size(28).Align(ui::TextAlign::MiddleLeft).Tint(ui::Theme::kCyan));
}

// The big buttons take top + 44 to top + 174 and the icon row top + 190 to top + 306, so the next
// section can start no earlier than that.
void Buttons(GameObject& panel, float top) {
  Section(panel, "ButtonsHeading", top, "ui_preview_buttons");
  GameObject& row = ui::MakeObject(panel, "Buttons", Place::Top(130, top + 44));
  struct Big {
    const char* name;
    const char* term;
    ui::ButtonStyle style;
  };
  const std::array<Big, 3> bigs{{{"PlayButton", "ui_preview_play", ui::ButtonStyle::Green},
                                 {"ShopButton", "ui_preview_shop", ui::ButtonStyle::Blue},
                                 {"BattleButton", "ui_preview_battle", ui::ButtonStyle::Orange}}};
  // Left edges at 0, 311 and 622 leave a gap of 23 between buttons 288 wide.
  for (size_t i = 0; i < bigs.size(); ++i)
    ui::MakeButton(row, bigs[i].name, Place::At(Anchor::Left, {i * 311.0f, 0}, {288, 130}),
                   Term(bigs[i].term), bigs[i].style);

  GameObject& icons = ui::MakeObject(panel, "Icons", Place::Top(116, top + 190));
  const std::array<const char*, 4> iconNames{"home", "restart", "pause", "sound_on"};
  // One name gives both the object's name and the picture's path: "pause" makes Icon_pause with
  // art/ui/icons/pause.png, so a new entry needs a picture of the same name.
  for (size_t i = 0; i < iconNames.size(); ++i)
    ui::MakeIconButton(icons, std::string("Icon_") + iconNames[i],
                       Place::At(Anchor::Left, {i * 138.0f, 0}, {116, 116}),
                       std::string("art/ui/icons/") + iconNames[i] + ".png",
                       ui::ButtonStyle::Purple);
  ui::Button& locked = ui::MakeIconLabelButton(
      icons, "LockedButton", Place::At(Anchor::Right, {0, 0}, {356, 116}), "art/ui/icons/lock.png",
      Term("ui_preview_locked"), ui::ButtonStyle::Grey);
  // Shows the look of a button that can't be pressed.
  locked.SetInteractable(false);
}

void Fields(GameObject& panel, float top) {
  Section(panel, "FieldsHeading", top, "ui_preview_fields");
  ui::InputField& name = ui::MakeInputField(panel, "NameField", Place::Top(104, top + 44),
                                            Term("ui_preview_name_hint"), 20);
  // Puts in the sample name without telling listeners that the text changed.
  name.SetTextWithoutNotify("Astronauta Ágil");
  name.caretBlinkRate = 0.4f;
  // Gives the field the focus, so the preview shows the active look with its caret.
  name.ActivateInputField();
  ui::InputField& code = ui::MakeInputField(panel, "CodeField", Place::Top(104, top + 162, 0),
                                            Term("ui_preview_code_hint"), 12);
  // The field is stretched across the panel, so a size delta of -380 makes it that much narrower
  // than its parent, on both sides of the centre. Moving it left by half of that, 190, brings its
  // left edge back to the panel's and frees 380 on the right: the 350 wide button and a gap of 30.
  code.GetComponent<ui::RectTransform>()->sizeDelta.x = -380;
  // Both coordinates are set at once, so the height from the Place has to be repeated.
  code.GetComponent<ui::RectTransform>()->SetAnchoredPosition({-190, -(top + 162)});
  // The button is 8 higher than the field and starts 4 above it, so both are centred at top + 214.
  ui::MakeButton(panel, "RedeemButton", Place::At(Anchor::TopRight, {0, -(top + 158)}, {350, 112}),
                 Term("ui_preview_redeem"), ui::ButtonStyle::Blue);
}

// The left column is 540 wide, the dropdown above two toggles; the card stands to the right. Both
// columns end at top + 234: the toggles at 162 + 72, the card at 44 + 190.
void Options(GameObject& panel, float top) {
  Section(panel, "OptionsHeading", top, "ui_preview_options");
  ui::Dropdown& world = ui::MakeDropdown(
      panel, "WorldDropdown", Place::At(Anchor::TopLeft, {0, -(top + 44)}, {540, 104}),
      {"ui_preview_world_0", "ui_preview_world_1", "ui_preview_world_2", "ui_preview_world_3",
       "ui_preview_world_4", "ui_preview_world_5", "ui_preview_world_6"},
      true);
  world.SetValueWithoutNotify(1);
  ui::MakeToggle(panel, "SoundToggle", Place::At(Anchor::TopLeft, {0, -(top + 162)}, {250, 72}),
                 Term("ui_preview_sound"), true);
  // Starts 22 after the first toggle and is 268 wide, so the pair ends at 540, flush with the
  // dropdown.
  ui::MakeToggle(panel, "VibrationToggle",
                 Place::At(Anchor::TopLeft, {272, -(top + 162)}, {268, 72}),
                 Term("ui_preview_vibration"), false);

  // A card waiting for a request: its overlay dims and blocks just the card.
  ui::Image& card =
      ui::MakePanel(panel, "SyncCard", Place::At(Anchor::TopRight, {0, -(top + 44)}, {350, 190}),
                    ui::PanelStyle::Row);
  ui::MakeImage(card, "Cloud", Place::At(Anchor::Top, {0, -22}, {84, 84}),
                "art/ui/icons/trophy.png")
      .preserveAspect = true;
  ui::BlockingOverlay& overlay = ui::MakeOverlay(card, "Overlay", {0.04f, 0.02f, 0.14f, 0.7f});
  // Rounded corners keep the dimming from showing as a square over the card's rounded panel.
  overlay.GetComponent<ui::Image>()->SetSliced("art/ui/extra/rounded.png", {28, 28, 28, 28});
  overlay.GetComponent<ui::RectTransform>()->SetPlace(Place::Fill(2, 2, 2, 8));
  // Looks up the child that MakeOverlay creates; the name must match exactly, because the result
  // is used at once. The spinner is moved to the top to leave the bottom for the label.
  overlay.transform().Find("Spinner")->gameObject().GetComponent<ui::RectTransform>()->SetPlace(
      Place::At(Anchor::Top, {0, -18}, {104, 104}));
  ui::MakeText(overlay, "Label", Place::Bottom(56, 18, 16), Term("ui_preview_loading"),
               TextStyle::Caption().Size(30).Tint(ui::Theme::kTextLight));
  // Nothing hides the overlay again, so the card stays in its waiting state.
  overlay.Show();
}

void Progress(GameObject& panel, float top) {
  Section(panel, "ProgressHeading", top, "ui_preview_progress");
  GameObject& club = ui::MakeObject(panel, "Club", Place::Top(138, top + 44));
  // The right margin of 330 leaves room for the 310 wide timer and a gap of 20.
  ui::Image& clubCard = ui::MakePanel(club, "Card", Place::Fill(0, 0, 330, 0), ui::PanelStyle::Row);
  ui::MakeText(clubCard, "ClubName", Place::Top(60, 14, 28), Term("ui_preview_club_level"),
               TextStyle::Body().Size(36).Align(ui::TextAlign::MiddleLeft));
  ui::ProgressBar& bar =
      ui::MakeProgressBar(clubCard, "ClubProgress", Place::Bottom(46, 24, 28), 0.65f);
  bar.format = [](float v) {
    // The cast cuts off decimals, so 0.5 is added to round: 0.65 gives 650.5 and then "650 /
    // 1000". Without it, a float just below a whole number would show one too few.
    return std::to_string(static_cast<int>(v * 1000 + 0.5f)) + " / 1000";
  };
  // After `format` is assigned, so that the label for this value can use it.
  bar.SetValueImmediate(0.65f);

  ui::Image& timer = ui::MakePanel(club, "Timer", Place::At(Anchor::Right, {0, 0}, {310, 138}),
                                   ui::PanelStyle::Row);
  ui::MakeImage(timer, "Track", Place::At(Anchor::Left, {20, 0}, {104, 104}),
                "art/ui/extra/ring.png", {1, 1, 1, 0.14f});
  // The same ring picture in the same place as the faint track, drawn over it in gold and filled
  // to 0.7 of the circle, so the track shows through as the part still missing.
  ui::Image& ring = ui::MakeImage(timer, "Fill", Place::At(Anchor::Left, {20, 0}, {104, 104}),
                                  "art/ui/extra/ring.png", ui::Theme::kGold);
  ring.fillMethod = ui::Image::FillMethod::Radial;
  ring.fillAmount = 0.7f;
  // 44 + 28 and 20 + 52 are both 72, which centres the ticket in the ring.
  ui::MakeImage(timer, "Ticket", Place::At(Anchor::Left, {44, 2}, {56, 56}),
                "art/ui/icons/ticket.png")
      .preserveAspect = true;
  TextStyle caption = TextStyle::Caption().Size(26).Align(ui::TextAlign::MiddleLeft).Fit(18);
  // Keeps the caption on one line; a second one would run into the time below it.
  caption.wrap = false;
  ui::MakeText(timer, "Caption", Place::Fill(136, 22, 12, 76), Term("ui_preview_next_reward"),
               caption);
  ui::MakeText(timer, "Time", Place::Fill(136, 64, 12, 22), "02:15:40",
               TextStyle::Number().Size(42).Align(ui::TextAlign::MiddleLeft));
}

// `height` is the board's alone; with the heading the section takes 44 more.
void Leaderboard(GameObject& panel, float top, float height) {
  Section(panel, "LeaderboardHeading", top, "ui_preview_leaderboard");
  ui::Image& inset =
      ui::MakePanel(panel, "Board", Place::Top(height, top + 44), ui::PanelStyle::Inset);
  struct Entry {
    const char* name;
    int medals;
  };
  // Static because the list keeps `bind`, which reads this table after the function has returned.
  // Entries must be ordered from most medals to fewest: the place shown is just the index plus
  // one.
  static const std::array<Entry, 10> kPlayers{{{"Luna Estrela", 4820},
                                               {"Cosmo", 4410},
                                               {"João Órbita", 3975},
                                               {"Nébula", 3620},
                                               {"Astra", 3150},
                                               {"Meteoro", 2890},
                                               {"Vênus", 2410},
                                               {"Pulsar", 1985},
                                               {"Cometa", 1620},
                                               {"Quasar", 1200}}};
  // Builds the parts that are the same in each row and leaves the texts empty; `bind` fills them
  // in for one player. It finds them by the child names given here, so a renamed child must be
  // renamed in both.
  auto row = [](GameObject& r) {
    ui::Image& bg = r.AddComponent<ui::Image>();
    ui::Theme::ApplyPanel(bg, ui::PanelStyle::Row);
    ui::MakeImage(r, "Badge", Place::At(Anchor::Left, {18, 2}, {72, 72}), "art/ui/extra/medal.png");
    ui::MakeText(r, "Place", Place::At(Anchor::Left, {18, 4}, {72, 72}), "",
                 TextStyle::Number().Size(34).Tint(Color::White()));
    ui::MakeImage(r, "Avatar", Place::At(Anchor::Left, {110, 2}, {68, 68}), "art/sprites/ball.png");
    ui::MakeText(r, "Name", Place::Fill(200, 0, 250, 4), "",
                 TextStyle::Body().Size(38).Align(ui::TextAlign::MiddleLeft));
    ui::MakeText(r, "Medals", Place::At(Anchor::Right, {-92, 4}, {170, 80}), "",
                 TextStyle::Number().Size(40).Align(ui::TextAlign::MiddleRight));
    ui::MakeImage(r, "Trophy", Place::At(Anchor::Right, {-22, 4}, {62, 62}),
                  "art/ui/icons/trophy.png")
        .preserveAspect = true;
  };
  auto bind = [](GameObject& r, int i) {
    const Entry& e = kPlayers[static_cast<size_t>(i)];
    // The first three places have a colour of their own and the rest share the fourth: index 7
    // becomes min(7, 3) = 3.
    static const std::array<Color, 4> kBadges{
        Color::FromBytes(255, 200, 50), Color::FromBytes(196, 210, 235),
        Color::FromBytes(235, 140, 80), Color::FromBytes(120, 100, 230)};
    r.transform().Find("Badge")->gameObject().GetComponent<ui::Image>()->color =
        kBadges[std::min(i, 3)];
    r.transform().Find("Place")->gameObject().GetComponent<ui::Text>()->SetText(
        std::to_string(i + 1));
    r.transform().Find("Name")->gameObject().GetComponent<ui::Text>()->SetText(e.name);
    r.transform().Find("Medals")->gameObject().GetComponent<ui::Text>()->SetText(
        std::to_string(e.medals));
  };
  // Ten rows of 92 with nine gaps of 10 and padding of 8 come to 1018, while the board shows 318 -
  // 28 = 290, so about three rows are visible and the rest must be scrolled to.
  ui::ScrollList& list =
      ui::MakeScrollList(inset, "List", Place::Fill(14, 14, 14, 14), 92, row, bind);
  list.spacing = 10;
  list.paddingTop = list.paddingBottom = 4;
  // Set after the spacing and padding, which decide where the rows go.
  list.SetCount(static_cast<int>(kPlayers.size()));
  list.SetScrollPosition(0);
}

}  // namespace

// The scene argument has no name because the canvases come from ui::MakeCanvas, which takes no
// scene.
void BuildUiPreviewScene(engine::Scene&) {
  Backdrop();
  GameObject& canvas = ui::MakeCanvas("Canvas", ui::Layer::kScreen);
  TopBar(canvas);

  // The top bar ends at 36 + 120 = 156 and the ribbon spans 186 to 336, so it overlaps the panel's
  // top edge at 262 by 74. The body starts 92 inside the panel, at 354, just clear of the ribbon.
  ui::Image& panel = ui::MakePanel(canvas, "Panel", Place::Fill(32, 262, 32, 26));
  ui::Image& ribbon =
      ui::MakeImage(canvas, "Ribbon", Place::At(Anchor::Top, {0, -186}, {700, 150}));
  ribbon.SetSliced(ui::Theme::kRibbon, {44, 42, 44, 56}, 1.2f);
  ui::MakeText(ribbon, "Title", Place::Fill(40, 8, 40, 34), Term("ui_preview_title"),
               TextStyle::Title());

  GameObject& body = ui::MakeObject(panel, "Body", Place::Fill(44, 92, 44, 50));
  ui::MakeText(body, "Tip", Place::Top(84, 0), Term("ui_preview_tip"),
               TextStyle::Body().Size(32).Tint(ui::Theme::kTextSoft));
  // Each offset must lie below the end of the section before it. They end at 398, 684, 930 and
  // 1130, and the next ones start at 414, 696, 948 and 1146.
  Buttons(body, 92);
  Fields(body, 414);
  Options(body, 696);
  Progress(body, 948);
  Leaderboard(body, 1146, 318);
  ui::Punch(*ribbon.GetComponent<ui::RectTransform>(), 0.06f, 0.5f);
}

}  // namespace golf
