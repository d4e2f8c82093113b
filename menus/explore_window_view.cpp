// Layout of the explore window: the planets row, the arrows and the level grid.
#include "core/game_manager_god.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/community_list.hpp"
#include "menus/explore_window.hpp"
#include "menus/menu_clips.hpp"
#include "menus/menu_seams.hpp"
#include "menus/menu_views.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/small_effects.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Color;

namespace {

// Side of a planet's square in canvas units. Neighbours stand 10.625 * 56 = 595 units apart, which
// leaves 225 units between two squares; a halo reaching 90 units out on each side still keeps 45
// units from the next one.
constexpr float kPlanetSize = 370;

// Template for one button of the grid. It builds the children and wires them into
// ExploreLevelButton, but knows no level: the number stays empty and the face locked until the
// button is given its state.
void BuildLevelButton(engine::GameObject& g) {
  auto& rect = g.AddComponent<ui::RectTransform>();
  // A grid cell is kCellHeight = 182 units high, so this size leaves 22 units between rows, into
  // which the par and coin icons hang.
  rect.sizeDelta = {160, 160};
  ui::Image& glow =
      ui::MakeImage(g, "Glow", ui::Place::Fill(-46, -46, -46, -46), ui::Theme::kGlow, {1, 1, 1, 0});
  // The glow reaches 46 units past the button, more than the gap to the next row, so as a raycast
  // target it could take taps meant for a neighbour.
  glow.raycastTarget = false;
  ui::Image& face = ui::MakeImage(g, "Face", ui::Place::Fill(), "art/ui/level_button_locked.png");
  auto& button = g.AddComponent<ui::Button>();
  button.targetGraphic = &face;
  button.pressedOffset = {0, -4};
  ui::TextStyle number = ui::TextStyle::Number();
  number.size = 70;
  number.outline = 0;
  number.shadow = {0, 0, 0, 0.25f};
  number.shadowOffset = {0, -4};
  ui::Text& label = ui::MakeText(g, "Number", ui::Place::Fill(0, 0, 0, 12), "", number);
  ui::Image& par =
      ui::MakeImage(g, "Par", ui::Place::At(ui::Anchor::BottomLeft, {-4, -18}, {70, 70}),
                    "art/ui/icons/star.png");
  par.preserveAspect = true;
  par.raycastTarget = false;
  ui::Image& coin =
      ui::MakeImage(g, "Coin", ui::Place::At(ui::Anchor::BottomRight, {4, -18}, {70, 70}),
                    "art/ui/icons/coin.png");
  coin.preserveAspect = true;
  coin.raycastTarget = false;

  auto& targets = g.AddComponent<PulseTargets>();
  targets.glow = &glow;
  auto& animator = g.AddComponent<engine::Animator>();
  animator.controller = LevelButtonClips();
  // Unscaled time keeps the button's clips running when the game clock is slowed or stopped.
  animator.unscaledTime = true;

  auto& level = g.AddComponent<ExploreLevelButton>();
  level.buttonImage = &face;
  level.parImage = &par;
  level.coinImage = &coin;
  level.levelNumber = &label;
  level.button = &button;
  level.animator = &animator;
  // The order matters, because Look::buttonSprite is an index into this list.
  level.buttonsSprites = {"art/ui/level_button_locked.png", "art/ui/level_button_open.png",
                          "art/ui/level_button_completed.png", "art/ui/level_button_perfect.png"};
  // Both entries are the same picture, so index 0 and 1 look alike here and only -1, no image,
  // makes a difference.
  level.parSprites = {"art/ui/icons/star.png", "art/ui/icons/star.png"};
  level.coinSprites = {"art/ui/icons/coin.png", "art/ui/icons/coin.png"};
  // There are three colours against four face sprites, so valid number colours are 0 to 2 and a
  // face index of 3 can't be reused for them.
  level.levelNumberColor = {Color::White(), Color::FromBytes(236, 255, 236),
                            Color::FromBytes(122, 62, 0)};
}

// Builds the row from the worlds the game manager holds at this moment. worldsRenderers,
// worldsTextures and planetLocks each get one entry per world in the same pass, so one world index
// fits all three; a new per-planet list has to be filled here too.
void BuildPlanets(engine::GameObject& window, ExploreGroup& explore) {
  engine::GameObject& area =
      ui::MakeObject(window, "Planets", ui::Place::At(ui::Anchor::Top, {0, -150}, {1080, 400}));
  // The row's own size is irrelevant: planets are placed from its centre, and moving this one
  // object moves them all.
  engine::GameObject& row = ui::MakeObject(area, "LogoGroups", ui::Place::Center({10, 10}));
  explore.logoGroups = row.GetComponent<ui::RectTransform>();
  GameManagerGod* gm = GameManagerGod::Instance;
  // Without a game manager the count is 0, so the loop is skipped and the Community planet lands
  // at x = 0.
  const int32_t count = gm != nullptr ? static_cast<int32_t>(gm->worlds.size()) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const WorldData& world = gm->worlds[static_cast<size_t>(i)];
    // Must match RowX, which gives the opposite offset. Planet 2 stands at 2 * 595 = 1190, and
    // RowX(2) = -21.25 row units is -1190 canvas units, which brings it to the middle.
    const float x =
        ExploreGroup::kPlanetSpacing * ExploreGroup::kCanvasPerUnit * static_cast<float>(i);
    engine::GameObject& planet =
        ui::MakeObject(row, "Planet", ui::Place::Center({kPlanetSize, kPlanetSize}, {x, 0}));
    ui::Image& halo = ui::MakeImage(planet, "Halo", ui::Place::Fill(-90, -90, -90, -90),
                                    ui::Theme::kGlow, {0.7f, 0.8f, 1, 0.45f});
    // None of the planet images takes raycasts; the row is moved with the arrows, not by tapping a
    // planet.
    halo.raycastTarget = false;
    // Now and then a gleam passes over the planets, each at its own moment.
    ui::Image& gleam = ui::MakeImage(planet, "Gleam", ui::Place::Fill(-60, -60, -60, -60),
                                     ui::Theme::kGlow, {1, 1, 1, 0});
    gleam.raycastTarget = false;
    planet.AddComponent<PulseTargets>().glow = &gleam;
    auto& shineAnimator = planet.AddComponent<engine::Animator>();
    shineAnimator.controller = ShineClips();
    shineAnimator.unscaledTime = true;
    planet.AddComponent<Shine>();
    ui::Image& picture = ui::MakeImage(planet, "Picture", ui::Place::Fill(), world.worldThumbnail);
    picture.preserveAspect = true;
    picture.raycastTarget = false;
    // The inner list allows several images per planet; here each world has just one.
    explore.worldsRenderers.push_back({&picture});
    explore.worldsTextures.push_back(world.worldThumbnail);
    ui::Image& lock =
        ui::MakeImage(planet, "Lock", ui::Place::Center({150, 150}), "art/ui/icons/lock.png");
    lock.preserveAspect = true;
    lock.raycastTarget = false;
    lock.gameObject().SetActive(false);
    explore.planetLocks.push_back(&lock.gameObject());
  }
  // The Community planet, after the last world; always open.
  const float communityX =
      ExploreGroup::kPlanetSpacing * ExploreGroup::kCanvasPerUnit * static_cast<float>(count);
  // It takes the row index right after the last world, so with four worlds it stands at 4 * 595 =
  // 2380. It gets no entry in the per-world lists, so its index is one past their end and must be
  // handled before they are read.
  engine::GameObject& community = ui::MakeObject(
      row, "CommunityPlanet", ui::Place::Center({kPlanetSize, kPlanetSize}, {communityX, 0}));
  ui::Image& communityHalo = ui::MakeImage(community, "Halo", ui::Place::Fill(-90, -90, -90, -90),
                                           ui::Theme::kGlow, {1, 0.85f, 0.5f, 0.4f});
  communityHalo.raycastTarget = false;
  ui::Image& communityPicture =
      ui::MakeImage(community, "Picture", ui::Place::Fill(), CommunityList::kPicture);
  communityPicture.preserveAspect = true;
  communityPicture.raycastTarget = false;

  // The arrows belong to the area and not to the row, so they stay in place while the planets
  // glide.
  ui::Button& left =
      ui::MakeIconButton(area, "LeftArrow", ui::Place::At(ui::Anchor::Left, {26, 0}, {130, 130}),
                         "art/ui/icons/arrow_left.png", ui::ButtonStyle::Purple);
  ui::Button& right =
      ui::MakeIconButton(area, "RightArrow", ui::Place::At(ui::Anchor::Right, {-26, 0}, {130, 130}),
                         "art/ui/icons/arrow_right.png", ui::ButtonStyle::Purple);
  left.onClick.AddListener([&explore] { explore.ChangePLanet(-1); });
  right.onClick.AddListener([&explore] { explore.ChangePLanet(1); });
  explore.leftArrow = &left.gameObject();
  explore.rightArrow = &right.gameObject();
}

// Builds two panels on the same rectangle, the level grid and the quests. The quests panel starts
// hidden, so the grid is what shows at first.
void BuildLevelsPanel(engine::GameObject& window, ExploreGroup& explore) {
  ui::Image& panel = ui::MakePanel(window, "LevelsPanel", ui::Place::Fill(36, 652, 36, 26));
  explore.levelsPanel = &panel.gameObject();
  engine::GameObject& view = ui::MakeObject(panel, "Viewport", ui::Place::Fill(14, 20, 14, 20));
  view.AddComponent<ui::Image>().color = Color::Clear();  // drags start between buttons too
  view.AddComponent<ui::RectMask>();
  engine::GameObject& content = ui::MakeObject(view, "ButtonsGroupContent", ui::Place::Top(480));
  auto& scroll = view.AddComponent<ui::ScrollRect>();
  scroll.viewport = view.GetComponent<ui::RectTransform>();
  scroll.content = content.GetComponent<ui::RectTransform>();
  explore.buttonsGroupContent = &content;
  // Stores the function itself and creates nothing yet; the buttons are made when the template is
  // instantiated, and the pool in ExploreGroup keeps them.
  explore.buttonTemplate = BuildLevelButton;

  ui::Image& quests = ui::MakePanel(window, "QuestPanel", ui::Place::Fill(36, 652, 36, 26));
  // The ribbon rises 50 units above the panel's top at 652, to about 602, while the progress pill
  // spans 560 to 634. They overlap, which is why the pill can't stay visible with this panel.
  MakeRibbonTitle(quests, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, 50}, {560, 120}),
                  ui::Term("quests"));
  // The hook is optional. When set, it supplies the panel's content; otherwise a plain caption
  // fills the space.
  if (MenuHooks().buildQuestPanel) {
    MenuHooks().buildQuestPanel(quests.gameObject());
  } else {
    ui::TextStyle caption = ui::TextStyle::Body();
    caption.color = ui::Theme::kTextSoft;
    ui::MakeText(quests, "Caption", ui::Place::Fill(70, 140, 70, 140), ui::Term("quests_caption"),
                 caption);
  }
  explore.questPanel = &quests.gameObject();
  quests.gameObject().SetActive(false);
}

}  // namespace

// Adds the ExploreGroup first, because the builders below store their objects in it and their
// click handlers refer to it. The handlers capture it by reference, so the buttons must not
// outlive the window's component.
ExploreGroup& BuildExploreWindow(engine::GameObject& window) {
  auto& explore = window.AddComponent<ExploreGroup>();
  ui::Button& quest = ui::MakeIconLabelButton(
      window, "QuestButton", ui::Place::At(ui::Anchor::TopLeft, {30, -6}, {230, 104}),
      "art/ui/icons/star.png", ui::Term("quests"), ui::ButtonStyle::Grey);
  quest.onClick.AddListener([&explore] { explore.ToggleQuestPanel(); });
  explore.questPanelBtn = quest.targetGraphic.get();
  // Made without a sprite, since the name to show depends on the world in the middle of the row.
  ui::Image& name =
      ui::MakeImage(window, "WorldName", ui::Place::At(ui::Anchor::Top, {60, 0}, {560, 140}));
  name.preserveAspect = true;
  name.raycastTarget = false;
  name.localised = true;
  explore.worldNameImage = &name;
  ui::Text& communityTitle =
      ui::MakeText(window, "CommunityTitle", ui::Place::At(ui::Anchor::Top, {60, -14}, {560, 112}),
                   ui::Term("community_world"), ui::TextStyle::Title().Size(64).Fit(36));
  explore.communityTitle = &communityTitle.gameObject();
  // The title shares its spot with the world name picture, so only one of them should be visible;
  // the world name is the starting choice.
  communityTitle.gameObject().SetActive(false);
  BuildPlanets(window, explore);

  // Fills the gap between the planets, which end at 150 + 400 = 550, and the panels, which begin
  // at 652: the pill covers 560 to 634.
  engine::GameObject& progress =
      ui::MakeObject(window, "Progress", ui::Place::At(ui::Anchor::Top, {0, -560}, {320, 74}));
  explore.progressPill = &progress;
  ui::Image& back = progress.AddComponent<ui::Image>();
  ui::Theme::ApplyPanel(back, ui::PanelStyle::Pill);
  back.raycastTarget = false;
  ui::Image& check = ui::MakeImage(
      progress, "Check", ui::Place::At(ui::Anchor::Left, {10, 0}, {60, 60}), ui::Theme::kCheckMark);
  check.raycastTarget = false;
  ui::TextStyle count = ui::TextStyle::Number();
  count.size = 40;
  count.outline = 3;
  explore.worldProgress =
      &ui::MakeText(progress, "Count", ui::Place::Fill(70, 0, 20, 0), "", count);

  BuildLevelsPanel(window, explore);
  BuildCommunityPanel(window, explore);
  return explore;
}

}  // namespace golf
