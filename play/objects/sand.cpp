/*
 * Slows a ball on a sand cell and draws the marks it leaves. Entering sets the drag and plays the
 * puff, leaving lifts the drag, and in between SandFurrow keeps the trail at the ball's position.
 * The two classes share lastBall and hasBall: the first says what to follow, the second whether to
 * draw. BallOf also serves other obstacles that need to recognise a ball.
 */
#include "play/objects/sand.hpp"

#include "engine/core/app.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/trail_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/ball.hpp"
#include "play/physics_content.hpp"

namespace golf {

Ball* BallOf(engine::Collider2D& collider) {
  // The body's object is searched first, since a collider may sit on a different object from its
  // body; the collider's own object is the fallback, also when there is no body.
  if (engine::Rigidbody2D* body = collider.attachedRigidbody())
    if (Ball* ball = body->GetComponent<Ball>()) return ball;
  return collider.GetComponent<Ball>();
}

namespace {
TrajectoryGhost* GhostOf(engine::Collider2D& collider) {
  if (engine::Rigidbody2D* body = collider.attachedRigidbody())
    if (auto* ghost = body->GetComponent<TrajectoryGhost>()) return ghost;
  return collider.GetComponent<TrajectoryGhost>();
}
}  // namespace

void Sand::OnTriggerEnter2D(engine::Collider2D& other) {
  // The trajectory ghost feels the sand and leaves no furrow.
  if (TrajectoryGhost* ghost = GhostOf(other)) {
    ghost->dragFactorMultiplyer = dragFactor;
    return;
  }
  Ball* ball = BallOf(other);
  if (ball == nullptr) return;
  if (trailObject == nullptr) MakeFurrowAndPuff();
  const engine::Vector3 at = ball->transform().position();
  if (trailObject != nullptr) trailObject->transform().SetPosition(at);
  // lastBall is null until the first ball enters, when the trail has just been moved here from
  // where it was created; clearing it prevents a streak between the two places.
  if (lastBall == nullptr && trail != nullptr) trail->Clear();
  lastBall = &ball->transform();
  ball->EnterInSand(dragFactor);
  if (sandFx != nullptr) {
    sandFx->transform().SetPosition(at);
    if (auto* fx = sandFx->GetComponent<engine::ParticleEffect>()) fx->Play();
  }
  hasBall = true;
}

void Sand::OnTriggerExit2D(engine::Collider2D& other) {
  if (TrajectoryGhost* ghost = GhostOf(other)) {
    ghost->dragFactorMultiplyer = 1;
    return;
  }
  Ball* ball = BallOf(other);
  if (ball == nullptr) return;
  ball->ExitSand();
  // lastBall stays set, so the furrow keeps following with emission off, and a later entry does
  // not draw a line from the old exit.
  hasBall = false;
}

void BuildSandPatch(engine::GameObject& object) {
  auto& sand = object.AddComponent<Sand>();
  sand.SetTrigger(true);
  // A cell never moves: its trigger needs no body of its own.
  sand.SetOnSharedBody(true);
  const float s = physics_content::kSandTriggerSize;
  sand.SetSize({s, s});
  sand.dragFactor = physics_content::kSandDragFactor;
  // Taken now and not in MakeFurrowAndPuff, so the seeds do not depend on which patch a ball
  // reaches first.
  sand.fxSeed = engine::ParticleEffect::TakeSeed();
}

namespace {
// Keeps the furrow under the ball that last entered, drawing while the ball is on the sand.
// Only the trail reads where it is, so a game that draws nothing leaves it still.
class SandFurrow : public engine::Component {
 public:
  SandFurrow() { wantsUpdate = !engine::App::Get().simulationOnly(); }
  Sand* sand = nullptr;
  engine::TrailRenderer* trail = nullptr;
  void LateUpdate() override {
    if (sand->lastBall == nullptr) return;
    transform().SetPosition(sand->lastBall->position());
    trail->emitting = sand->hasBall;
  }
};
}  // namespace

void Sand::MakeFurrowAndPuff() {
  auto& furrow = engine::CreateObject("SandTrail", &transform());
  auto& follow = furrow.AddComponent<SandFurrow>();
  auto& line = furrow.AddComponent<engine::TrailRenderer>();
  line.time = 0.6f;
  line.startWidth = 0.32f;
  line.endWidth = 0.12f;
  line.colorGradient = engine::Gradient(engine::Color::FromBytes(150, 110, 60, 140),
                                        engine::Color::FromBytes(150, 110, 60, 0));
  line.emitting = false;
  line.sortingOrder = drawing_order::kFloorMarks;
  // LateUpdate uses both pointers without a null check, so they must be set before the component
  // gets its first frame.
  follow.sand = this;
  follow.trail = &line;
  trailObject = &furrow;
  trail = &line;

  auto& puff = engine::CreateObject("SandFx", &transform());
  auto& fx = puff.AddComponent<engine::ParticleEffect>(engine::ParticleEffect::Dust(), fxSeed);
  fx.tint = engine::Color::FromBytes(240, 205, 140);
  fx.sortingOrder = drawing_order::kDust;
  sandFx = &puff;
}

}  // namespace golf
