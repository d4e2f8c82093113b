// Layout of the loading screen.
#include "engine/platform/random.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_views.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/universe.hpp"

namespace golf {

namespace ui = engine::ui;

// Lays out the screen only; it adds no LoadingSceneManager, so building it does not start the
// scene change.
void BuildLoadingScreen(engine::Scene& scene) {
  auto& universe = scene.CreateObject("Universe").AddComponent<Universe>();
  universe.vel = 8;  // a brisker drift while the next scene loads
  engine::GameObject& canvas = ui::MakeCanvas("LoadingCanvas", ui::Layer::kScreen);
  // Made before the logo at the same centre, so the light falls behind it.
  ui::Image& glow = ui::MakeImage(canvas, "Glow", ui::Place::Center({1100, 800}, {0, 330}),
                                  ui::Theme::kGlow, {0.6f, 0.5f, 1, 0.55f});
  glow.raycastTarget = false;
  ui::Image& logo =
      ui::MakeImage(canvas, "Logo", ui::Place::Center({900, 440}, {0, 330}), "art/ui/logo.png");
  logo.preserveAspect = true;
  logo.raycastTarget = false;

  ui::Image& spinner =
      ui::MakeImage(canvas, "Spinner", ui::Place::At(ui::Anchor::Bottom, {0, 430}, {150, 150}),
                    ui::Theme::kSpinner);
  spinner.raycastTarget = false;
  spinner.gameObject().AddComponent<ui::Spinner>();
  ui::TextStyle loading = ui::TextStyle::Heading();
  loading.size = 54;
  ui::MakeText(canvas, "Loading", ui::Place::At(ui::Anchor::Bottom, {0, 330}, {800, 80}),
               ui::Term("loading"), loading);
  ui::TextStyle tip = ui::TextStyle::Body();
  tip.size = 36;
  tip.color = ui::Theme::kTextSoft;
  // One tip is drawn per build. The index relies on Range leaving out its upper bound: with five
  // tips, 5 would read past the end of the array.
  const int pick = engine::Rng::Range(0, static_cast<int>(std::size(kLoadingTips)));
  // The text box and the line balancing must get the same width, or the breaks would be worked out
  // for a box of another size; change it through the constant.
  BalanceLines(ui::MakeText(canvas, "Tip",
                            ui::Place::At(ui::Anchor::Bottom, {0, 150}, {kLoadingTipWidth, 150}),
                            ui::Term(kLoadingTips[pick]), tip),
               kLoadingTipWidth);
}

}  // namespace golf
