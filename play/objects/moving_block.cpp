/*
 * Slides a block one cell at a time after a ball hits it hard enough. The collision picks a
 * direction, TryMove checks the next cell and records it as the target, and FixedUpdate moves the
 * body there step by step. The isMoving flag ties these together: while it is set new pushes are
 * refused, so the target cannot change in the middle of a slide.
 */
#include "play/objects/moving_block.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"
#include "play/objects/triangle_block.hpp"

namespace golf {

namespace {
constexpr float kSnapDistance = 0.1f;
}

void MovingBlock::Start() {
  target = transform().position();
  if (tilemap == nullptr)
    if (InGameSceneManager* scene = InGameSceneManager::Instance)
      // Each side reads its own copy of the course: the opponent's lies one offset away.
      tilemap = obstacles::IsRemoteSide(gameObject()) ? scene->tileMapOpponent : scene->tileMap;
}

engine::Vector2 MovingBlock::PushDirection(engine::Vector2 ballPosition) const {
  // Points from the ball to the block, and the longer axis wins. A ball 0.6 to the left and 0.2
  // above gives (0.6, -0.2), so the block goes right. Equal lengths fall through to the y axis.
  const engine::Vector2 away = engine::Vector2(transform().position()) - ballPosition;
  if (std::fabs(away.x) > std::fabs(away.y))
    return away.x > 0 ? engine::Vector2{1, 0} : engine::Vector2{-1, 0};
  return away.y > 0 ? engine::Vector2{0, 1} : engine::Vector2{0, -1};
}

bool MovingBlock::TryMove(engine::Vector2 direction) {
  if (isMoving) return false;
  // Counted from the target and not from the body's present position, so small errors in position
  // cannot add up over many pushes.
  const engine::Vector2 next = target + direction;
  if (!CellIsFree(next, blockingLayers)) return false;
  // Without a tilemap the floor cannot be checked, so the block stays where it is.
  if (tilemap == nullptr) return false;
  int x = 0;
  int y = 0;
  tilemap->WorldToCell(next, x, y);
  if (tilemap->GetBrush(x, y) != engine::TileWord::kFloorBrush) return false;
  dir = direction;
  target = next;
  isMoving = true;
  return true;
}

void MovingBlock::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (isMoving || collision.collider == nullptr) return;
  Ball* ball = BallOf(*collision.collider);
  if (ball == nullptr) return;
  // Both sides are squared speeds, which saves a square root. With a limit of 4, a hit at speed 3
  // gives 9 and pushes, while speed 1 gives 1 and does not.
  if (collision.relativeVelocity.SqrMagnitude() <= minBallVelToMove) return;
  TryMove(PushDirection(ball->position()));
}

void MovingBlock::FixedUpdate() {
  if (!isMoving) return;
  // Moved in physics steps so the body sweeps the ball out of its way instead of jumping into it.
  const engine::Vector2 at = transform().position();
  const engine::Vector2 toTarget = target - at;
  const float step = vel * engine::Time::fixedDeltaTime;
  // When the rest of the way fits into one step the target itself is used. This prevents
  // overshooting, and a distance of zero is never normalized.
  engine::Vector2 next = toTarget.Magnitude() <= step ? target : at + toTarget.Normalized() * step;
  // The last stretch is closed in one go: with 0.15 left and a step of 0.08, 0.07 would remain, so
  // the block lands on the target and can be pushed again.
  if ((target - next).Magnitude() < kSnapDistance) {
    next = target;
    isMoving = false;
  }
  if (body != nullptr)
    body->MovePosition(next);
  else
    transform().SetPosition({next.x, next.y, transform().position().z});
  if (renderer != nullptr) renderer->sortingOrder = DrawingOrderFor(next.y);
}

namespace kinds {

// Content: it slides a cell in a quarter of a second, and takes a hit of speed 2 or more
// (a strength of about 1 from close by) to move.
constexpr float kBlockSlideSpeed = 4;
constexpr float kBlockMinSquaredSpeed = 4;

void BuildMovingBlock(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("moving_block", "block.png"));
  sprite.size = {1, 1};
  auto& body = object.AddComponent<engine::Rigidbody2D>();
  body.SetBodyType(engine::RigidbodyType2D::Kinematic);
  body.SetFreezeRotation(true);
  auto& box = object.AddComponent<engine::BoxCollider2D>();
  // A little under a full cell, leaving 0.01 free on each side so that a centred block does not
  // rub against its neighbours as it slides.
  box.SetSize({0.98f, 0.98f});
  auto& block = object.AddComponent<MovingBlock>();
  block.renderer = &sprite;
  block.body = &body;
  block.vel = kBlockSlideSpeed;
  block.minBallVelToMove = kBlockMinSquaredSpeed;
  block.blockingLayers = obstacles::kCellBlockers;
}

}  // namespace kinds
}  // namespace golf
