/*
 * Runs a block whose field gives way to the first ball that hits it. The hit turns the collider
 * off at once and starts the break animation, whose last event comes back through OnAnimationEvent
 * to hide the field. BuildBrakebleBlock wires the parts together, and the clips find the field by
 * its child name, "Field".
 */
#include "play/objects/brakeble_block.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void BrakebleBlock::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  // The base class sorts only the frame, so the field has to copy its order afterwards.
  if (renderer != nullptr && glowRenderer != nullptr)
    glowRenderer->sortingOrder = renderer->sortingOrder;
}

void BrakebleBlock::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // The flag is set on the first hit, so further contacts neither replay the sound nor restart the
  // animation.
  if (broken_ || collision.collider == nullptr || BallOf(*collision.collider) == nullptr) return;
  broken_ = true;
  // The way is open from here on, while the field still takes 0.45 seconds to fade.
  if (boxCollider != nullptr) boxCollider->SetEnabled(false);
  obstacles::PlaySideSound(gameObject(), "forceFieldOff");
  // Without an animator no event would ever arrive, so the field is hidden directly.
  if (animator != nullptr)
    animator->Play("Desactive");
  else
    DesactiveRenderer();
}

void BrakebleBlock::OnAnimationEvent(const std::string& name) {
  if (name == "DesactiveRenderer") DesactiveRenderer();
}

// Only the field goes; the frame stays visible.
void BrakebleBlock::DesactiveRenderer() {
  if (glowRenderer != nullptr) glowRenderer->SetEnabled(false);
}

namespace kinds {

namespace {

std::shared_ptr<const engine::AnimatorController> BrakebleController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    auto idle = obstacles::MakeClip("Idle", 1.6f, true);
    idle->tracks.push_back({"Field",
                            engine::AnimatedProperty::Alpha,
                            Keys({{0, 0.85f}, {0.8f, 1}, {1.6f, 0.85f}}),
                            {}});
    // The field flickers, swells and fades.
    auto off = obstacles::MakeClip("Desactive", 0.45f);
    off->tracks.push_back({"Field",
                           engine::AnimatedProperty::Alpha,
                           Keys({{0, 1}, {0.06f, 0.3f}, {0.12f, 1}, {0.2f, 0.4f}, {0.45f, 0}}),
                           {}});
    off->tracks.push_back({"Field",
                           engine::AnimatedProperty::Scale,
                           Keys({{0, 1}, {0.2f, 1.12f}, {0.45f, 1.25f}}),
                           {}});
    // The event falls on the clip's end, when opacity has reached 0, so hiding the renderer causes
    // no visible jump. Its name must match the one OnAnimationEvent tests.
    off->events.push_back({0.45f, "DesactiveRenderer"});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", idle);
    c->AddState("Desactive", off);
    c->defaultState = "Idle";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildBrakebleBlock(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& frame = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("breakable_block", "frame.png"));
  frame.size = {1, 1};
  auto& box = object.AddComponent<engine::BoxCollider2D>();
  box.SetSize({1, 1});
  auto& field = obstacles::AddSpriteChild(
      object, "Field", obstacles::ArtSprite("breakable_block", "field.png"), {1, 1});
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = BrakebleController();
  auto& block = object.AddComponent<BrakebleBlock>();
  block.renderer = &frame;
  block.boxCollider = &box;
  block.animator = &animator;
  block.glowRenderer = &field;
}

}  // namespace kinds
}  // namespace golf
