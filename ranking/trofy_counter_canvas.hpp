#pragma once

#include <cstdint>
#include <string>

#include "core/packed_date.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui_factory.hpp"

namespace golf {

class RouletCanvas;

// The trophy counter beside the prize wheel: trophies won in battles towards the next ticket,
// the flight of a trophy just won, the pause after a completed ticket, and the button that
// opens the wheel once a ticket is there. One trophy arrival per opening.
class TrofyCounterCanvas : public engine::Component {
 public:
  // The pause text counts down at this interval while under an hour is left.
  static constexpr double kCountdownStep = 0.5;
  // Where a first spin stops when the economy tables do not say.
  static constexpr int32_t kFirstSpinSlice = 3;

  RouletCanvas* rouletCanvas = nullptr;  // made on first use when not set
  engine::ui::ProgressBar* progressBar = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::RectTransform* trofyImagePoint = nullptr;
  engine::ui::RectTransform* pointToInstantiateTrofy = nullptr;
  engine::ui::Text* ticketCount = nullptr;
  engine::ui::Text* pauseText = nullptr;

  void OnEnable() override;
  void OnDisable() override;

  // The button: opens the wheel.
  void OpenRoulet();

  // "newTrofy" and the time left of the pause in its largest unit: hours, else minutes, else
  // seconds; whether the text must be redrawn soon (under an hour left).
  static std::string PauseText(Ticks span, bool* countsDown = nullptr);

 private:
  engine::Routine Check();
  engine::Routine ShowReceiveTrofy();
  void ShowProgress(int32_t trofys, int32_t price);
};

// The counter under `parent` (a band about 900 × 170): a trophy, the bar and its count, the
// wheel button and the pause line. The battle lobby places it under its challenge, where the
// trophy of a battle just won flies in.
TrofyCounterCanvas& MakeTrofyCounter(engine::ui::Parent parent, const engine::ui::Place& place);

}  // namespace golf
