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
  if (space && space->width > 0) {
    // The band scrolls left: the picture's right part from `offset_` on, then its start again.
    // Each slice is drawn once, so the whole sky costs one screen of pixels.
    const float texelsPerPixel = static_cast<float>(space->width) / kWidth;
    const float cut = kWidth - offset_;
    r.Draw(*space,
           {offset_ * texelsPerPixel, 0, cut * texelsPerPixel, static_cast<float>(space->height)},
           {0, 0, cut, kHeight});
    if (offset_ > 0.5f)
      r.Draw(*space, {0, 0, offset_ * texelsPerPixel, static_cast<float>(space->height)},
             {cut, 0, offset_, kHeight});
  }
  if (engine::TextureRef ringed = r.LoadTexture("art/backgrounds/planet_ringed.png"))
    r.Draw(*ringed, {}, {kWidth - 430 - offset_ * 0.25f, 1380, 512, 512});
  if (engine::TextureRef small = r.LoadTexture("art/backgrounds/planet_small.png"))
    r.Draw(*small, {}, {-60 + std::fmod(offset_ * 0.4f, kWidth + 256), 90, 256, 256});
}

}  // namespace golf
