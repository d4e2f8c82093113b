/*
 * Turns pointer input on the local player's ball into a shot. A press fixes a screen point,
 * dragging yields a vector from the finger back to that point, UpdateArrow turns it into a force,
 * and the release hands direction and force to Shoot. startPosition, currentDrag and
 * currentArrowForce carry the aim between these steps, so OnDrag must run before UpdateArrow, and
 * both before OnPointerUp. A force of 0 means no shot.
 */
#include <cmath>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/render_system.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "play/play_seams.hpp"

namespace golf {

namespace {
constexpr float kFingerMarkerZ = 10;

bool InFastMode() {
  auto* manager = InGameSceneManager::Instance;
  return manager != nullptr && manager->isGameFast;
}

void Show(engine::GameObject* part, bool shown) {
  if (part != nullptr) part->SetActive(shown);
}

// Hidden on every frame without a finger: most frames it already is.
void Hide(engine::GameObject* part) {
  if (part != nullptr && part->activeSelf()) part->SetActive(false);
}
}  // namespace

void PlayerBall::Start() {
  Ball::Start();
  if (isLocal() && RecordsMatch() && Seams().addMatchEvent) Seams().addMatchEvent(position(), true);
}

engine::Vector2 PlayerBall::FingerWorldPoint() const {
  engine::App* app = engine::App::Current();
  engine::Camera* camera = engine::Camera::main();
  if (app == nullptr || camera == nullptr) return {};
  return camera->ScreenToWorldPoint(app->input().mousePosition());
}

// The press is kept in screen coordinates and converted anew, so a camera that pans during the
// drag does not shift the aim. Without a camera the last start point stands.
engine::Vector2 PlayerBall::PressWorldPoint() const {
  engine::Camera* camera = engine::Camera::main();
  return camera != nullptr ? camera->ScreenToWorldPoint(pressScreenPoint_) : startPosition;
}

void PlayerBall::Update() {
  if (isLocal()) {
    engine::App& app = engine::App::Get();
    const engine::Input& input = app.input();
    if (!InFastMode()) {
      // A press already consumed elsewhere starts no aim. The release is tested separately below,
      // so a press and release in one frame still go through both handlers.
      if (input.GetMouseButtonDown() && !input.pointerConsumed())
        OnPointerDown();
      else if (mouseDown && input.GetMouseButton())
        OnDrag();
      if (mouseDown && input.GetMouseButtonUp()) {
        // The strength at release is the one of the release point.
        OnDrag();
        if (canInteract && canBeShooted) UpdateArrow();
        OnPointerUp();
      }
      // After a release mouseDown is already false, so this cannot bring back a force that
      // OnPointerUp has just cleared.
      if (mouseDown && canInteract && canBeShooted) UpdateArrow();
    }
    if (!mouseDown) {
      isDraging = false;
      Hide(outline);
      Hide(fingerMarker);
    }
  }
  Ball::Update();
}

void PlayerBall::OnPointerDown() {
  // A press while the ball sits in a cannon fires the cannon and returns before mouseDown is set,
  // so no aim begins.
  if (ballState == BallState::IntoCannon) {
    if (lastCannon != nullptr) lastCannon->ShootBall();
    return;
  }
  mouseDown = true;
  if (engine::App* app = engine::App::Current()) pressScreenPoint_ = app->input().mousePosition();
  startPosition = FingerWorldPoint();
  if (fingerMarker != nullptr) fingerMarker->SetActive(true);
  Show(outline, true);
  OnDrag();
}

void PlayerBall::OnDrag() {
  startPosition = PressWorldPoint();
  if (fingerMarker != nullptr)
    fingerMarker->transform().SetPosition({startPosition.x, startPosition.y, kFingerMarkerZ});
  currentDrag = (startPosition - FingerWorldPoint()) * dragSensibility * 100.0f;
  isDraging = true;
}

void PlayerBall::UpdateArrow() {
  // Force grows with the square of the drag, so twice the pull gives four times the value. The
  // angle is measured from the up axis: a drag of (0, 1) gives 0 degrees and (1, 0) gives 90.
  const float raw = currentDrag.SqrMagnitude() / magnitudeFactor;
  const float angle = std::atan2(currentDrag.x, currentDrag.y) * engine::kRad2Deg;
  if (raw == currentArrowForce) return;
  // A value below 1 cancels the shot, as a stored force of 0 makes OnPointerUp skip it. Stronger
  // pulls are capped at 10 before they are combined with the club.
  if (raw < 1) {
    currentArrowForce = 0;
    currentArrowUnaccuracy = 0;
    if (forceManager != nullptr) forceManager->HideArrow();
  } else if (GameManagerGod* gm = GameManagerGod::Instance) {
    const Club& club = gm->CurrentClub();
    BallForceManager::ForceAndAccuracy result{};
    if (forceManager != nullptr) {
      result = forceManager->SetForceAndAccuracy(angle, std::min(raw, 10.0f), club);
    } else {
      // The shot needs its force even when there is no arrow to draw, so a temporary manager works
      // it out.
      BallForceManager scratch;
      result = scratch.SetForceAndAccuracy(angle, std::min(raw, 10.0f), club);
    }
    currentArrowForce = result.force;
    currentArrowUnaccuracy = result.unaccuracy;
  }
  if (fingerMarker != nullptr) {
    // Force 0 gives a scale of 0.6, force 5 gives 1.1 and force 10 gives 1.6.
    const float s = currentArrowForce / 10.0f + 0.6f;
    fingerMarker->transform().SetLocalScale({s, s});
  }
}

void PlayerBall::OnPointerUp() {
  mouseDown = false;
  engine::Log::Message("On Pointer up{} {}", canBeShooted ? "True" : "False", currentArrowForce);
  if (canBeShooted && currentArrowForce != 0) {
    HitData hit;
    if (GameManagerGod* gm = GameManagerGod::Instance) hit.clubId = gm->CurrentClub().id;
    hit.hitDirection = startPosition - FingerWorldPoint();
    hit.force = currentArrowForce;
    ShootFromRelease(hit);
  }
  if (currentArrowForce != 0) {
    currentArrowForce = 0;
    Show(fingerMarker, false);
    Show(outline, false);
  }
}

void PlayerBall::ShootFromRelease(const HitData& hit) {
  Shoot(hit);
  ShootLocalBall(hit);
}

void PlayerBall::ShootLocalBall(const HitData& /*hit*/) {
  canBeShooted = false;
  lastShootPoint = position();
  if (forceManager != nullptr) forceManager->HideArrow();
  if (engine::App* app = engine::App::Current()) app->device().Vibrate();
  powerupBallTrajectory = false;
  usedRewinder = false;
  Show(readyMarker, false);
  if (auto* manager = InGameSceneManager::Instance) manager->ShootTheBall();
}

}  // namespace golf
