#pragma once

#include <cstdint>
#include <string>

namespace golf {

// Tutorial steps in the order a new player meets them. A stored step below 0 means no
// step; 8 means every step is done.
enum class TutorialStep : int32_t {
  ChooseAvatar = 0,
  TouchAndDrag = 1,
  NumberOfStrokes = 2,
  ReceiveClubBox = 3,
  EndSoloTraining = 4,
  VersusMode = 5,
  BuyTrajectoryPowerUp = 6,
  UseTrajectoryPowerUp = 7,
  Last = 7,
};

// The step's name for analytics ("ChooseAvatar"); a value without a name gives its number.
std::string TutorialStepName(TutorialStep step);

}  // namespace golf
