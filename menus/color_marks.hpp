#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace golf {

// With the "ColorMarks" preference on, every coloured object of the level (doors, keys, levers,
// floor switches, portals, lasers, raised and lowered blocks) carries the shape of its colour
// (cyan circle, magenta triangle, gold square, lime cross), so no puzzle needs telling colours
// apart. Lives on the in-game canvas and marks each level when it is built.
class ColorMarks : public engine::Component {
 public:
  static constexpr const char* kMarkName = "ColorMark";
  ColorMarks() { wantsUpdate = false; }
  void Start() override;

  // The mark's picture for an object of kind `kindId` and colour `color`; none for a kind
  // that has no colour.
  static std::optional<std::string> MarkSprite(int32_t kindId, int32_t color);
  // Marks what the level holds now; returns how many objects got a mark.
  static int MarkLevel();

 private:
  engine::Signal<>::Subscription built_;
};

}  // namespace golf
