#include "play/objects/vortex.hpp"

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Vortex::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
}

void Vortex::Update() {
  if (swirl != nullptr)
    swirl->SetLocalRotation(swirl->localRotation() + swirlSpeed * engine::Time::deltaTime());
}

void Vortex::OnTriggerStay2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  if (ball == nullptr || ball->body == nullptr) return;
  const engine::Vector2 centre = transform().position();
  ball->body->AddForce((centre - ball->position()) * force);
}

namespace kinds {

// Content. The pull reaches 1.2 cells out; at the rim it is 7 units/s² for a ball of mass 1,
// enough to bend a putt of 4 units/s by about a cell and to hold a slow ball.
constexpr float kVortexRadius = 1.2f;
constexpr float kVortexForce = 6;
constexpr float kVortexSwirlSpeed = -160;  // clockwise

void BuildVortex(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& well = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("vortex", "vortex_base.png"));
  well.size = {2.5f, 2.5f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kVortexRadius);
  auto& vortex = object.AddComponent<Vortex>();
  vortex.renderer = &well;
  vortex.force = kVortexForce;
  vortex.swirlSpeed = kVortexSwirlSpeed;
  auto& swirl =
      obstacles::AddSpriteChild(object, "Swirl", obstacles::ArtSprite("vortex", "vortex_swirl.png"),
                                {2.4f, 2.4f}, BaseObject::kFlatDrawingOrder);
  swirl.color = {1, 1, 1, 0.8f};
  vortex.swirl = &swirl.transform();
}

}  // namespace kinds
}  // namespace golf
