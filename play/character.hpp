#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine::ui {
class Image;
}

namespace golf {

/// A character figure: its sprite parts and the part that holds the club (a sprite in the
/// world, or an image for a figure drawn on a canvas).
class Character : public engine::Component {
 public:
  Character() { wantsUpdate = false; }
  std::vector<engine::SpriteRenderer*> bodyParts;
  engine::SpriteRenderer* clubRenderer = nullptr;
  engine::ui::Image* clubImage = nullptr;

  /// Shows the club picture, starts the "Playing" animation and says so in the log.
  void SetPlaying(const engine::Sprite& clubSprite);
};

/// Marks a node of a bot path on screen (green: rest, yellow: passing, red: problem).
class BallNode : public engine::Component {
 public:
  BallNode() { wantsUpdate = false; }
  int id = 0;
  engine::Color yellowColor = engine::Color::FromBytes(255, 214, 64);
  engine::Color redColor = engine::Color::FromBytes(255, 82, 96);
  engine::Color greenColor = engine::Color::FromBytes(80, 230, 140);
  engine::SpriteRenderer* spriteRenderer = nullptr;

  /// 0 green, 1 yellow, 2 red; other values change nothing.
  void SetColor(int i);
};

}  // namespace golf
