#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace golf {

// A whole-second countdown with a bar and a number. In a battle it gives the slower player
// 15 seconds once the other ball is in the hole. It counts in game time, so a paused game
// pauses it.
class TimeCounterPopup : public engine::Component, public engine::SingleInstance<TimeCounterPopup> {
 public:
  engine::GameObject* valueContent = nullptr;  // the countdown group, shown while counting
  engine::ui::Image* valueImage = nullptr;     // bar filled from 0 to 1
  engine::ui::Text* valueText = nullptr;
  engine::ui::Text* captionText = nullptr;  // whose time runs out
  bool showText = true;
  int32_t currentValue = 0;
  int32_t maxValue = 0;
  int32_t minValue = 0;
  std::function<void()> endCallback;

  TimeCounterPopup() { wantsUpdate = false; }
  void Awake() override { Instance = this; }
  void OnDestroy() override;

  // Counts from `value` down to `min`, one a second, then hides and runs `endCallback`.
  // Ignored while a count runs.
  void StartCount(int32_t value, int32_t max, int32_t min, bool showNumber,
                  std::function<void()> onEnd);
  // Stops the count and hides it; the end callback is not run.
  void Cancel();
  bool IsCounting() const { return counting_; }

 private:
  engine::Routine Count();
  void Draw();

  bool counting_ = false;
  engine::RoutineHandle routine_;
};

// The scene's countdown popup on the in-game canvas (or a canvas of its own), made on first use.
TimeCounterPopup& EnsureTimeCounterPopup();

}  // namespace golf
