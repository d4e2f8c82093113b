#include "play/space_backdrop.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/render/renderer.hpp"

namespace golf {

namespace {
constexpr float kWidth = engine::Renderer::kLogicalWidth;
constexpr float kHeight = engine::Renderer::kLogicalHeight;
}  // namespace

SpaceBackdrop::SpaceBackdrop() {
  wantsUpdate = true;
  screenSpace = false;
  sortingLayer = -100;  // behind the course, drawn through the camera pass
}

void SpaceBackdrop::Awake() { Instance = this; }

void SpaceBackdrop::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SpaceBackdrop::Update() {
  offset_ = std::fmod(offset_ + scrollSpeed * engine::Time::unscaledDeltaTime(), kWidth);
}

void SpaceBackdrop::Draw(engine::RenderContext& context) {
  engine::Renderer& r = context.renderer;
  engine::TextureRef space = r.LoadTexture("art/backgrounds/space.png");
  if (space) {
    // Two copies side by side scroll as one endless band.
    r.Draw(*space, {}, {-offset_, 0, kWidth, kHeight});
    r.Draw(*space, {}, {kWidth - offset_, 0, kWidth, kHeight});
  }
  if (engine::TextureRef ringed = r.LoadTexture("art/backgrounds/planet_ringed.png"))
    r.Draw(*ringed, {}, {kWidth - 430 - offset_ * 0.25f, 1380, 512, 512});
  if (engine::TextureRef small = r.LoadTexture("art/backgrounds/planet_small.png"))
    r.Draw(*small, {}, {-60 + std::fmod(offset_ * 0.4f, kWidth + 256), 90, 256, 256});
}

}  // namespace golf
