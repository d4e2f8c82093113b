#include "play/space_backdrop.hpp"

#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/render/renderer.hpp"

namespace golf {

namespace {
constexpr float kWidth = engine::Renderer::kLogicalWidth;
constexpr float kHeight = engine::Renderer::kLogicalHeight;
}  // namespace

SpaceBackdrop::SpaceBackdrop() {
  // The scroll only shows: a game that draws nothing leaves it still.
  const engine::App* app = engine::App::Current();
  wantsUpdate = app == nullptr || !app->simulationOnly();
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
    // The band scrolls left: the picture's right part from the offset on, then its start again.
    // Each slice is drawn once, so the whole sky costs one screen of pixels. The offset moves
    // in whole output pixels and each band ends half a pixel past its edge, so the renderer
    // (which cuts its places and sizes down to whole pixels) copies the slices pixel for pixel:
    // a slice a fraction wider on the screen than in the picture would be stretched instead.
    const float scale = r.outputScale();
    const float pixel = scale > 0 ? 1 / scale : 1;
    const float shift = std::floor(offset_ * scale) * pixel;
    const float slack = pixel / 2;
    const float texelsPerPixel = static_cast<float>(space->width) / kWidth;
    const float cut = kWidth - shift;
    const float height = static_cast<float>(space->height);
    r.Draw(*space, {shift * texelsPerPixel, 0, cut * texelsPerPixel, height},
           {0, 0, cut + slack, kHeight + slack});
    if (shift > 0)
      r.Draw(*space, {0, 0, shift * texelsPerPixel, height},
             {cut + slack, 0, shift + slack, kHeight + slack});
  }
  if (engine::TextureRef ringed = r.LoadTexture("art/backgrounds/planet_ringed.png"))
    r.Draw(*ringed, {}, {kWidth - 430 - offset_ * 0.25f, 1380, 512, 512});
  if (engine::TextureRef small = r.LoadTexture("art/backgrounds/planet_small.png"))
    r.Draw(*small, {}, {-60 + std::fmod(offset_ * 0.4f, kWidth + 256), 90, 256, 256});
}

}  // namespace golf
