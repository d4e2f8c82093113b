#pragma once

#include <cstdint>

namespace golf {

// A main-menu window and the index of its button.
enum class WindowType : int32_t {
  Shop = 0,
  Customize = 1,
  Explore = 2,
  Versus = 3,
  Leaderboards = 4,
  Settings = 5,
};
inline constexpr int32_t kWindowCount = 6;

}  // namespace golf
