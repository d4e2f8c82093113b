#pragma once

#include "engine/core/math.hpp"
#include "engine/physics/layer_mask.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Rigidbody2D;
class Tilemap;
struct Collision2D;
}  // namespace engine

namespace golf {

// A heavy block that a hard enough hit pushes one cell along the hit's main axis, onto floor
// that is free.
class MovingBlock : public BaseObject {
 public:
  engine::Vector2 target;  // centre of the cell it rests on or slides to
  engine::Vector2 dir;
  bool isMoving = false;
  float vel = 0;               // sliding speed, units per second
  float minBallVelToMove = 0;  // against the ball's squared speed
  engine::LayerMask blockingLayers;
  engine::Rigidbody2D* body = nullptr;
  // The tilemap of this block's side; found in Start when left unset.
  engine::Tilemap* tilemap = nullptr;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  // The push a ball at `ballPosition` gives: one of the four unit axes.
  engine::Vector2 PushDirection(engine::Vector2 ballPosition) const;
  // Tries to start sliding along `direction`; false when the next cell is taken or not floor.
  bool TryMove(engine::Vector2 direction);
};

}  // namespace golf
