#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/packed_date.hpp"
#include "economy/record_change.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace golf {

class ChangeableButton;

// Deals new offers to its buttons at midnight of the server's date and shows how long the
// current ones remain.
class TimedChangeableGroupButton : public engine::Component {
 public:
  static constexpr double kCheckSeconds = 60;
  static constexpr double kOfflineRetrySeconds = 3;
  static constexpr double kLastMinuteSeconds = 0.5;

  std::vector<ChangeableButton*> buttons;
  engine::ui::Text* timeText = nullptr;
  DateTime nextTime{};

  TimedChangeableGroupButton() { wantsUpdate = false; }
  void OnEnable() override;
  void OnDisable() override;

  void SetNewPromotion();
  void CheckTime();

 private:
  engine::Routine Checks();
  engine::Routine CheckAgainIn(double seconds);
  bool scheduled_ = false;
};

// A gift button: it gives its reward, then waits `hours` (counted from when it last gave, or
// from the first time it was seen) before it gives again.
class TimedRewardButton : public engine::Component {
 public:
  int32_t hours = 24;
  std::string buttonKey;
  int32_t coins = 0;
  int32_t diamonds = 0;
  engine::ui::Button* button = nullptr;
  engine::ui::Text* timeText = nullptr;
  engine::GameObject* timeTextContent = nullptr;  // shown while waiting
  engine::GameObject* readyContent = nullptr;     // shown while the gift can be taken
  std::optional<DateTime> lastTime;

  TimedRewardButton() { wantsUpdate = false; }
  void Start() override;
  void OnEnable() override;

  void OnRewardReceived();
  bool Ready() const;

 private:
  void Show();
  engine::Routine Ticking();
};

}  // namespace golf
