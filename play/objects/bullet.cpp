/*
 * Moves a bullet in a straight line and removes it at its first solid contact, or after its
 * lifetime if it meets nothing. The shooter's side calls SetBulletDirection to place and launch
 * it; with no drag the speed then holds.
 */
#include "play/objects/bullet.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Bullet::Start() { StartRoutine(Expire()); }

engine::Routine Bullet::Expire() {
  co_await engine::Seconds(kLifetime);
  engine::Destroy(gameObject());
}

void Bullet::SetBulletDirection(engine::Vector2 velocity, engine::Vector2 position) {
  transform().SetPosition({position.x, position.y, transform().position().z});
  if (body != nullptr) body->SetVelocity(velocity);
}

void Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
  // Once spent, a bullet touching two colliders cannot do damage twice. Other triggers and the
  // ghost leave it flying.
  if (spent_ || other.isTrigger() || other.gameObject().layer == kBallGhostLayer) return;
  spent_ = true;
  if (Ball* ball = BallOf(other)) ball->Damage();
  if (body != nullptr) body->SetVelocity({0, 0});
  engine::Destroy(gameObject());
}

namespace {
constexpr float kBulletRadius = 0.12f;
}  // namespace

void BuildBullet(engine::GameObject& object) {
  auto& sprite =
      object.AddComponent<engine::SpriteRenderer>(obstacles::ArtSprite("shooter", "bullet.png"));
  sprite.size = {0.6f, 0.6f};  // the glow reaches well beyond the trigger
  sprite.sortingOrder = drawing_order::kBullet;
  auto& body = object.AddComponent<engine::Rigidbody2D>();
  body.SetDrag(0);
  body.SetFreezeRotation(true);
  // The collider is a trigger, so the bullet reports contacts without pushing the ball.
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kBulletRadius);
  auto& bullet = object.AddComponent<Bullet>();
  bullet.body = &body;
}

}  // namespace golf
