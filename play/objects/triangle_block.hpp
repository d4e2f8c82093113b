#pragma once

#include <array>
#include <vector>

#include "engine/physics/layer_mask.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"

namespace golf {

// A wedge the ball glances off at 45 degrees, raised or lowered by switches. `isActive` true
// means lowered (passable).
class TriangleBlock : public BaseObject, public ISwitch {
 public:
  // The two pictures of one colour: the right angle at the bottom left (0) and at the top
  // left (1); the other two turns are these mirrored.
  struct ColoredSprites {
    std::array<engine::Sprite, 2> spriteStates;
  };

  bool isActive = false;
  engine::GameObject* colliderObject = nullptr;
  std::vector<ColoredSprites> activeSprites;    // lowered look, by colour
  std::vector<ColoredSprites> inactiveSprites;  // raised look, by colour
  engine::LayerMask blockingLayers;

  TriangleBlock() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void ChangeState() override;
  void SetState() override;

 private:
  void ShowSprite();
};

// True when no collider of `blockers` lies within the check radius of the cell centre.
bool CellIsFree(engine::Vector2 centre, engine::LayerMask blockers);

// The lowered/raised toggle shared by the blocks that sink into the floor: a lowered block
// rises only when nothing of `blockers` stands on its cell. True when `lowered` changed.
bool ToggleLowered(bool& lowered, engine::Vector2 centre, engine::LayerMask blockers);

}  // namespace golf
