#include "play/objects/water.hpp"

#include "play/objects/ball.hpp"
#include "play/objects/sand.hpp"  // BallOf
#include "play/physics_content.hpp"

namespace golf {

void Water::OnTriggerEnter2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  if (ball == nullptr) return;
  engine::Vector3 at = transform().position();
  ball->Water({at.x, at.y});
}

void BuildWaterPatch(engine::GameObject& object) {
  object.tag = "Water";
  auto& water = object.AddComponent<Water>();
  water.SetTrigger(true);
  // A cell never moves: its trigger needs no body of its own.
  water.SetOnSharedBody(true);
  const float s = physics_content::kWaterTriggerSize;
  water.SetSize({s, s});
}

}  // namespace golf
