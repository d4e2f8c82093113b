#pragma once

#include <array>
#include <vector>

#include "engine/physics/layer_mask.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A block raised (solid) or lowered (flat, passable) by switches of its colour. `isActive`
// true means lowered.
class TwoStatesBlock : public BaseObject, public ISwitch, public IColor {
 public:
  // Raised (0) and lowered (1) pictures of one colour.
  struct ColoredSprites {
    std::array<engine::Sprite, 2> spriteStates;
  };

  bool isActive = false;
  engine::Collider2D* blockCollider = nullptr;
  std::vector<ColoredSprites> coloredSprites;
  engine::LayerMask blockingLayers;

  TwoStatesBlock() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void ChangeState() override;
  void SetState() override;
  void SetColor(int32_t _color) override;
};

}  // namespace golf
