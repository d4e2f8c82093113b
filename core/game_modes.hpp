#pragma once

#include <cstdint>

namespace golf {

enum class GameModes : int32_t {
  EditorMode = 0,
  ExploreMode = 1,  // the solo worlds
  VersusMode = 2,   // battles
};

}  // namespace golf
