#pragma once

#include "play/objects/color_switch.hpp"

namespace golf {

// A floor button that works once: the first ball over it switches every object of its colour
// on its side; later balls do nothing.
class FloorLightSwitch : public ColorSwitch {
 public:
  void SetObjectState(const ObjectData& data) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace golf
