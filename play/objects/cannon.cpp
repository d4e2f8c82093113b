/*
 * Catches a ball that enters the trigger, holds it through a weak reference and fires it along the
 * last resting direction. SetObjectState sets the aim and, for a record with a velocity, starts
 * the turning routine, which alternates 45-degree turns and pauses. ShootBall works out velocity
 * and muzzle position for the held ball and passes them to Shoot, which can also be called
 * directly with given values.
 */
#include "play/objects/cannon.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"
#include "play/play_seams.hpp"

namespace golf {

void Cannon::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (cannon != nullptr) {
    // The record counts degrees clockwise and the transform counter-clockwise, hence the minus: a
    // rotation of 90 becomes -90, and the barrel points right.
    cannon->SetLocalRotation(-static_cast<float>(data.rotation));
    currentEulerAngleRef = cannon->up();
    if (spawnHolder != nullptr) spawnHolder->SetLocalRotation(cannon->localRotation());
  }
  const int order = DrawingOrderFor(transform().position().y);
  // The base class sorts only the main sprite; the barrel and the inner ball need the same order.
  for (auto* r : gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
    r->sortingOrder = order;
  // Stopping first keeps a repeated call from leaving two routines turning the same barrel.
  StopRoutine("Turning");
  if (data.velocity != 0 && cannon != nullptr) StartRoutine(TurningRoutine(), "Turning");
}

double Cannon::PauseAfterTurn(double elapsed) const {
  const int32_t step = obstacles::StepValue(rotationVel, objectData.velocity);
  // A step of zero or less would divide by zero or give a negative pause.
  if (step <= 0) return 0;
  return 4.0 / (8.0 * step) - elapsed;
}

engine::Routine Cannon::TurningRoutine() {
  const float dt = engine::Time::fixedDeltaTime;
  for (;;) {
    const float start = cannon->localRotation();
    const float end = start + 45;  // counter-clockwise
    // The speed is the share of a turn covered per second: with factor 3 and step value 2 it is 6,
    // so a turn lasts about 0.167 seconds and the pause about 0.083.
    const float speed =
        lerfVelocity * static_cast<float>(obstacles::StepValue(rotationVel, objectData.velocity));
    // At zero speed t would never reach 1, so the routine ends instead.
    if (speed <= 0) co_return;
    float t = 0;
    double elapsed = 0;
    while (t < 1) {
      co_await engine::FixedStep();
      // The clamp makes the last step land exactly on the end angle. Whole steps can overshoot the
      // ideal time, which is why the real elapsed time is summed and taken off the pause.
      t = std::clamp(t + speed * dt, 0.0f, 1.0f);
      cannon->SetLocalRotation(start + (end - start) * t);
      elapsed += dt;
    }
    // Keep the angle small; the direction only changes here, at rest.
    cannon->SetLocalRotation(std::fmod(end, 360.0f));
    if (spawnHolder != nullptr) spawnHolder->SetLocalRotation(cannon->localRotation());
    currentEulerAngleRef = cannon->up();
    const double pause = PauseAfterTurn(elapsed);
    // Even with no pause the loop still yields, because the next turn waits for a fixed step.
    if (pause > 0) co_await engine::Seconds(pause);
  }
}

void Cannon::OnTriggerEnter2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  // A ball already in a cannon or dropping into a hole is left alone.
  if (ball == nullptr || ball->ballState == Ball::BallState::IntoCannon ||
      ball->ballState == Ball::BallState::IntoHole)
    return;
  heldBall_ = ball;
  if (ballSprite != nullptr) ballSprite->SetEnabled(true);
  if (animator != nullptr) animator->Play("PopCannonShot");
  ball->EnterInCannon(*this);
  obstacles::PlaySideSound(gameObject(), "cannonEnter");
}

void Cannon::ShootBall() {
  // The reference is empty after a shot or once the ball is destroyed, so a further tap does
  // nothing.
  Ball* ball = heldBall_.get();
  if (ball == nullptr) return;
  obstacles::PlaySideSound(gameObject(), "cannonExit");
  const engine::Vector2 velocity = currentEulerAngleRef * bulletVel;
  const engine::Vector2 from = spawnPoint != nullptr ? engine::Vector2(spawnPoint->position())
                                                     : engine::Vector2(transform().position());
  Shoot(*ball, velocity, from);
  engine::Log::Message("Shoot angle vel: ({:.2f}, {:.2f})", velocity.x, velocity.y);
}

void Cannon::Shoot(Ball& ball, engine::Vector2 velocity, engine::Vector2 position) {
  if (ballSprite != nullptr) ballSprite->SetEnabled(false);
  // Only the held ball clears the hold; firing another ball leaves it as it was.
  if (heldBall_.get() == &ball) heldBall_.Reset(nullptr);
  ball.CannonShoot(velocity, position);
  // The opponent's ball is fired by its replay, which records nothing.
  if (ball.isLocal() && RecordsMatch() && Seams().addMatchCannonEvent)
    Seams().addMatchCannonEvent(velocity, position);
}

namespace kinds {

namespace {

// Content. The ball leaves at 14 units/s (a strong putt); the barrel turns 45 degrees in
// 1 / (3 x step) seconds and rests until 0.5 / step seconds have passed since the turn began.
constexpr float kCannonExitSpeed = 14;
constexpr float kCannonTurnFactor = 3;
constexpr int32_t kCannonSteps[] = {1, 2, 3};
constexpr float kCannonTriggerRadius = 0.3f;
// Beyond the trigger and the ball's radius, so the ball does not fall straight back in.
constexpr float kCannonMuzzle = 0.75f;

std::shared_ptr<const engine::AnimatorController> CannonController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    auto idle = obstacles::MakeClip("Idle", 1);
    auto pop = obstacles::MakeClip("PopCannonShot", 0.3f);
    // Only the pictures swell: the muzzle point keeps its place.
    for (const char* part : {"Base", "Barrel", "BallInside"})
      pop->tracks.push_back(
          {part, engine::AnimatedProperty::Scale, Keys({{0, 1}, {0.1f, 1.18f}, {0.3f, 1}}), {}});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", idle);
    // The third argument names the state that follows, so the cannon returns to Idle by itself.
    c->AddState("PopCannonShot", pop, "Idle");
    c->defaultState = "Idle";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildCannon(engine::GameObject& object) {
  using obstacles::ArtSprite;
  object.tag = obstacles::kTag;
  auto& base =
      obstacles::AddSpriteChild(object, "Base", ArtSprite("cannon", "cannon_base.png"), {1, 1});
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kCannonTriggerRadius);
  auto& cannon = object.AddComponent<Cannon>();
  cannon.renderer = &base;
  cannon.bulletVel = kCannonExitSpeed;
  cannon.lerfVelocity = kCannonTurnFactor;
  cannon.rotationVel.assign(std::begin(kCannonSteps), std::end(kCannonSteps));

  auto& inside = obstacles::AddSpriteChild(object, "BallInside",
                                           engine::Sprite("art/sprites/ball.png"), {0.5f, 0.5f});
  inside.SetEnabled(false);
  cannon.ballSprite = &inside;
  auto& barrel =
      obstacles::AddSpriteChild(object, "Barrel", ArtSprite("cannon", "cannon_barrel.png"), {1, 1});
  cannon.cannon = &barrel.transform();
  // The muzzle hangs from its own holder, not the barrel, so neither the swelling nor a turn in
  // progress moves it. It takes the barrel's angle only at rest.
  auto& holder = engine::CreateObject("SpawnHolder", &object.transform());
  cannon.spawnHolder = &holder.transform();
  auto& spawn = engine::CreateObject("SpawnPoint", &holder.transform());
  spawn.transform().SetLocalPosition({0, kCannonMuzzle, 0});
  cannon.spawnPoint = &spawn.transform();

  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = CannonController();
  cannon.animator = &animator;
}

}  // namespace kinds
}  // namespace golf
