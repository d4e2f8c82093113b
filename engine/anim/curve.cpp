/*
 * Turns progress or time into a value, either by a fixed easing formula or by keys joined with
 * cubic Hermite segments. Reading a curve searches its keys by time, so the constructor and AddKey
 * both keep them ordered. FromEase links the two, sampling a formula into keys that carry its
 * slope. Tangents are stored as value per unit of time and scaled to a segment only when it is
 * read.
 */
#include "engine/anim/curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace engine {

namespace {
// Four parabolas, each shifted to its own low point. Since n is d squared, neighbours meet at 1:
// at t = 1/d the first gives n / (d * d) = 1, and the second, 0.5/d from its centre, gives 0.25 +
// 0.75. Changing one constant alone opens a gap.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // At t = 0 the power is still 2^-10, about 0.001, so the start is pinned to 0.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t == 0 || t == 1) return t;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      const float c = kBack * 1.525f;
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
    }
    case Ease::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::OutBounce: return OutBounce(t);
  }
  return t;
}

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
  // Stable, so keys sharing a time keep the order given, which decides the value a jump leaves
  // from and lands on.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::FromEase(Ease ease, int samples) {
  samples = std::max(samples, 2);
  std::vector<Key> keys;
  const float h = 1e-3f;
  for (int i = 0; i <= samples; ++i) {
    float t = float(i) / float(samples);
    // The slope is measured across 2h, or across h alone at either end, where the sample point is
    // held inside 0..1; the divisor repeats those limits to match.
    float a = engine::Evaluate(ease, std::max(0.0f, t - h));
    float b = engine::Evaluate(ease, std::min(1.0f, t + h));
    float slope = (b - a) / (std::min(1.0f, t + h) - std::max(0.0f, t - h));
    keys.push_back({t, engine::Evaluate(ease, t), slope, slope});
  }
  return AnimationCurve(std::move(keys));
}

void AnimationCurve::AddKey(Key key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Key& k) { return t < k.time; });
  keys_.insert(at, key);
}

void AnimationCurve::SmoothTangents() {
  for (size_t i = 0; i < keys_.size(); ++i) {
    const Key& prev = keys_[i > 0 ? i - 1 : i];
    const Key& next = keys_[i + 1 < keys_.size() ? i + 1 : i];
    float dt = next.time - prev.time;
    // For keys (0, 0), (1, 2), (2, 2) the middle slope is (2 - 0) / 2 = 1. An end key stands in
    // for its missing neighbour, and a lone key gets 0.
    float slope = dt > 0 ? (next.value - prev.value) / dt : 0;
    keys_[i].inTangent = keys_[i].outTangent = slope;
  }
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Key& k) { return t < k.time; });
  const Key& b = *hi;
  const Key& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  // Cubic Hermite with the keys' tangents scaled to the segment.
  float s = (time - a.time) / dt;
  // With flat keys (0, 0) and (2, 10) at time 0.5, s is 0.25, h01 is 0.15625 and the result
  // 1.5625.
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
