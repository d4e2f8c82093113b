/*
 * Carries a ball from shot to rest, through hazards, cannons and the hole, with ballState and
 * canBeShooted telling each step what may happen next. Shoot turns a HitData into a launch
 * velocity; Update then fits the drag to the speed until the ball is slow enough for StopBall,
 * which ends the attempt or makes the ball ready again. Hazards stop the ball and put it back at
 * lastShootPoint. The trajectory routine rolls a ghost body under the same launch and drag rules.
 */
#include "play/objects/ball.hpp"

#include <cfenv>
#include <cmath>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "play/shake_effect.hpp"

namespace golf {

namespace {

bool InFastMode() {
  auto* manager = InGameSceneManager::Instance;
  return manager != nullptr && manager->isGameFast;
}

}  // namespace

Ball::Ball() = default;
Ball::~Ball() = default;

void Ball::SetObjectState(const ObjectData& data) { BaseObject::SetObjectState(data); }

void Ball::Start() {
  simulationOnly_ = engine::App::Get().simulationOnly();
  // The tag is read first because isLocal() rests on it, both for registering the ball and for
  // making the ghost below.
  isRemoteBall = gameObject().tag == "Ball-Remote";
  if (isRemoteBall)
    remoteBall = this;
  else
    ball = this;
  started_ = true;
  if (isLocal() && ghostTemplate && ghostBall == nullptr) {
    ghostBall =
        &engine::Instantiate(ghostTemplate, "TrajectoryGhost", nullptr, transform().position());
    ghostBody = ghostBall->GetComponent<engine::Rigidbody2D>();
    ghostTrail = ghostBall->GetComponent<engine::TrailRenderer>();
    ghost = ghostBall->GetComponent<TrajectoryGhost>();
    if (ghost == nullptr) ghost = &ghostBall->AddComponent<TrajectoryGhost>();
    ghostBall->SetActive(false);
  }
  StartRoutine(BecomeStopedLater(), "BecomeStoped");
}

void Ball::OnDestroy() {
  // The shared pointer is cleared only while it still names this ball, so a ball registered since
  // then stays registered.
  if (ball == this) ball = nullptr;
  if (remoteBall == this) remoteBall = nullptr;
  if (ghostBall != nullptr && ghostTemplate) engine::Destroy(*ghostBall);
  ghostBall = nullptr;
}

engine::Routine Ball::BecomeStopedLater() {
  co_await engine::Seconds(kReadyDelay);
  // A shot, a cannon or the hole may have taken the ball over already: calling a rolling ball
  // stopped would keep the stopping rule from ever making it ready again.
  if (ballState == BallState::Moving || ballState == BallState::IntoCannon ||
      ballState == BallState::IntoHole)
    co_return;
  ballState = BallState::Stoped;
}

engine::Vector2 Ball::position() const {
  engine::Vector3 p = transform().position();
  return {p.x, p.y};
}

// A ball without a body counts as resting, so speed() is 0 for it.
engine::Vector2 Ball::velocity() const {
  return body != nullptr ? body->velocity() : engine::Vector2{};
}

float Ball::DragFor(float speed) const { return DragFor(speed, dragFactorMultiplyer); }

// With the default values the drag is 1 at speed 2 and 3 at speed 1, which is below
// extraDragLimiter. Terrain factor 2 doubles these to 2 and 6.
float Ball::DragFor(float speed, float terrainFactor) const {
  const float drag = linearDrag * terrainFactor;
  return speed < extraDragLimiter ? drag * extraDragMultiplier : drag;
}

void Ball::ApplyDrag() {
  if (body != nullptr) body->SetDrag(DragFor(speed()));
}

void Ball::Update() {
  // Nothing moves the body between the two reads of its speed.
  float currentSpeed = -1;
  // When this block is skipped, currentSpeed stays -1 and the stopping test below reads the speed
  // itself.
  if (!(isLocal() && ballState == BallState::IntoCannon) && !InFastMode() && body != nullptr) {
    currentSpeed = speed();
    // Rolling or resting, the drag mostly stays what it was: set only a change.
    const float drag = DragFor(currentSpeed);
    if (drag != body->drag()) body->SetDrag(drag);
  }
  // The rule needs a ball that is Moving and not yet ready, so it fires once per roll: StopBall
  // changes the state. A lastShootPoint of exactly zero keeps it off.
  if (!canBeShooted && ballState == BallState::Moving &&
      (currentSpeed >= 0 ? currentSpeed : speed()) < kStopSpeed &&
      lastShootPoint != engine::Vector2::Zero())
    StopBall();
  // Drawn in front of what is above it on the course; a game that draws nothing skips it.
  if (renderer != nullptr && !simulationOnly_)
    renderer->sortingOrder = DrawingOrderFor(position().y);
}

// Hazards call this as well as Update. A ball held by a cannon must keep IntoCannon until
// CannonShoot, so the call does nothing there.
void Ball::StopBall() {
  if (ballState == BallState::IntoCannon) return;
  ballState = BallState::Stoped;
  ReportPlayEvent(PlayEvent::Kind::Stop, position(), isRemoteBall);
  GameManagerGod* gm = GameManagerGod::Instance;
  InGameSceneManager* manager = InGameSceneManager::Instance;
  // A replay of a finished attempt must not end it a second time.
  const bool replaying = manager != nullptr && manager->isReplay;
  if (gm != nullptr && manager != nullptr && !gm->CurrentWorld().isVersus && !replaying) {
    // With maxStrokes 5, stopping after stroke 4 announces the last stroke and still makes the
    // ball ready. Stopping after stroke 5 ends the attempt and returns early, so canBeShooted and
    // the marker are left alone.
    if (manager->strokes >= manager->maxStrokes) {
      manager->EndOfStrokes();
      return;
    }
    if (manager->maxStrokes - manager->strokes == 1) {
      ReportPlayEvent(PlayEvent::Kind::LastStroke, position());
      PlaySound("lastSwing");
    }
  }
  if (readyMarker != nullptr) readyMarker->SetActive(true);
  canBeShooted = true;
}

// Starts with the terrain's drag without the low-speed extra, which Update adds when the speed
// calls for it. Only a Stoped ball turns to Moving here; Locked, IntoCannon and IntoHole are kept,
// and so is Stoped for a zero velocity.
void Ball::SetVelocity(engine::Vector2 v) {
  if (body == nullptr) return;
  body->SetDrag(linearDrag * dragFactorMultiplyer);
  body->SetVelocity(v);
  if (v != engine::Vector2::Zero() && ballState == BallState::Stoped) ballState = BallState::Moving;
}

// The angle comes from acos of x over the length, so it lies in 0..180 and the sign of y is lost.
// 4.5 degrees is 1.5 steps and goes to 2, giving 6 degrees; 7.5 degrees is 2.5 steps and also goes
// to 2. An input of no length keeps angle 0 and yields +x.
engine::Vector2 Ball::RoundedVector(engine::Vector2 v) {
  const double x = v.x, y = v.y;
  const double length = std::sqrt(x * x + y * y);
  double angle = 0;
  // The clamp keeps a quotient that rounding pushed just past 1 from making acos return NaN.
  if (length >= 1e-15) angle = std::acos(std::clamp(x / length, -1.0, 1.0)) * 180.0 / M_PI;
  // Steps of 3 degrees, halves to the even step. The quotient is first settled to 1e-4 of a
  // step, so a direction meant to lie half-way (4.5 degrees) is treated as half-way whatever
  // the last bit of its float components says.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double steps = std::nearbyint(angle / kDirectionStep * 1e4) / 1e4;
  steps = std::nearbyint(steps);
  std::fesetround(saved);
  const double snapped = steps * kDirectionStep * M_PI / 180.0;
  engine::Vector2 out{static_cast<float>(std::cos(snapped)), static_cast<float>(std::sin(snapped))};
  const float m = out.Magnitude();
  return m > 1e-5f ? out / m : engine::Vector2{};
}

// The pull's length has no effect, only its direction and the force. A pull of (0, -5) with force
// 4 snaps to (0, 1), is flipped back to (0, -1) and launches at (0, -12).
engine::Vector2 Ball::ShotVelocity(const HitData& hit) {
  engine::Vector2 direction = RoundedVector(hit.hitDirection);
  if (hit.hitDirection.y < 0) direction.y = -direction.y;
  return direction * (kShotSpeedPerStrength * hit.force);
}

// This method does not itself set lastShootPoint or clear canBeShooted, and the stopping rule in
// Update depends on both, so the caller has to see to them. A club id that is not found leaves the
// trail's colours as they were.
void Ball::Shoot(const HitData& hit) {
  if (GameManagerGod* gm = GameManagerGod::Instance) {
    for (const Club& club : gm->clubs) {
      if (club.id != hit.clubId) continue;
      if (trail != nullptr) trail->colorGradient = club.trailColor;
      break;
    }
  }
  const engine::Vector2 launch = ShotVelocity(hit);
  SetVelocity(launch);
  PlayEvent shot;
  shot.kind = PlayEvent::Kind::Shot;
  shot.position = position();
  shot.isRemote = isRemoteBall;
  shot.force = hit.force;
  PublishPlayEvent(std::move(shot));
  if (isLocal()) {
    PlaySound("clubSwing");
    if (RecordsMatch() && Seams().addMatchBallHitEvent)
      Seams().addMatchBallHitEvent(position(), launch);
  }
}

// The drag is applied at once, since Update leaves it alone in fast mode. The factor stays until
// ExitSand sets it back to 1.
void Ball::EnterInSand(float factor) {
  dragFactorMultiplyer = factor;
  ApplyDrag();
}

void Ball::ExitSand() {
  dragFactorMultiplyer = 1;
  ApplyDrag();
}

// The body and the transform are both moved, because position() reads the transform and would
// otherwise still give the old place. The depth z is kept, and the trail is cleared so that it
// does not streak across the jump.
void Ball::ReturnToLastShootPoint() {
  if (body != nullptr) {
    body->SetVelocity({});
    body->SetPosition(lastShootPoint);
  }
  engine::Vector3 at = transform().position();
  transform().SetPosition({lastShootPoint.x, lastShootPoint.y, at.z});
  if (trail != nullptr) trail->Clear();
}

void Ball::RecordPositionEvent(engine::Vector2 at) {
  if (isLocal() && RecordsMatch() && Seams().addMatchEvent) Seams().addMatchEvent(at, true);
}

void Ball::ReportHazard(Hazard hazard) const {
  PlayEvent event;
  event.kind = PlayEvent::Kind::Hazard;
  event.position = position();
  event.isRemote = isRemoteBall;
  event.hazard = hazard;
  PublishPlayEvent(std::move(event));
}

// The order matters: the hazard report and the explosion use the place of the hit, so both come
// before the ball is moved back.
void Ball::Damage() {
  ReportHazard(Hazard::Damage);
  ShakeEffect::ShakeScreen(ShakeEffect::kDamage);
  StopBall();
  if (explosionFx)
    engine::Instantiate(explosionFx, "BallExplosion", nullptr, transform().position());
  ReturnToLastShootPoint();
  RecordPositionEvent(lastShootPoint);
}

void Ball::Water(engine::Vector2 at) {
  ReportHazard(Hazard::Water);
  // The splash lies midway between the given point and the ball, so (2, 0) and (4, 0) give (3, 0).
  // It has to be placed before the ball returns.
  if (auto* manager = InGameSceneManager::Instance)
    manager->SetWaterSplash((at + position()) * 0.5f);
  PlaySound("ballSinks");
  ShakeEffect::ShakeScreen(ShakeEffect::kDamage);
  StopBall();
  ReturnToLastShootPoint();
  RecordPositionEvent(lastShootPoint);
}

// The velocity is not touched, so the ball leaves the new place with the speed and direction it
// came with.
void Ball::TeleportBall(engine::Vector2 at) {
  if (isLocal()) PlaySound("portal");
  if (body != nullptr) body->SetPosition(at);
  engine::Vector3 p = transform().position();
  transform().SetPosition({at.x, at.y, p.z});
  if (trail != nullptr) trail->Clear();
}

void Ball::HoleCollision(engine::Vector2 at) {
  RecordPositionEvent(at);
  // Once the state is IntoHole, neither the stopping rule nor the delayed start routine can make
  // the ball Stoped.
  ballState = BallState::IntoHole;
  ReportPlayEvent(PlayEvent::Kind::Hole, at, isRemoteBall);
  if (auto* manager = InGameSceneManager::Instance) manager->BallInTheHole(at, isRemoteBall);
  if (isLocal()) {
    PlaySound("ballHole");
    if (engine::App* app = engine::App::Current()) app->device().Vibrate();
  }
  DesactiveBall();
}

void Ball::EnterInCannon(ICannon& cannon) {
  // The cannon is not owned, so it has to outlive any use of this pointer.
  lastCannon = &cannon;
  ballState = BallState::IntoCannon;
  DesactiveBall();
}

// Hides the ball and stops it without changing ballState; callers set the state themselves.
// ActiveBall undoes everything here except the velocity.
void Ball::DesactiveBall() {
  if (body != nullptr) body->SetVelocity({});
  if (renderer != nullptr) renderer->SetEnabled(false);
  if (circle != nullptr) circle->SetEnabled(false);
  if (shadow != nullptr) shadow->SetActive(false);
  canInteract = false;
  if (trail != nullptr) trail->time = 0;
}

void Ball::ActiveBall() {
  if (trail != nullptr) trail->time = kTrailTime;
  if (renderer != nullptr) renderer->SetEnabled(true);
  if (circle != nullptr) circle->SetEnabled(true);
  if (shadow != nullptr) shadow->SetActive(true);
  canInteract = true;
}

void Ball::CannonShoot(engine::Vector2 v, engine::Vector2 at) {
  if (body != nullptr) body->SetPosition(at);
  engine::Vector3 p = transform().position();
  transform().SetPosition({at.x, at.y, p.z});
  ActiveBall();
  if (trail != nullptr) trail->Clear();
  // Set by hand, because SetVelocity turns only a Stoped ball to Moving and this one is usually
  // still IntoCannon.
  ballState = BallState::Moving;
  SetVelocity(v);
}

void Ball::PowerupRewinder() {
  ReturnToLastShootPoint();
  usedRewinder = true;
}

void Ball::ActiveTrajectoryPowerUp() {
  powerupBallTrajectory = true;
  // An earlier run is stopped first, so that two routines never drive the one ghost.
  StopRoutine("TrajectoryPrediction");
  StartRoutine(TrajectoryPrediction(), "TrajectoryPrediction");
}

// Runs one pass per fixed step. A launch pass puts the ghost on the ball and shoots it with the
// current aim; later passes only update its drag, until it slows down or the aim changes and
// launch is set again.
engine::Routine Ball::TrajectoryPrediction() {
  auto hideGhost = [this] {
    if (ghostBall != nullptr) ghostBall->SetActive(false);
  };
  auto* self = dynamic_cast<PlayerBall*>(this);
  auto pull = [this, self] {
    // Start minus finger, so the shot goes opposite to the drag. A ball that is no PlayerBall has
    // no pull and never launches the ghost.
    return self != nullptr ? startPosition - self->FingerWorldPoint() : engine::Vector2{};
  };
  // The first step remembers the aim as it stands, snapped as a shot would be.
  engine::Vector2 launchDirection = RoundedVector(pull());
  if (pull().y < 0) launchDirection.y = -launchDirection.y;
  float launchForce = currentArrowForce;
  bool launch = true;
  for (;;) {
    if (launch) {
      // The power-up's flag is read only on a launch pass, so a ghost already rolling finishes its
      // run first.
      if (!powerupBallTrajectory) {
        hideGhost();
        co_return;
      }
      if (mouseDown && currentArrowForce >= 1 && self != nullptr && ghostBall != nullptr &&
          ghostBody != nullptr) {
        ghostBall->SetActive(true);
        ghostBody->SetPosition(position());
        ghostBall->transform().SetPosition(transform().position());
        if (ghostTrail != nullptr) ghostTrail->Clear();
        // It starts where the ball is, on the ball's ground; sand tells it of later changes.
        if (ghost != nullptr) ghost->dragFactorMultiplyer = dragFactorMultiplyer;
        // The pull is stored unsnapped, since the check below compares it with the raw pull;
        // ShotVelocity does the snapping.
        launchDirection = pull();
        launchForce = currentArrowForce;
        int32_t clubId = 0;
        if (GameManagerGod* gm = GameManagerGod::Instance) clubId = gm->CurrentClub().id;
        ghostBody->SetVelocity(ShotVelocity({clubId, launchDirection, launchForce}));
      } else {
        hideGhost();
      }
    }
    // The ghost rolls on while the aim holds, under the ball's own drag rule and terrain.
    const float ghostSpeed = ghostBody != nullptr ? ghostBody->velocity().Magnitude() : 0.0f;
    // Small tremors of the finger are tolerated: a force going from 6 to 6.2 lets the ghost roll
    // on, while 6.3 hides it and relaunches it on the next step.
    if (ghostBody != nullptr && ghostSpeed > kStopSpeed &&
        std::fabs(currentArrowForce - launchForce) < 0.25f &&
        (pull() - launchDirection).Magnitude() < 0.25f) {
      ghostBody->SetDrag(DragFor(ghostSpeed, ghost != nullptr ? ghost->dragFactorMultiplyer : 1));
      launch = false;
    } else {
      if (ghostBody != nullptr) ghostBody->SetDrag(linearDrag);
      hideGhost();
      launch = true;
    }
    co_await engine::FixedStep();
  }
}

void Ball::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (collision.contactCount() < 1) return;
  if (auto* manager = InGameSceneManager::Instance) manager->SetDustFx(position());
  if (isLocal()) PlaySound("ballcollides");  // the opponent's copy is silent
  // At speed 1 or less a hit gives dust, and sound for the local ball, but no shake.
  if (speed() > kWallShakeSpeed) ShakeEffect::ShakeScreen(ShakeEffect::kWallHit);
}

}  // namespace golf
