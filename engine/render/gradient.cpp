/*
 * Scans for the two keys around t, relying on their ascending times, and blends between them.
 */
#include "engine/render/gradient.hpp"

namespace engine {

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  if (t >= keys.back().time) return keys.back().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    // With keys at 0, 0.6 and 1, t = 0.8 stops at the third key and blends halfway.
    if (t <= b.time) {
      float span = b.time - a.time;
      return Color::Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1.0f);
    }
  }
  return keys.back().color;
}

}  // namespace engine
