/*
 * Runs a whole-second countdown as a routine and shows it as a number and a bar. StartCount stores
 * the range and the callback, then starts Count, which redraws, waits and lowers the value until
 * it reaches the minimum. The counting_ flag blocks a second start until Count finishes or Cancel
 * is called.
 */
#include "versus/time_counter_popup.hpp"

#include <algorithm>
#include <string>

#include "engine/ui/ui_factory.hpp"
#include "menus/in_game_canvas.hpp"

namespace golf {

namespace ui = engine::ui;

void TimeCounterPopup::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TimeCounterPopup::StartCount(int32_t value, int32_t max, int32_t min, bool showNumber,
                                  std::function<void()> onEnd) {
  // A call ignored here also drops its onEnd; the running count keeps its own callback.
  if (counting_) return;
  counting_ = true;
  currentValue = value;
  maxValue = max;
  minValue = min;
  showText = showNumber;
  endCallback = std::move(onEnd);
  if (valueText != nullptr) valueText->gameObject().SetActive(showText);
  routine_ = StartRoutine(Count(), "Count");
}

void TimeCounterPopup::Cancel() {
  StopRoutine(routine_);
  routine_ = {};
  if (valueContent != nullptr) valueContent->SetActive(false);
  counting_ = false;
}

void TimeCounterPopup::Draw() {
  // std::clamp needs a lower bound no greater than the upper one, so a maximum below the minimum
  // is raised to it.
  currentValue = std::clamp(currentValue, minValue, std::max(minValue, maxValue));
  if (showText && valueText != nullptr) valueText->SetText(std::to_string(currentValue));
  // The fill is a share of the maximum, not of the range: 5 of 15 gives a third, and a minimum
  // above zero leaves the bar partly filled at the end.
  if (valueImage != nullptr)
    valueImage->fillAmount =
        maxValue > 0 ? static_cast<float>(currentValue) / static_cast<float>(maxValue) : 0.0f;
}

engine::Routine TimeCounterPopup::Count() {
  Draw();
  co_await engine::NextFrame();
  if (valueContent != nullptr) valueContent->SetActive(true);
  // From 3 down to 0 this draws 3, 2, 1, 0 and waits three times. A start at or below the minimum
  // ends without a wait.
  while (true) {
    const int32_t shown = currentValue;
    Draw();
    if (shown <= minValue) break;
    co_await engine::Seconds(1);
    currentValue -= 1;
  }
  // Leaves the final value up for a frame before the group is hidden.
  co_await engine::NextFrame();
  if (valueContent != nullptr) valueContent->SetActive(false);
  counting_ = false;
  routine_ = {};
  // The callback may end the scene: nothing of this runs after it.
  std::function<void()> end = std::move(endCallback);
  // Cleared before the call, as is counting_, so that the callback can start a new count without
  // losing the new callback.
  endCallback = nullptr;
  if (end) end();
}

TimeCounterPopup& EnsureTimeCounterPopup() {
  if (TimeCounterPopup::Instance != nullptr) return *TimeCounterPopup::Instance;
  engine::GameObject* host = CanvasManager::Instance != nullptr
                                 ? &CanvasManager::Instance->gameObject()
                                 : &ui::MakeCanvas("CountdownCanvas", ui::Layer::kPopup);
  engine::GameObject& root = ui::MakeObject(*host, "TimeCounterPopup", ui::Place::Fill());
  auto& popup = root.AddComponent<TimeCounterPopup>();
  engine::GameObject& content =
      ui::MakeObject(root, "ValueContent", ui::Place::At(ui::Anchor::Bottom, {0, 150}, {640, 170}));
  ui::Image& back = ui::MakePanel(content, "Background", ui::Place::Fill(), ui::PanelStyle::Inset);
  back.raycastTarget = false;
  ui::TextStyle caption = ui::TextStyle::Caption();
  caption.font = "bodyBold";
  caption.size = 34;
  caption.color = engine::Color::White();
  caption.wrap = false;
  caption.bestFit = true;
  caption.minSize = 22;
  popup.captionText = &ui::MakeText(content, "Caption", ui::Place::Top(50, 14, 20),
                                    ui::Term("battle_hurry"), caption);
  ui::Image& track = ui::MakeImage(content, "Track", ui::Place::Fill(30, 78, 150, 40), {},
                                   engine::Color::FromBytes(40, 30, 90));
  track.raycastTarget = false;
  ui::Image& bar =
      ui::MakeImage(track, "Bar", ui::Place::Fill(), {}, engine::Color::FromBytes(255, 196, 64));
  bar.fillMethod = ui::Image::FillMethod::Horizontal;
  bar.raycastTarget = false;
  ui::TextStyle number = ui::TextStyle::Number();
  number.size = 72;
  number.outline = 5;
  ui::Text& text = ui::MakeText(
      content, "Value", ui::Place::At(ui::Anchor::Right, {-24, -14}, {120, 100}), "", number);
  popup.valueContent = &content;
  popup.valueImage = &bar;
  popup.valueText = &text;
  // Only the content group is hidden; the root that carries the component stays active.
  content.SetActive(false);
  return popup;
}

}  // namespace golf
