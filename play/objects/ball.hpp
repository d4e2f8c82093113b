#pragma once

#include <cstdint>
#include <string>

#include "core/club.hpp"
#include "engine/core/routine.hpp"
#include "play/objects/base_object.hpp"
#include "play/play_events.hpp"

namespace engine {
class Rigidbody2D;
class CircleCollider2D;
class TrailRenderer;
struct Collision2D;
}  // namespace engine

namespace golf {

class BallForceManager;

// One shot: the club, the pull direction (any length) and the strength 0..10.
struct HitData {
  int32_t clubId = 0;
  engine::Vector2 hitDirection;
  float force = 0;

  bool operator==(const HitData&) const = default;
};

// A cannon holds the ball (hidden) until the player presses again; the cannon kinds implement it.
class ICannon {
 public:
  virtual ~ICannon() = default;
  virtual void ShootBall() = 0;
};

// The trajectory power-up's ghost ball: a second body in the same world, launched as the shot
// would be. Sand tells it of its ground as it tells the ball, and the ball's own drag rule
// moves it, so its path is the ball's.
class TrajectoryGhost : public engine::Component {
 public:
  TrajectoryGhost() { wantsUpdate = false; }
  float dragFactorMultiplyer = 1;
};

// The ball: a circular body rolling on the course seen from above. The local ball and the
// opponent's copy share it; PlayerBall adds the local player's touch.
class Ball : public BaseObject {
 public:
  enum class BallState : int32_t {
    Stoped = 0,
    Moving = 1,
    Locked = 2,
    IntoCannon = 3,
    IntoHole = 4
  };

  static constexpr float kStopSpeed = 0.1f;
  static constexpr float kShotSpeedPerStrength = 3;
  static constexpr float kDirectionStep = 3;  // degrees
  static constexpr double kReadyDelay = 0.2;  // seconds after start before the first Stoped
  static constexpr float kWallShakeSpeed = 1;
  static constexpr float kTrailTime = 0.25f;  // seconds of trail while the ball is in play

  // The local ball and the opponent's copy of the running game.
  static inline thread_local Ball* ball = nullptr;
  static inline thread_local Ball* remoteBall = nullptr;

  // Physics content (docs/physics.md).
  float magnitudeFactor = 2500;
  float linearDrag = 1;
  float extraDragLimiter = 1.5f;
  float extraDragMultiplier = 3;

  bool isRemoteBall = false;
  BallState ballState = BallState::Stoped;
  float dragSensibility = 0.5f;
  float dragFactorMultiplyer = 1;
  bool mouseDown = false;
  engine::Vector2 startPosition;
  engine::Vector2 currentDrag;
  bool canInteract = true;
  bool canBeShooted = true;
  bool isDraging = false;
  engine::Vector2 lastShootPoint;
  float currentArrowForce = 0;
  float currentArrowUnaccuracy = 0;
  bool powerupBallTrajectory = false;
  bool usedRewinder = false;
  ICannon* lastCannon = nullptr;

  // Parts, set by the template.
  engine::Rigidbody2D* body = nullptr;
  engine::CircleCollider2D* circle = nullptr;
  engine::TrailRenderer* trail = nullptr;
  engine::GameObject* shadow = nullptr;
  engine::GameObject* readyMarker = nullptr;
  engine::GameObject* fingerMarker = nullptr;
  engine::GameObject* outline = nullptr;
  BallForceManager* forceManager = nullptr;
  engine::Prefab ghostTemplate;  // the trajectory ghost, made at start for the local ball
  engine::GameObject* ghostBall = nullptr;
  engine::Rigidbody2D* ghostBody = nullptr;
  engine::TrailRenderer* ghostTrail = nullptr;
  TrajectoryGhost* ghost = nullptr;
  engine::Prefab explosionFx;

  Ball();
  ~Ball() override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

  void SetObjectState(const ObjectData& data) override;

  engine::Vector2 position() const;
  engine::Vector2 velocity() const;
  float speed() const { return velocity().Magnitude(); }

  void StopBall();
  void SetVelocity(engine::Vector2 v);
  void Shoot(const HitData& hit);
  void EnterInSand(float factor);
  void ExitSand();
  void Damage();
  void Water(engine::Vector2 position);
  void TeleportBall(engine::Vector2 position);
  void HoleCollision(engine::Vector2 position);
  void EnterInCannon(ICannon& cannon);
  void CannonShoot(engine::Vector2 velocity, engine::Vector2 position);
  void ActiveBall();
  void DesactiveBall();
  void PowerupRewinder();
  void ActiveTrajectoryPowerUp();

  // The drag rule: more drag in sand (factor) and below extraDragLimiter.
  void ApplyDrag();
  float DragFor(float speed) const;
  float DragFor(float speed, float terrainFactor) const;

  // Snaps a direction to a multiple of 3 degrees from +x (0..180, halves to even) as a unit
  // vector with y >= 0; the caller restores the sign of y.
  static engine::Vector2 RoundedVector(engine::Vector2 v);
  // The launch velocity of a shot: 3 x strength along the snapped direction.
  static engine::Vector2 ShotVelocity(const HitData& hit);

  bool isLocal() const { return !isRemoteBall; }

 protected:
  // Back to the last shot point after a hazard.
  void ReturnToLastShootPoint();
  void RecordPositionEvent(engine::Vector2 at);
  void ReportHazard(Hazard hazard) const;
  engine::Routine BecomeStopedLater();
  engine::Routine TrajectoryPrediction();

  bool started_ = false;
  bool simulationOnly_ = false;  // the game draws nothing
};

// The local player's ball: the play area's pointer events aim and shoot it.
class PlayerBall : public Ball {
 public:
  void Start() override;
  void Update() override;

  void OnPointerDown();
  void OnDrag();
  void OnPointerUp();
  // The shot a finger's release makes: the ball is launched and the stroke counted. golf sim
  // and the tests shoot through here as well.
  void ShootFromRelease(const HitData& hit);
  void ShootLocalBall(const HitData& hit);

  // Arrow update from currentDrag (aiming step 4).
  void UpdateArrow();

  // The finger's world point this frame.
  engine::Vector2 FingerWorldPoint() const;

 private:
  // Where the finger went down on the screen. The pull is measured on the screen: the press's
  // world point is taken again each frame through the camera of that frame, so a camera that
  // glides in or shakes under a still finger makes no pull.
  engine::Vector2 pressScreenPoint_;
  engine::Vector2 PressWorldPoint() const;
};

}  // namespace golf
