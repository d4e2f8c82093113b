/*
 * Speeds up a ball that lies on a belt and builds the belt object. SetObjectState turns the
 * record's rotation into a picture angle and a unit direction; while a ball touches the trigger,
 * OnTriggerStay2D passes its velocity through Push and writes the result back. Push picks its axis
 * from the same rotation, so the two switches must agree. isActive gates the push and, through
 * SetState, selects the running or the still clip.
 */
#include "play/objects/running_machine.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void RunningMachine::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
  isActive = data.isActive;
  // The record counts clockwise, hence the minus sign: 90 turns the picture by -90, so its
  // right-hand side points down, matching (0, -1) below. A value outside the three cases pushes
  // right.
  transform().SetLocalRotation(-static_cast<float>(data.rotation));
  switch (data.rotation) {
    case 90: direction = {0, -1}; break;
    case 180: direction = {-1, 0}; break;
    case 270: direction = {0, 1}; break;
    default: direction = {1, 0}; break;
  }
  SetState();
}

void RunningMachine::Start() { SetState(); }

void RunningMachine::ChangeState() {
  isActive = !isActive;
  SetState();
}

void RunningMachine::SetState() {
  if (animator == nullptr) return;
  const std::string state = "Color" + std::to_string(objectData.color);
  animator->Play(isActive ? state + "Desativado" : state);
}

engine::Vector2 RunningMachine::Push(engine::Vector2 v, float mass, float dt) const {
  // With force 15, mass 1 and a 0.02 s step the gain is 0.3, so a ball at rest reaches 3 in ten
  // steps. Mass must not be 0.
  const engine::Vector2 dv = direction * (force / mass * dt);
  // Pushes only while the ball is slower than the belt along its axis, and never past it.
  switch (objectData.rotation) {
    case 180:
      // Signs are mirrored here: -2.9 with a gain of -0.3 would be -3.2, and max holds it at -3. A
      // ball already at -5 is left alone, and its y speed is not touched.
      if (v.x > -maxVelocity) v.x = std::max(v.x + dv.x, -maxVelocity);
      break;
    case 90:
      if (v.y > -maxVelocity) v.y = std::max(v.y + dv.y, -maxVelocity);
      break;
    case 270:
      if (v.y < maxVelocity) v.y = std::min(v.y + dv.y, maxVelocity);
      break;
    default:
      // A ball rolling against the belt is slowed first: -2 becomes -1.7 with a gain of 0.3.
      if (v.x < maxVelocity) v.x = std::min(v.x + dv.x, maxVelocity);
      break;
  }
  return v;
}

void RunningMachine::OnTriggerStay2D(engine::Collider2D& other) {
  if (isActive) return;
  Ball* ball = BallOf(other);
  if (ball == nullptr || ball->body == nullptr) return;
  // The push is applied as this step's change of velocity, so the cap holds within the step
  // (a force would only show in the velocity after the next step).
  engine::Rigidbody2D& body = *ball->body;
  body.SetVelocity(Push(body.velocity(), body.mass(), engine::Time::fixedDeltaTime));
}

namespace kinds {

namespace {

// Content: 15 units/s² brings a resting ball to the belt's 3 units/s within a third of a cell.
constexpr float kBeltForce = 15;
// Smaller than the 1-unit picture, which leaves 0.05 free on each side.
constexpr float kBeltTriggerSize = 0.9f;
constexpr float kBeltFrameTime = 0.08f;

std::shared_ptr<const engine::AnimatorController> BeltController() {
  return engine::SharedController([] {
    auto c = std::make_shared<engine::AnimatorController>();
    for (int32_t color = 0; color < obstacles::kColorCount; ++color) {
      const std::string name = "Color" + std::to_string(color);
      auto run = obstacles::MakeClip(name, 4 * kBeltFrameTime, true);
      engine::AnimationTrack frames;
      frames.property = engine::AnimatedProperty::SpriteFrame;
      // The curve ends just under 4 so that the frame index stays within 0 to 3; at 0.2 s it is
      // about 2.5, which shows frame 2.
      frames.curve = engine::AnimationCurve::Linear(0, 0, 4 * kBeltFrameTime, 3.999f);
      for (int f = 0; f < 4; ++f)
        frames.frames.push_back(obstacles::ArtSprite(
            "running_machine", "belt_{c}_" + std::to_string(f) + ".png", color));
      run->tracks.push_back(std::move(frames));
      c->AddState(name, run);
      auto off = obstacles::MakeClip(name + "Desativado", 1);
      obstacles::ShowSprite(*off, "",
                            obstacles::ArtSprite("running_machine", "belt_{c}_off.png", color));
      c->AddState(name + "Desativado", off);
    }
    c->defaultState = "Color0";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildRunningMachine(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& belt = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("running_machine", "belt_cyan_0.png"));
  belt.size = {1, 1};
  auto& trigger = object.AddComponent<engine::BoxCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetSize({kBeltTriggerSize, kBeltTriggerSize});
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = BeltController();
  auto& machine = object.AddComponent<RunningMachine>();
  machine.renderer = &belt;
  machine.animator = &animator;
  // maxVelocity keeps its default of 3, so this force decides how soon a ball gets there, not how
  // fast it ends up.
  machine.force = kBeltForce;
}

}  // namespace kinds
}  // namespace golf
