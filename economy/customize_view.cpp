// Layout of the customise window.
#include "economy/customize_group.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

// Elements hung from the top add about half their height to it: the 360 high club picture is
// placed at -410 + 180 = -230, which brings its middle to -410.
constexpr float kPictureY = -410;  // centre of the figure and the club picture, from the top

// Returns the background rather than the button, because CustomizeGroup tints it to mark the open
// tab. The preview picture is handed back through `preview` and gets its sprite later, from
// ShowPreviews.
ui::Image& MakeTab(engine::GameObject& window, const char* name, float x, const char* term,
                   ui::Image*& preview, std::function<void()> onPress) {
  engine::GameObject& root =
      ui::MakeObject(window, name, ui::Place::At(ui::Anchor::Top, {x, -10}, {480, 150}));
  ui::Image& back = ui::MakeImage(root, "Background", ui::Place::Fill());
  back.SetSliced("art/ui/buttons/button_grey_normal.png", {34, 34, 34, 46}, 1.0f);
  auto& button = root.AddComponent<ui::Button>();
  button.targetGraphic = &back;
  button.onClick.AddListener(std::move(onPress));
  preview = &ui::MakeImage(back, "Preview", ui::Place::At(ui::Anchor::Left, {24, 4}, {110, 110}));
  preview->preserveAspect = true;
  // The picture lies over the button and must not catch the press meant for it.
  preview->raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::ButtonLabel();
  style.size = 46;
  style.outlineColor = Color::FromBytes(20, 12, 56);
  // The left inset of 150 keeps the title clear of the preview, which ends at 24 + 110 = 134.
  ui::MakeText(back, "Title", ui::Place::Fill(150, 10, 20, 24), ui::Term(term), style);
  return back;
}

// Made empty; the text is filled in when an item is shown.
ui::Text& MakeLine(ui::Parent parent, const char* name, float y, float height,
                   const ui::TextStyle& style, float width = 860) {
  return ui::MakeText(parent, name, ui::Place::At(ui::Anchor::Top, {0, y}, {width, height}), "",
                      style);
}

// Takes the place of a select button while the shown item is the one in use. Only the object is
// returned, since the group just shows or hides it. The label starts at 100, past the check mark's
// end at 24 + 70 = 94.
engine::GameObject& MakeSelectedMark(ui::Parent parent, const ui::Place& place) {
  ui::Image& mark = ui::MakePanel(parent, "Selected", place, ui::PanelStyle::Pill);
  mark.raycastTarget = false;
  ui::Image& check = ui::MakeImage(
      mark, "Check", ui::Place::At(ui::Anchor::Left, {24, 0}, {70, 70}), ui::Theme::kCheckMark);
  check.raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::ButtonLabel();
  style.size = 44;
  style.color = ui::Theme::kGreen;
  ui::MakeText(mark, "Label", ui::Place::Fill(100, 10, 30, 10), ui::Term("customize_in_use"),
               style);
  return mark.gameObject();
}

// Builds the character tab's widgets and stores in `group` those that SetCharacterScreen changes.
// The ribbon, rarity and description stay blank until it runs.
void BuildCharacterGroup(ui::Image& panel, CustomizeGroup& group) {
  engine::GameObject& chars = ui::MakeObject(panel, "CharacterGroup", ui::Place::Fill());
  group.characterGroup = &chars;
  group.charName =
      &MakeRibbonTitle(chars, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {700, 136}), "");
  ui::TextStyle rarity = ui::TextStyle::Heading();
  rarity.size = 40;
  rarity.outline = 4;
  group.charRarity = &MakeLine(chars, "Rarity", -96, 56, rarity);
  ui::Image& glow =
      ui::MakeImage(chars, "Glow", ui::Place::At(ui::Anchor::Top, {0, kPictureY + 300}, {600, 600}),
                    ui::Theme::kGlow, {0.7f, 0.75f, 1, 0.55f});
  glow.raycastTarget = false;
  // Left empty here: SetCharacterScreen clears it and makes the figure inside it, so anything else
  // put under this object would be destroyed on the next redraw.
  group.figureAnchor = &ui::MakeObject(
      chars, "FigureAnchor", ui::Place::At(ui::Anchor::Top, {0, kPictureY + 205}, {400, 400}));
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 38;
  body.color = ui::Theme::kTextSoft;
  group.charDescription = &MakeLine(chars, "Description", -770, 230, body);
  ui::Button& select =
      ui::MakeButton(chars, "SelectButton", ui::Place::At(ui::Anchor::Bottom, {0, 50}, {520, 150}),
                     ui::Term("customize_select"), ui::ButtonStyle::Green);
  // Keeps a reference to the group, which therefore has to outlive the button; both belong to the
  // same window.
  select.onClick.AddListener([&group] { group.SelectChar(); });
  group.selectButtonChar = &select.gameObject();
  // Lower than the button but on the same centre line: 60 + 130 / 2 and 50 + 150 / 2 are both 125,
  // so the swap does not shift the row.
  group.selectedChar =
      &MakeSelectedMark(chars, ui::Place::At(ui::Anchor::Bottom, {0, 60}, {520, 130}));
}

// The club counterpart of BuildCharacterGroup. Its bottom row has two columns, upgrade on the left
// and select on the right, and each holds a button and a mark that replaces it.
void BuildClubGroup(ui::Image& panel, CustomizeGroup& group) {
  engine::GameObject& clubs = ui::MakeObject(panel, "ClubGroup", ui::Place::Fill());
  group.clubGroup = &clubs;
  group.clubName =
      &MakeRibbonTitle(clubs, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {700, 136}), "");
  ui::TextStyle rarity = ui::TextStyle::Heading();
  rarity.size = 40;
  rarity.outline = 4;
  // Rarity and level share one line: two boxes 400 wide, centred at -200 and 200, cover -400 to
  // 400, with the texts pushed to the outer edges.
  rarity.align = ui::TextAlign::MiddleLeft;
  group.clubRarity = &ui::MakeText(
      clubs, "Rarity", ui::Place::At(ui::Anchor::Top, {-200, -96}, {400, 56}), "", rarity);
  ui::TextStyle level = rarity;
  level.align = ui::TextAlign::MiddleRight;
  level.color = ui::Theme::kTextLight;
  group.clubLevel = &ui::MakeText(clubs, "Level",
                                  ui::Place::At(ui::Anchor::Top, {200, -96}, {400, 56}), "", level);
  ui::Image& glow =
      ui::MakeImage(clubs, "Glow", ui::Place::At(ui::Anchor::Top, {0, kPictureY + 280}, {520, 520}),
                    ui::Theme::kGlow, {1, 0.85f, 1, 0.5f});
  glow.raycastTarget = false;
  group.clubImage = &ui::MakeImage(
      clubs, "ClubImage", ui::Place::At(ui::Anchor::Top, {0, kPictureY + 180}, {180, 360}));
  group.clubImage->preserveAspect = true;
  group.clubImage->raycastTarget = false;
  // SetClubScreen fills the panel only if its `group` pointer is set, so the returned struct has
  // to be stored.
  group.stats =
      MakeClubStatsPanel(clubs, "Stats", ui::Place::At(ui::Anchor::Top, {0, -700}, {880, 270}));

  // At 430 wide and centred on -225, the button spans -440 to -10; the select button mirrors it
  // from 10 to 440, which leaves a gap of 20.
  ui::Button& upgrade = ui::MakeButton(clubs, "UpgradeButton",
                                       ui::Place::At(ui::Anchor::Bottom, {-225, 50}, {430, 150}),
                                       "", ui::ButtonStyle::Orange);
  // The button's own label is hidden because a word and a price tag, stacked, take its place.
  if (upgrade.label) upgrade.label->gameObject().SetActive(false);
  ui::TextStyle word = ui::TextStyle::ButtonLabel();
  word.size = 36;
  ui::MakeText(upgrade, "Word", ui::Place::At(ui::Anchor::Top, {0, -16}, {380, 50}),
               ui::Term("customize_upgrade"), word);
  PriceTag price =
      MakePriceTag(upgrade, "Price", ui::Place::At(ui::Anchor::Top, {-10, -66}, {200, 56}), 44);
  // Only the number is kept, as SetClubScreen rewrites it for each club and level.
  group.upgradePrice = price.amount;
  group.upgradeButton = &upgrade;
  // Sits in the upgrade button's column, on the same centre line. SetClubScreen shows one or the
  // other, depending on whether the club can still grow.
  engine::GameObject& top =
      ui::MakeObject(clubs, "MaxLevel", ui::Place::At(ui::Anchor::Bottom, {-225, 60}, {430, 130}));
  ui::Image& topBack = top.AddComponent<ui::Image>();
  ui::Theme::ApplyPanel(topBack, ui::PanelStyle::Pill);
  topBack.raycastTarget = false;
  ui::TextStyle max = ui::TextStyle::ButtonLabel();
  max.size = 40;
  max.color = ui::Theme::kGold;
  ui::MakeText(top, "Label", ui::Place::Fill(20, 10, 20, 10), ui::Term("customize_max_level"), max);
  group.maxLevelMark = &top;

  ui::Button& select = ui::MakeButton(clubs, "SelectButton",
                                      ui::Place::At(ui::Anchor::Bottom, {225, 50}, {430, 150}),
                                      ui::Term("customize_select"), ui::ButtonStyle::Green);
  // The same handler as on the character tab; SelectChar tells the two apart by the open tab.
  select.onClick.AddListener([&group] { group.SelectChar(); });
  group.selectButton = &select.gameObject();
  group.selected =
      &MakeSelectedMark(clubs, ui::Place::At(ui::Anchor::Bottom, {225, 60}, {430, 130}));
}

}  // namespace

// Adds the group to `window` and builds its widgets in one BuildAsOne step. CustomizeGroup skips
// null widgets, so if it were enabled before they are wired, it would leave them blank. `made` is
// read after the step, so the lambda has to have run by then.
CustomizeGroup& BuildCustomizeWindow(engine::GameObject& window) {
  CustomizeGroup* made = nullptr;
  BuildAsOne([&] {
    auto& group = window.AddComponent<CustomizeGroup>();
    made = &group;
    // Pressing a tab passes false, the full switch with colours, groups and sound. The tabs are
    // 480 wide and centred on -250 and 250, so they stand 20 apart.
    group.charTabButton =
        &MakeTab(window, "CharacterTab", -250, "customize_characters", group.charPreview,
                 [&group] { group.SetCharacterScreen(false); });
    group.clubTabButton = &MakeTab(window, "ClubTab", 250, "customize_clubs", group.clubPreview,
                                   [&group] { group.SetClubScreen(false); });
    ui::Image& panel = ui::MakePanel(window, "Panel", ui::Place::Fill(36, 262, 36, 20));
    BuildCharacterGroup(panel, group);
    BuildClubGroup(panel, group);

    // The arrows belong to the panel, not to either group, so they stay when the tabs hide one
    // group and show the other. Their middle is at kPictureY: -345 - 130 / 2 = -410.
    ui::Button& left = ui::MakeIconButton(
        panel, "LeftArrow", ui::Place::At(ui::Anchor::TopLeft, {30, kPictureY + 65}, {130, 130}),
        "art/ui/icons/arrow_left.png", ui::ButtonStyle::Purple);
    ui::Button& right = ui::MakeIconButton(
        panel, "RightArrow", ui::Place::At(ui::Anchor::TopRight, {-30, kPictureY + 65}, {130, 130}),
        "art/ui/icons/arrow_right.png", ui::ButtonStyle::Purple);
    left.onClick.AddListener([&group] { group.PressedLefttArrow(); });
    right.onClick.AddListener([&group] { group.PressedRightArrow(); });
    group.leftArrow = &left.gameObject();
    group.rightArrow = &right.gameObject();

    // One square per owned item, up to ten; the current one is larger.
    engine::GameObject& squares =
        ui::MakeObject(panel, "MiniSquares", ui::Place::At(ui::Anchor::Top, {0, -640}, {700, 64}));
    constexpr int kSquares = 10;
    for (int i = 0; i < kSquares; ++i) {
      // The step equals CustomizeGroup::kSquareStep. Ten squares run from -4.5 * 68 = -306 to 306,
      // and an enlarged one at the end reaches 336, within the row's half width of 350.
      // UpdateSquares moves them again to centre the number owned.
      const float x = (static_cast<float>(i) - (kSquares - 1) / 2.0f) * 68;
      ui::Image& square =
          ui::MakeImage(squares, "Square" + std::to_string(i), ui::Place::Center({30, 30}, {x, 0}),
                        group.unlockedMiniSquare);
      square.raycastTarget = false;
      // The order matters: UpdateSquares takes a square's index here as the item's place in the
      // owned list.
      group.miniSquares.push_back(&square);
    }
  });
  return *made;
}

}  // namespace golf
