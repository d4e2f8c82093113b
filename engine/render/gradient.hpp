#pragma once

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

/// Colour over 0..1 (a trail from head to tail, a particle over its life). Keys hold colour
/// and alpha together; between keys the colour blends linearly, outside them it holds.
struct Gradient {
  struct Key {
    float time = 0;
    Color color;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;  // ascending time

  Gradient() = default;
  Gradient(Color start, Color end) : keys{{0, start}, {1, end}} {}
  explicit Gradient(std::vector<Key> k) : keys(std::move(k)) {}
  /// White when there are no keys.
  Color Evaluate(float t) const;
  bool operator==(const Gradient&) const = default;
};

}  // namespace engine
