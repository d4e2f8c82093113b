#pragma once

#include <array>
#include <vector>

#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/obstacle_common.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A floor button that works once: the first ball over it switches every object of its colour
// on its side; later balls do nothing.
class FloorLightSwitch : public BaseObject {
 public:
  bool isOn = false;
  std::vector<obstacles::SwitchTarget> switches;
  engine::Collider2D* trigger = nullptr;
  // Off (0) and on (1) pictures, by colour.
  std::vector<std::array<engine::Sprite, 2>> buttonSprites;

  FloorLightSwitch() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  void ShowState();
};

}  // namespace golf
