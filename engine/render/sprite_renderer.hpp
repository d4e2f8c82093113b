#pragma once

#include "engine/render/render_system.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

/// Draws a sprite at its object's position, rotation and scale. Draw order: sortingLayer,
/// then sortingOrder (the game uses 100 − floor(y) so lower objects come in front), then age.
class SpriteRenderer : public Renderable {
 public:
  Sprite sprite;
  /// Multiplies the picture; alpha fades it.
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  /// World size to draw at; zero uses the sprite's own size.
  Vector2 size;

  SpriteRenderer() = default;
  explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}

  /// The drawn size in world units before the transform's scale.
  Vector2 drawSize() const;
  /// World-space box around the drawn picture (rotation included).
  Rect bounds() const;
  void Draw(RenderContext& context) override;
};

}  // namespace engine
