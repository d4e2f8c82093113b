#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

class Door;

// A key: a ball that touches it takes it, and every door of its colour on its side counts it.
class Key : public BaseObject, public IColor {
 public:
  std::vector<engine::Weak<Door>> doors;
  std::vector<engine::Sprite> keySprites;  // by colour
  engine::Collider2D* trigger = nullptr;

  Key() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void SetColor(int32_t _color) override;

 private:
  bool taken_ = false;
};

}  // namespace golf
