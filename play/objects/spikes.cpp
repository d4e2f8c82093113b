#include "play/objects/spikes.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Spikes::OnTriggerEnter2D(engine::Collider2D& other) {
  if (Ball* ball = BallOf(other)) Hurt(*ball);
}

void Spikes::Hurt(Ball& ball) {
  obstacles::PlaySideSound(gameObject(), HurtSound());
  ball.Damage();
}

namespace kinds {

// Content: the points reach most of the cell, so a ball grazing its edge is spared.
constexpr float kSpikesTriggerSize = 0.7f;

void BuildSpikes(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& sprite =
      object.AddComponent<engine::SpriteRenderer>(obstacles::ArtSprite("spikes", "spikes.png"));
  sprite.size = {1, 1};
  auto& trigger = object.AddComponent<engine::BoxCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetSize({kSpikesTriggerSize, kSpikesTriggerSize});
  auto& spikes = object.AddComponent<Spikes>();
  spikes.renderer = &sprite;
}

}  // namespace kinds
}  // namespace golf
