/*
 * Makes a see-through ball that copies another ball's position every late update, shifted left by
 * a fixed offset. BuildRemoteFakeBall assembles the object, Initialize ties it to a ball, and
 * Follow then reads that ball without changing it. Until Initialize runs, LateUpdate does nothing.
 */
#include "versus/remote_fake_ball.hpp"

#include "core/game_manager_god.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/ball.hpp"
#include "play/physics_content.hpp"

namespace golf {

namespace {
// The ball art's circle is 54 of its 64 pixels, as for the ball itself.
constexpr float kGhostDrawSize = 2 * physics_content::kBallRadius * 64.0f / 54.0f;
constexpr float kGhostTrailTime = 0.6f;  // seconds: a longer tail than the ball's, easy to follow
}  // namespace

void RemoteFakeBall::Initialize(Ball& ball, float offset, int32_t clubId) {
  ball_.Reset(&ball);
  diff = offset;
  initialized = true;
  if (Trail != nullptr) {
    Trail->emitting = true;
    if (GameManagerGod* gm = GameManagerGod::Instance)
      for (const Club& club : gm->clubs)
        if (club.id == clubId) {
          // An id that matches no club leaves the trail's gradient as it was.
          Trail->colorGradient = club.trailColor;
          break;
        }
  }
  // Move first, clear second: the other way round, the jump to the ball could leave a streak
  // across the course.
  Follow();
  ClearTrail();
}

void RemoteFakeBall::ClearTrail() {
  if (Trail != nullptr) Trail->Clear();
}

void RemoteFakeBall::LateUpdate() {
  if (initialized) Follow();
}

void RemoteFakeBall::Follow() {
  Ball* followed = ball_.get();
  // Once the ball is gone, the ghost keeps its last position and visibility.
  if (followed == nullptr) return;
  const engine::Vector3 p = followed->transform().position();
  // With diff 100, a ball at x 105 puts the ghost at x 5.
  transform().SetPosition({p.x - diff, p.y, p.z});
  // Hidden with the ball: inside a cannon or the hole.
  if (sprite != nullptr && followed->renderer != nullptr)
    sprite->SetEnabled(followed->renderer->enabled());
}

void BuildRemoteFakeBall(engine::GameObject& object) {
  auto& sprite =
      object.AddComponent<engine::SpriteRenderer>(engine::Sprite("art/sprites/ball.png"));
  sprite.size = {kGhostDrawSize, kGhostDrawSize};
  sprite.color = {1, 1, 1, 0.45f};
  sprite.sortingOrder = drawing_order::kGhost;
  auto& trail = object.AddComponent<engine::TrailRenderer>();
  trail.time = kGhostTrailTime;
  trail.startWidth = 2 * physics_content::kBallRadius * 0.7f;
  trail.endWidth = 0;
  trail.sortingOrder = drawing_order::kGhostTrail;
  auto& ghost = object.AddComponent<RemoteFakeBall>();
  ghost.Trail = &trail;
  ghost.sprite = &sprite;
}

}  // namespace golf
