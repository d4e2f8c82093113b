#pragma once

namespace engine {

/// The game's clocks. Game time is scaled by `timeScale` (0 pauses, 10 is fast mode); real
/// time is not. Physics and FixedUpdate run in steps of `fixedDeltaTime` of scaled time.
class Time {
 public:
  static constexpr float fixedDeltaTime = 0.02f;
  /// Most fixed steps one frame may run; beyond that the frame's game time is shortened so
  /// that game time and fixed steps stay in step.
  static constexpr int kMaxFixedStepsPerFrame = 16;
  /// Longest real frame time taken into account (a debugger pause is not a time jump).
  static constexpr double kMaxFrameTime = 0.1;

  /// Scaled time of this frame; inside FixedUpdate it is fixedDeltaTime.
  static float deltaTime();
  static float unscaledDeltaTime();
  /// Scaled game clock in seconds since the game started.
  static double time();
  static double unscaledTime();
  /// Wall-clock seconds since the game started (not affected by the frame step).
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static long frameCount();
  static long fixedStepCount();
};

/// Per-game clock state; the App owns one and advances it.
struct Clock {
  double time = 0;
  double unscaledTime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  long frameCount = 0;
  long fixedStepCount = 0;
  double fixedAccumulator = 0;
  bool inFixedStep = false;
};

}  // namespace engine
