#include "menus/universe.hpp"

#include <cmath>

#include "engine/render/renderer.hpp"
#include "play/play_seams.hpp"

namespace golf {

Universe::Universe() {
  wantsUpdate = true;
  screenSpace = true;
  sortingLayer = -1000;  // under every canvas
}

void Universe::Awake() {
  Instance = this;
  // The level camera's moves drive the backdrop through play's seam; this universe answers it
  // unless play has its own backdrop there.
  if (!Seams().setBackgroundSpeed) {
    Seams().setBackgroundSpeed = [](float speed) { SetUniverseSpeed(speed); };
    ownsSeam_ = true;
  }
}

void Universe::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  if (ownsSeam_) Seams().setBackgroundSpeed = {};
}

engine::Vector2 Universe::Step(engine::Vector2 offset, engine::Vector2 amount, float vel) {
  offset -= amount * vel;
  if (offset.x >= 1) offset = {0, 0};
  return offset;
}

void Universe::Update() {
  offset = Step(offset, offsetAmount, vel);
  drawnOffset_ = std::fmod(drawnOffset_ - offsetAmount.x * vel, 2.0f);
}

void Universe::Draw(engine::RenderContext& context) {
  engine::Renderer& r = context.renderer;
  engine::TextureRef picture = r.LoadTexture(texture);
  if (!picture) return;
  constexpr float kWidth = engine::Renderer::kLogicalWidth;
  constexpr float kHeight = engine::Renderer::kLogicalHeight;
  // Picture, mirror, picture: edges that meet are the same column of pixels.
  const float phase = drawnOffset_ - 2.0f * std::floor(drawnOffset_ / 2.0f);  // 0..2
  const float shift = phase * kWidth;
  for (int i = 0; i < 3; ++i) {
    const float x = static_cast<float>(i) * kWidth - shift;
    if (x >= kWidth || x + kWidth <= 0) continue;
    r.Draw(*picture, {}, {x, 0, kWidth, kHeight}, 0, {}, i % 2 == 1);
  }
}

void SetUniverseSpeed(float vel) {
  if (Universe::Instance != nullptr) Universe::Instance->vel = vel;
}

}  // namespace golf
