#pragma once

#include "play/objects/color_switch.hpp"

namespace golf {

// A lever: every time a ball touches it, it flips and switches every object of its colour on
// its side.
class Lever : public ColorSwitch {
 public:
  void SetObjectState(const ObjectData& data) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
