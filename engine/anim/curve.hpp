#pragma once

#include <vector>

namespace engine {

/// Standard easing functions over t in 0..1 (f(0) = 0, f(1) = 1; Back and Elastic overshoot).
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  OutElastic,
  OutBounce,
};

/// f(t) for an easing; t outside 0..1 is clamped first.
float Evaluate(Ease ease, float t);

/// A curve of keys with tangents, evaluated as cubic Hermite segments like the engine's
/// animation curves. Before the first key and after the last it holds their values; between
/// keys the value may leave the keys' range (overshoot), and callers that lerp with it must not
/// clamp (the opening camera move relies on that).
class AnimationCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
  };

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat tangents at both ends: a smooth start and stop.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Samples an easing into keys with matching tangents (close enough for motion).
  static AnimationCurve FromEase(Ease ease, int samples = 16);

  /// 0 when there are no keys.
  float Evaluate(float time) const;
  void AddKey(Key key);
  const std::vector<Key>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  /// Sets each key's tangents to the slope through its neighbours (a smooth curve).
  void SmoothTangents();

 private:
  std::vector<Key> keys_;  // ascending time
};

}  // namespace engine
