#pragma once

#include "engine/core/instance.hpp"
#include "engine/render/render_system.hpp"

namespace golf {

// The space behind the course: the starfield picture scrolling sideways at `scrollSpeed`
// canvas pixels per second (fast during the camera moves, a slow drift at rest) and two planets.
class SpaceBackdrop : public engine::Renderable, public engine::SingleInstance<SpaceBackdrop> {
 public:
  float scrollSpeed = 0.5f;

  SpaceBackdrop();
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Draw(engine::RenderContext& context) override;

 private:
  float offset_ = 0;
};

}  // namespace golf
