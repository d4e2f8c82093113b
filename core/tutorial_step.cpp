/*
 * Turns a tutorial step into text for analytics, by name when the table has one and by number
 * otherwise.
 */
#include "core/tutorial_step.hpp"

#include <array>
#include <string_view>

namespace golf {

std::string TutorialStepName(TutorialStep step) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "ChooseAvatar",    "TouchAndDrag", "NumberOfStrokes",      "ReceiveClubBox",
      "EndSoloTraining", "VersusMode",   "BuyTrajectoryPowerUp", "UseTrajectoryPowerUp"};
  const auto value = static_cast<int32_t>(step);
  // Steps 0 to 7 index the table; -1 gives "-1" and 8 gives "8".
  if (value >= 0 && value < static_cast<int32_t>(kNames.size())) {
    return std::string(kNames[static_cast<size_t>(value)]);
  }
  return std::to_string(value);
}

}  // namespace golf
