/*
 * Gives a character figure its club and playing animation, and recolours the nodes of a bot path,
 * skipping parts that are not there.
 */
#include "play/character.hpp"

#include "engine/anim/animator.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/image.hpp"

namespace golf {

void Character::SetPlaying(const engine::Sprite& clubSprite) {
  if (clubRenderer) clubRenderer->sprite = clubSprite;
  if (clubImage) clubImage->SetSprite(clubSprite.assetPath);
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Playing");
  engine::Log::Message("Player setted!");
}

void BallNode::SetColor(int i) {
  // Looked up on first use and then kept, so later calls skip the search.
  if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
  if (!spriteRenderer) return;
  switch (i) {
    case 0: spriteRenderer->color = greenColor; break;
    case 1: spriteRenderer->color = yellowColor; break;
    case 2: spriteRenderer->color = redColor; break;
    default: break;
  }
}

}  // namespace golf
