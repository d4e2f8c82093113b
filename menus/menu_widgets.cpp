/*
 * Builds small pieces shared by the menu screens, sized from the place they are given, so that a
 * pill's icon and number or a ribbon's title scale with its height. It also narrows wrapped text
 * until its lines come out even, and groups object creation into one app build.
 */
#include "menus/menu_widgets.hpp"

#include <cmath>

#include "engine/core/app.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace golf {

namespace ui = engine::ui;

void BalanceLines(ui::Text& text, float width) {
  auto* rect = text.GetComponent<ui::RectTransform>();
  if (rect == nullptr || !text.wrap) return;
  text.text();  // the term's text in the current language
  const engine::Rect box = rect->LocalRect();
  rect->SetSize({width, box.height});
  const size_t lines = text.Lines(width).size();
  // A text that fits on one line keeps the full width set above.
  if (lines < 2) return;
  // The least width that still breaks into as many lines, to a canvas unit.
  float narrow = width / static_cast<float>(lines), wide = width;
  // A binary search in which `wide` always keeps the line count. Two lines at 600 start the range
  // at 300 to 600; if 450 breaks into three lines, the range becomes 450 to 600.
  while (wide - narrow > 1) {
    const float mid = (narrow + wide) / 2;
    (text.Lines(mid).size() > lines ? narrow : wide) = mid;
  }
  rect->SetSize({std::ceil(wide), box.height});
}

CounterPill MakeCounterPill(ui::Parent parent, std::string name, const ui::Place& place,
                            std::string icon) {
  CounterPill pill;
  ui::Image& back = ui::MakePanel(parent, std::move(name), place, ui::PanelStyle::Pill);
  pill.group = &back.gameObject();
  const float h = place.size.y;
  // At a pill height of 100 the icon's box is 115 on a side, so it stands out beyond the pill, and
  // the number's size is 52.
  pill.icon = &ui::MakeImage(
      back, "Icon", ui::Place::At(ui::Anchor::Left, {-h * 0.18f, 0}, {h * 1.15f, h * 1.15f}),
      std::move(icon));
  pill.icon->preserveAspect = true;
  pill.icon->raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::Number();
  style.size = h * 0.52f;
  style.align = ui::TextAlign::MiddleCenter;
  style.bestFit = true;
  style.minSize = 20;
  pill.value =
      &ui::MakeText(back, "Value", ui::Place::Fill(h * 0.95f, 0, h * 0.25f, 0), "0", style);
  return pill;
}

ui::Text& MakeRibbonTitle(ui::Parent parent, std::string name, const ui::Place& place,
                          const ui::Label& text) {
  ui::Image& ribbon = ui::MakeImage(parent, std::move(name), place);
  ribbon.SetSliced(ui::Theme::kRibbon, {60, 30, 60, 40}, 1.0f);
  ribbon.raycastTarget = false;
  ui::TextStyle style = ui::TextStyle::Heading();
  style.size = place.size.y * 0.46f;
  style.wrap = false;
  style.bestFit = true;
  style.minSize = 24;
  style.outlineColor = engine::Color::FromBytes(90, 20, 90);
  return ui::MakeText(ribbon, "Title", ui::Place::Fill(70, 8, 70, 22), text, style);
}

void BuildAsOne(const std::function<void()>& build) {
  engine::App& app = engine::App::Get();
  app.BeginBuild();
  // The callback finishes before this function returns, so it may capture the caller's locals by
  // reference.
  build();
  app.EndBuild();
}

}  // namespace golf
