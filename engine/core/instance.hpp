#pragma once

namespace engine {

/// Single-instance managers reach each other through `T::Instance`. The pointer is scoped to
/// the game running on this thread, so several games (tests, the solver) can run side by side.
/// A manager sets it in Awake and clears it in OnDestroy.
template <class T>
struct SingleInstance {
  static inline thread_local T* Instance = nullptr;
};

}  // namespace engine
