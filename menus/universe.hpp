#pragma once

#include <string>

#include "engine/core/instance.hpp"
#include "engine/render/render_system.hpp"

namespace golf {

// The scrolling space behind the menus and the level openings: a picture whose texture
// offset drifts by −offsetAmount × vel every frame. Others drive `vel` (the camera moves, the
// world chooser's glide): fast while something travels, a slow drift at rest.
class Universe : public engine::Renderable, public engine::SingleInstance<Universe> {
 public:
  static constexpr float kRestSpeed = 0.5f;

  std::string texture = "art/backgrounds/space.png";
  engine::Vector2 offset;  // the texture offset, in picture widths
  engine::Vector2 offsetAmount{0.0002f, 0};
  float vel = kRestSpeed;

  Universe();
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Draw(engine::RenderContext& context) override;

  // One frame of drift: the offset moves by −amount × vel and starts over once x reaches 1.
  static engine::Vector2 Step(engine::Vector2 offset, engine::Vector2 amount, float vel);

 private:
  bool ownsSeam_ = false;
  // The same drift without the start-over: the picture is drawn beside its mirror image, so
  // the band only repeats every two widths and has no seam.
  float drawnOffset_ = 0;
};

// Sets the speed of the scene's universe, if it has one.
void SetUniverseSpeed(float vel);

}  // namespace golf
