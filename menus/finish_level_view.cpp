// Layout of the finish-level screen.
#include <fmt/format.h>

#include "engine/anim/animator.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/menu_clips.hpp"
#include "menus/menu_widgets.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::Vector2;

namespace {

// Builds one goal row and returns a struct of pointers into it; the objects themselves hang under
// the parent, so the struct can be copied freely. The y value is the offset from the parent's top
// edge. The info text starts empty and the row starts hidden, so whoever shows it must fill in the
// text first.
FinishLevelCanvas::GoalBar MakeGoalBar(ui::Parent parent, const char* name, float y,
                                       const std::string& icon, const ui::Label& title) {
  FinishLevelCanvas::GoalBar bar;
  engine::GameObject& group =
      ui::MakeObject(parent, name, ui::Place::At(ui::Anchor::Top, {0, y}, {820, 168}));
  bar.group = &group;
  ui::Image& back = ui::MakeImage(group, "Background", ui::Place::Fill());
  back.SetSliced("art/ui/buttons/button_grey_normal.png", {34, 34, 34, 46}, 1.0f);
  bar.background = &back;
  // Taller than the row (230 against 168), so the light spills over its edges. Its alpha starts at
  // 0, which keeps it unseen until something raises it, and it is made before the icon so that it
  // lies behind it.
  ui::Image& glow =
      ui::MakeImage(group, "Glow", ui::Place::At(ui::Anchor::Left, {-30, 4}, {230, 230}),
                    ui::Theme::kGlow, {1, 1, 1, 0});
  glow.raycastTarget = false;
  bar.icon =
      &ui::MakeImage(group, "Icon", ui::Place::At(ui::Anchor::Left, {28, 6}, {116, 116}), icon);
  bar.icon->preserveAspect = true;
  bar.icon->raycastTarget = false;

  // The title stays on one line and shrinks from 50 down to 26 to fit, because a translated term
  // can be much longer than the English one.
  ui::TextStyle titleStyle = ui::TextStyle::Heading();
  titleStyle.size = 50;
  titleStyle.align = ui::TextAlign::LowerLeft;
  titleStyle.wrap = false;
  titleStyle.bestFit = true;
  titleStyle.minSize = 26;
  titleStyle.outline = 4;
  bar.title = &ui::MakeText(group, "Title", ui::Place::Fill(168, 22, 240, 86), title, titleStyle);
  ui::TextStyle infoStyle = ui::TextStyle::Caption();
  infoStyle.font = "bodyBold";
  infoStyle.size = 34;
  infoStyle.color = engine::Color::White();
  infoStyle.align = ui::TextAlign::UpperLeft;
  infoStyle.outline = 3;
  infoStyle.outlineColor = MenuColors::kInk;
  bar.info = &ui::MakeText(group, "Info", ui::Place::Fill(170, 88, 240, 20), "", infoStyle);

  // The coin and its amount share one object, so the reward can be shown or hidden without
  // touching the rest of the row.
  engine::GameObject& coins =
      ui::MakeObject(group, "CoinGroup", ui::Place::At(ui::Anchor::Right, {-26, 6}, {220, 100}));
  bar.coinGroup = &coins;
  bar.coinImage = &ui::MakeImage(coins, "Coin", ui::Place::At(ui::Anchor::Left, {0, 0}, {92, 92}),
                                 "art/ui/icons/coin.png");
  bar.coinImage->preserveAspect = true;
  bar.coinImage->raycastTarget = false;
  ui::TextStyle amount = ui::TextStyle::Number();
  amount.size = 52;
  amount.align = ui::TextAlign::MiddleLeft;
  amount.color = engine::Color::White();
  // fmt: g++ 12 at -O3 reports a false -Wrestrict overlap in "+" + std::to_string().
  bar.coinAmount = &ui::MakeText(coins, "Amount", ui::Place::Fill(100, 0, 0, 0),
                                 fmt::format("+{}", FinishLevelCanvas::kGoalCoins), amount);

  auto& targets = group.AddComponent<PulseTargets>();
  targets.glow = &glow;
  targets.face = bar.icon;
  auto& animator = group.AddComponent<engine::Animator>();
  animator.controller = GoalBarClips();
  // Runs on unscaled time, so the row still animates while game time is slowed or stopped.
  animator.unscaledTime = true;
  bar.colorAnimator = &animator;
  group.SetActive(false);
  return bar;
}

}  // namespace

// Builds the whole screen and returns its component, which belongs to the new canvas object. The
// address leaves the lambda through `made`, so BuildAsOne has to run the lambda before it returns.
// Only the "Screen" child ends up hidden; the root that carries the component stays active.
FinishLevelCanvas& MakeFinishLevelCanvas() {
  FinishLevelCanvas* made = nullptr;
  BuildAsOne([&made] {
    // The in-game canvas sorts at kScreen, so the extra 20 puts this screen above it.
    engine::GameObject& root = ui::MakeCanvas("FinishLevelCanvas", ui::Layer::kScreen + 20);
    auto& canvas = root.AddComponent<FinishLevelCanvas>();
    made = &canvas;
    canvas.barColors = {MenuColors::kGoalNow, MenuColors::kGoalMissed, MenuColors::kGoalBefore};

    engine::GameObject& screen = ui::MakeObject(root, "Screen", ui::Place::Fill());
    canvas.screen = &screen;
    ui::MakeImage(screen, "Dim", ui::Place::Fill(), {}, ui::Theme::kDim);

    CounterPill coins = MakeCounterPill(screen, "TotalCoins",
                                        ui::Place::At(ui::Anchor::TopLeft, {70, -60}, {300, 92}),
                                        "art/ui/icons/coin.png");
    canvas.totalCoinGroup = coins.group;
    canvas.coinLabel = coins.value;
    // The target is the coin icon inside the pill, not the pill itself, so its position is that of
    // the drawn coin.
    canvas.coinTarget = coins.icon->GetComponent<ui::RectTransform>();
    CounterPill stars = MakeCounterPill(screen, "TotalStars",
                                        ui::Place::At(ui::Anchor::TopRight, {-40, -60}, {300, 92}),
                                        "art/ui/icons/diamond.png");
    canvas.totalStarsGroup = stars.group;
    canvas.starsLabel = stars.value;

    ui::Image& window = ui::MakePanel(screen, "Window", ui::Place::Center({940, 1180}, {0, -10}));
    // Positive y lifts the thumbnail over the window's top edge; the ribbon, the stroke line and
    // the rows use negative y to go down into the window.
    ui::Image& thumb = ui::MakeImage(window, "WorldThumbnail",
                                     ui::Place::At(ui::Anchor::Top, {0, 175}, {300, 300}));
    thumb.preserveAspect = true;
    canvas.worldThumbnail = &thumb;
    canvas.levelTitle = &MakeRibbonTitle(
        window, "Ribbon", ui::Place::At(ui::Anchor::Top, {0, -140}, {700, 130}), ui::Term("level"));

    ui::TextStyle strokes = ui::TextStyle::Heading();
    strokes.size = 46;
    strokes.wrap = false;
    strokes.bestFit = true;
    strokes.minSize = 28;
    strokes.color = ui::Theme::kTextSoft;
    canvas.strokesTaken = &ui::MakeText(
        window, "StrokesTaken", ui::Place::At(ui::Anchor::Top, {0, -282}, {760, 64}), "", strokes);

    // The rows are stored by goal constant, not by build order. Their offsets step by 186, which
    // is the row height of 168 plus a gap of 18; a new row height needs new offsets here.
    canvas.bars[FinishLevelCanvas::kLevelComplete] = MakeGoalBar(
        window, "LevelCompleteBar", -362, "art/sprites/flag.png", ui::Term("levelcompleted"));
    canvas.bars[FinishLevelCanvas::kPar] =
        MakeGoalBar(window, "ParBar", -548, "art/ui/icons/star.png", ui::Term("winpar"));
    canvas.bars[FinishLevelCanvas::kCoins] =
        MakeGoalBar(window, "CoinsBar", -734, "art/sprites/coin.png", ui::Term("collectstars"));

    ui::Button& home = ui::MakeIconButton(window, "HomeButton",
                                          ui::Place::At(ui::Anchor::Bottom, {-310, 70}, {160, 160}),
                                          "art/ui/icons/home.png", ui::ButtonStyle::Purple);
    ui::Button& retry = ui::MakeIconButton(
        window, "RetryButton", ui::Place::At(ui::Anchor::Bottom, {-130, 70}, {160, 160}),
        "art/ui/icons/restart.png", ui::ButtonStyle::Blue);
    ui::Button& next = ui::MakeIconLabelButton(
        window, "NextButton", ui::Place::At(ui::Anchor::Bottom, {175, 70}, {390, 160}),
        "art/ui/icons/next.png", ui::Term("next"), ui::ButtonStyle::Green);
    canvas.homeButton = &home;
    canvas.retryButton = &retry;
    canvas.nextButton = &next;
    // The capture refers to the component, not to a local of this function, so it stays valid
    // after the build. The buttons sit under the same root as the component.
    home.onClick.AddListener([&canvas] { canvas.Home(); });
    retry.onClick.AddListener([&canvas] { canvas.Retry(); });
    next.onClick.AddListener([&canvas] { canvas.NextScene(); });

    // Placed on the screen rather than in the window, and hidden on its own, so the offer can
    // appear independently of the three main buttons.
    ui::Button& box = ui::MakeIconLabelButton(
        screen, "CharBoxButton", ui::Place::At(ui::Anchor::Bottom, {0, 60}, {560, 130}),
        "art/ui/icons/play.png", ui::Term("freecharbox"), ui::ButtonStyle::Orange);
    box.onClick.AddListener([&canvas] { canvas.OpenCharBox(); });
    canvas.charBoxGroup = &box.gameObject();
    box.gameObject().SetActive(false);
    screen.SetActive(false);
  });
  return *made;
}

}  // namespace golf
