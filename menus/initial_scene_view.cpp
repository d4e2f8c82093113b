// Layout of the main menu.
#include <string>

#include "engine/ui/progress_bar.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_button.hpp"
#include "menus/menu_seams.hpp"
#include "menus/menu_views.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/universe.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

constexpr float kTopBar = 190;
// Space kept free below the windows. The bar itself is 40 less, 210 high, which leaves a gap
// between it and the window above.
constexpr float kBottomBar = 250;
constexpr float kButtonWidth = 172;

// One row per window. The name is used for the window object and, with "Button" added, for its
// button; the term is the text key of the title.
struct WindowLook {
  WindowType type;
  const char* name;
  const char* icon;
  const char* term;
};

// Rows must stay in the order of the WindowType values, because BuildPlaceholderWindow uses the
// type as an index. The same order places the buttons from left to right.
constexpr WindowLook kWindows[kWindowCount] = {
    {WindowType::Shop, "ShopWindow", "art/ui/icons/diamond.png", "menu_shop"},
    {WindowType::Customize, "CustomizeWindow", "art/characters/char_tavio_thumb.png",
     "menu_customize"},
    {WindowType::Explore, "ExploreWindow", "art/backgrounds/planet_small.png", "menu_explore"},
    {WindowType::Versus, "VersusWindow", "art/worlds/versus_0/thumbnail.png", "menu_versus"},
    {WindowType::Leaderboards, "LeaderboardsWindow", "art/ui/icons/trophy.png",
     "menu_leaderboards"},
    {WindowType::Settings, "SettingsWindow", "art/ui/icons/settings.png", "menu_settings"},
};

// Windows whose buttons the scene authors locked; the menu unlocks some of them at start.
bool AuthoredLocked(WindowType type) {
  return type == WindowType::Shop || type == WindowType::Versus || type == WindowType::Leaderboards;
}

// Builds one bar button and hands its parts to the MenuButton component, which keeps plain
// pointers to them. The button starts unselected, with its title hidden.
MenuButton& MakeMenuButton(ui::Parent bar, const WindowLook& look, int index) {
  // Centres the row on the middle of the bar. With six buttons the step is 172 + 4 = 176, so index
  // 0 lands at -2.5 * 176 = -440 and index 5 at 440.
  const float x = (static_cast<float>(index) - (kWindowCount - 1) / 2.0f) * (kButtonWidth + 4);
  engine::GameObject& root =
      ui::MakeObject(bar, std::string(look.name) + "Button",
                     ui::Place::At(ui::Anchor::Bottom, {x, 26}, {kButtonWidth, 200}));
  auto& menu = root.AddComponent<MenuButton>();
  menu.windowType = look.type;
  ui::Image& background =
      ui::MakeImage(root, "Background",
                    ui::Place::At(ui::Anchor::Bottom, {0, 0}, {kButtonWidth, menu.minHeight}));
  background.SetSliced("art/ui/buttons/button_grey_normal.png", {34, 34, 34, 46}, 1.0f);
  background.color = menu.purpleColor;
  menu.background = &background;
  auto& button = root.AddComponent<ui::Button>();
  button.targetGraphic = &background;
  button.pressedOffset = {0, 0};
  menu.button = &button;
  ui::Image& icon = ui::MakeImage(background, "Icon",
                                  ui::Place::At(ui::Anchor::Top, {0, -18}, {104, 104}), look.icon);
  icon.preserveAspect = true;
  // Lets taps through to the background, which is the button's target graphic.
  icon.raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::ButtonLabel();
  style.size = 30;
  style.minSize = 18;
  style.outline = 3;
  style.outlineColor = Color::FromBytes(20, 80, 40);
  ui::Text& title = ui::MakeText(
      background, "Title", ui::Place::At(ui::Anchor::Bottom, {0, 14}, {kButtonWidth - 16, 42}),
      ui::Term(look.term), style);
  menu.title = &title.gameObject();
  // Only the icon shows at first; the title object is kept in the component so that it can be
  // switched on.
  title.gameObject().SetActive(false);
  if (AuthoredLocked(look.type)) {
    // Sits on the root after the background, so it is drawn over the whole button and dims it. The
    // padlock is its child and is shown or hidden with it.
    ui::Image& lock = ui::MakeImage(
        root, "Lock", ui::Place::At(ui::Anchor::Bottom, {0, 0}, {kButtonWidth, menu.minHeight}), {},
        Color{0.05f, 0.03f, 0.15f, 0.6f});
    ui::Image& padlock =
        ui::MakeImage(lock, "Icon", ui::Place::Center({80, 80}), "art/ui/icons/lock.png");
    padlock.preserveAspect = true;
    padlock.raycastTarget = false;
    menu.lockPanel = &lock.gameObject();
    // The lock panel is only the look; this is what stops the press. Unlocking has to undo both.
    button.SetInteractable(false);
  }
  return menu;
}

}  // namespace

void BuildPlaceholderWindow(engine::GameObject& window, WindowType type) {
  const WindowLook& look = kWindows[static_cast<int>(type)];
  ui::Image& panel = ui::MakePanel(window, "Panel", ui::Place::Fill(40, 130, 40, 40));
  MakeRibbonTitle(panel, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 66}, {640, 132}),
                  ui::Term(look.term));
  // Glow and icon share a centre, so the glow is made first to stay behind the icon.
  ui::Image& glow = ui::MakeImage(panel, "Glow", ui::Place::Center({520, 520}, {0, 150}),
                                  ui::Theme::kGlow, {0.7f, 0.75f, 1, 0.5f});
  glow.raycastTarget = false;
  ui::Image& icon =
      ui::MakeImage(panel, "Icon", ui::Place::Center({300, 300}, {0, 150}), look.icon);
  icon.preserveAspect = true;
  icon.raycastTarget = false;
  ui::TextStyle caption = ui::TextStyle::Body();
  caption.size = 44;
  caption.color = ui::Theme::kTextSoft;
  ui::MakeText(panel, "Caption", ui::Place::Center({760, 260}, {0, -200}),
               ui::Term(std::string(look.term) + "_caption"), caption);
}

// Creates the backdrop and the canvas, then fills in the manager's pointers. Creation order
// matters, since later siblings are drawn over earlier ones: windows, top bar, menu bar, buttons,
// overlay.
InitialSceneManager& BuildMainMenu(engine::Scene& scene) {
  scene.CreateObject("Universe").AddComponent<Universe>();
  engine::GameObject& canvas = ui::MakeCanvas("MainCanvas", ui::Layer::kScreen);
  auto& menu = canvas.AddComponent<InitialSceneManager>();
  menu.mainCanvas = &canvas;

  for (const WindowLook& look : kWindows) {
    engine::GameObject& window =
        ui::MakeObject(canvas, look.name, ui::Place::Fill(0, kTopBar, 0, kBottomBar));
    // A builder registered for the type replaces the placeholder. Explore is tested first, so a
    // hook set for it is not used.
    const auto& builder = MenuHooks().windowBuilders[static_cast<size_t>(look.type)];
    if (look.type == WindowType::Explore)
      BuildExploreWindow(window);
    else if (builder)
      builder(window);
    else
      BuildPlaceholderWindow(window, look.type);
    // Windows are all built hidden; ChangeMenuScreen shows the first one when the manager starts.
    window.SetActive(false);
    menu.screenGroup[static_cast<size_t>(look.type)] = &window;
  }

  engine::GameObject& top = ui::MakeObject(canvas, "TopBar", ui::Place::Top(kTopBar));
  CounterPill coins = MakeCounterPill(
      top, "Coins", ui::Place::At(ui::Anchor::Left, {90, -6}, {330, 100}), "art/ui/icons/coin.png");
  CounterPill diamonds =
      MakeCounterPill(top, "Diamonds", ui::Place::At(ui::Anchor::Right, {-40, -6}, {290, 100}),
                      "art/ui/icons/diamond.png");
  menu.coinsLabel = coins.value;
  menu.diamondsLabel = diamonds.value;

  ui::Image& bar =
      ui::MakePanel(canvas, "MenuBar", ui::Place::Bottom(kBottomBar - 40), ui::PanelStyle::Inset);
  // Makes the bar itself take taps that land in the gaps between buttons.
  bar.raycastTarget = true;
  for (int i = 0; i < kWindowCount; ++i) {
    // The parent is the canvas, not the bar: a button starts at 26 and is 200 high, so it reaches
    // 226 and stands out above the 210 bar.
    MenuButton& b = MakeMenuButton(canvas, kWindows[i], i);
    menu.menuButtons[static_cast<size_t>(kWindows[i].type)] = &b;
  }

  // Made last so that it covers the windows and the buttons when shown.
  menu.blockOverlay = &ui::MakeOverlay(canvas, "BlockCanvas");
  return menu;
}

}  // namespace golf
