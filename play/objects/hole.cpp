/*
 * Catches a ball that enters the cup's trigger and animates the flag beside it. The handler passes
 * the cup's centre to the ball through HoleCollision, then turns the cup white and starts the
 * wave. The flag is a child object with its own animator, which sways in its idle state until the
 * wave is played.
 */
#include "play/objects/hole.hpp"

#include "engine/anim/animator.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/sand.hpp"
#include "play/physics_content.hpp"

namespace golf {

void Hole::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  // The cup lies flat on the floor; only the flag stands up.
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
  if (flagRenderer != nullptr)
    flagRenderer->sortingOrder = DrawingOrderFor(transform().position().y);
}

void Hole::OnTriggerEnter2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  // A ball already on its way into the hole is ignored, so entering the trigger again cannot
  // restart the drop or the wave.
  if (ball == nullptr || ball->ballState == Ball::BallState::IntoHole) return;
  engine::Vector3 at = transform().position();
  ball->HoleCollision({at.x, at.y});
  // This lifts the pale, slightly transparent tint that BuildHole gives the cup; nothing in this
  // class puts the tint back.
  if (renderer != nullptr) renderer->color = engine::Color::White();
  if (flagAnimator != nullptr) flagAnimator->Play("Flag");
}

namespace kinds {

namespace {
std::shared_ptr<const engine::AnimatorController> FlagController() {
  return engine::SharedController([] {
    using engine::AnimatedProperty;
    using engine::AnimationCurve;
    auto idle = std::make_shared<engine::AnimationClip>();
    idle->name = "Idle";
    idle->length = 2.4f;
    idle->loop = true;
    // The first and last keys both hold -3, so the loop joins without a jump. The flag reaches 3
    // halfway, at 1.2 s.
    AnimationCurve sway({{0, -3, 0, 0}, {1.2f, 3, 0, 0}, {2.4f, -3, 0, 0}});
    idle->tracks.push_back({"", AnimatedProperty::Rotation, sway, {}});
    idle->onlyShows = true;  // the flag has no collider: nothing in play reads its sway

    auto wave = std::make_shared<engine::AnimationClip>();
    wave->name = "Flag";
    wave->length = 0.9f;
    AnimationCurve rise({{0, 1, 0, 0}, {0.25f, 1.35f, 0, 0}, {0.9f, 1.15f, 0, 0}});
    wave->tracks.push_back({"", AnimatedProperty::Scale, rise, {}});
    // Each swing is smaller than the one before (-14, 10, -5), and the curve ends at 0 so the flag
    // comes to rest upright.
    AnimationCurve swing(
        {{0, 0, 0, 0}, {0.15f, -14, 0, 0}, {0.35f, 10, 0, 0}, {0.6f, -5, 0, 0}, {0.9f, 0, 0, 0}});
    wave->tracks.push_back({"", AnimatedProperty::Rotation, swing, {}});
    wave->onlyShows = true;

    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", idle);
    // The third argument names the state that follows, so the wave runs once and hands back to the
    // sway.
    c->AddState("Flag", wave, "Idle");
    c->defaultState = "Idle";
    return c;
  });
}
}  // namespace

void BuildHole(engine::GameObject& object) {
  object.tag = "Hole";
  auto& cup = object.AddComponent<engine::SpriteRenderer>(engine::Sprite("art/sprites/hole.png"));
  cup.size = {1, 1};
  cup.color = {0.82f, 0.86f, 1, 0.92f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(physics_content::kHoleTriggerRadius);
  auto& hole = object.AddComponent<Hole>();
  hole.renderer = &cup;

  auto& flag = engine::CreateObject("Flag", &object.transform());
  flag.transform().SetLocalPosition({0.1f, 0.08f, 0});
  // The pivot lies near the foot of the picture, so the sway and the stretch act about the base of
  // the pole and not the middle of the flag.
  auto& flagSprite = flag.AddComponent<engine::SpriteRenderer>(
      engine::Sprite("art/sprites/flag.png", 64, {0.31f, 0.05f}));
  flagSprite.size = {0.8f, 1.6f};
  auto& animator = flag.AddComponent<engine::Animator>();
  animator.controller = FlagController();
  hole.flagAnimator = &animator;
  hole.flagRenderer = &flagSprite;
}

}  // namespace kinds
}  // namespace golf
