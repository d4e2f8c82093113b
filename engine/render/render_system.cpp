/*
 * Keeps the lists of cameras and renderables and draws a frame from them: the world through one
 * chosen camera, then the screen-space items on top. Both kinds register in their constructors and
 * leave in their destructors, so the render system must exist before either is made. A pass picks
 * the visible, enabled items, sorts them and hands each a context that maps world points to canvas
 * pixels, or leaves points as they are when it has no camera.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/core/app.hpp"
#include "engine/platform/input.hpp"

namespace engine {

namespace {
RenderSystem& Renders() { return App::Get().GetSystem<RenderSystem>(); }
constexpr float kHalfW = Renderer::kLogicalWidth / 2.0f;
constexpr float kHalfH = Renderer::kLogicalHeight / 2.0f;
}  // namespace

Vector2 RenderContext::WorldToCanvas(Vector2 world) const {
  return camera ? camera->WorldToCanvas(world) : world;
}
float RenderContext::pixelsPerUnit() const { return camera ? camera->pixelsPerUnit() : 1.0f; }

// ---------------------------------------------------------------- Camera

Camera::Camera() {
  wantsUpdate = false;
  Renders().AddCamera(this);
}
Camera::~Camera() {
  // The app or its render system may already be gone when a camera dies; then there is no list to
  // leave.
  if (App* app = App::Current())
    if (auto* s = app->FindSystem<RenderSystem>()) s->RemoveCamera(this);
}

float Camera::pixelsPerUnit() const {
  // A size of 10 spreads 20 world units over the canvas height. The floor keeps a zero or negative
  // size from dividing by zero or turning the picture over.
  return Renderer::kLogicalHeight / (2.0f * std::max(orthographicSize, 0.001f));
}

Vector2 Camera::viewCenter() const {
  Vector3 p = transform().position();
  return Vector2{p.x, p.y} + shakeOffset;
}

Vector2 Camera::WorldToCanvas(Vector2 world) const {
  Vector2 c = viewCenter();
  float ppu = pixelsPerUnit();
  // World y grows upwards and canvas y downwards, hence the minus; CanvasToWorld undoes exactly
  // this and must change with it.
  return {kHalfW + (world.x - c.x) * ppu, kHalfH - (world.y - c.y) * ppu};
}

Vector2 Camera::CanvasToWorld(Vector2 canvas) const {
  Vector2 c = viewCenter();
  float ppu = pixelsPerUnit();
  return {c.x + (canvas.x - kHalfW) / ppu, c.y - (canvas.y - kHalfH) / ppu};
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
  return CanvasToWorld({screen.x, Input::kCanvasHeight - screen.y});
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
  Vector2 c = WorldToCanvas(world);
  return {c.x, Input::kCanvasHeight - c.y};
}

Camera* Camera::main() {
  App* app = App::Current();
  if (!app) return nullptr;
  auto* s = app->FindSystem<RenderSystem>();
  return s ? s->mainCamera() : nullptr;
}

// ---------------------------------------------------------------- Renderable

Renderable::Renderable() {
  wantsUpdate = false;
  auto& s = Renders();
  creation_ = s.NextCreationIndex();
  s.Add(this);
}

Renderable::~Renderable() {
  if (App* app = App::Current())
    if (auto* s = app->FindSystem<RenderSystem>()) s->Remove(this);
}

// ---------------------------------------------------------------- RenderSystem

void RenderSystem::Add(Renderable* r) { renderables_.push_back(r); }
void RenderSystem::Remove(Renderable* r) { std::erase(renderables_, r); }
void RenderSystem::AddCamera(Camera* c) { cameras_.push_back(c); }
void RenderSystem::RemoveCamera(Camera* c) { std::erase(cameras_, c); }

// An enabled camera tagged MainCamera wins at once, whatever its depth. Otherwise the greatest
// depth wins, and on a tie the one registered first. Null when none is enabled.
Camera* RenderSystem::mainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().tag == "MainCamera") return c;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

namespace {
bool DrawOrder(const Renderable* a, const Renderable* b) {
  if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
  return a->creationIndex() < b->creationIndex();
}
}  // namespace

void RenderSystem::DrawWorld(Renderer& renderer, const Camera& camera, bool clear) {
  if (clear) {
    Color bg = camera.backgroundColor;
    renderer.FillRect({0, 0, float(Renderer::kLogicalWidth), float(Renderer::kLogicalHeight)}, bg);
  }
  // Rebuilt on each call, so changed layers or visibility count from the next pass. The pointers
  // are a snapshot: a Draw must not destroy a renderable still waiting in it.
  std::vector<Renderable*> list;
  for (Renderable* r : renderables_)
    if (!r->screenSpace && r->visible && r->isActiveAndEnabled()) list.push_back(r);
  std::stable_sort(list.begin(), list.end(), DrawOrder);
  RenderContext ctx{renderer, &camera};
  for (Renderable* r : list) r->Draw(ctx);
}

void RenderSystem::DrawScreen(Renderer& renderer) {
  std::vector<Renderable*> list;
  for (Renderable* r : renderables_)
    if (r->screenSpace && r->visible && r->isActiveAndEnabled()) list.push_back(r);
  std::stable_sort(list.begin(), list.end(), DrawOrder);
  RenderContext ctx{renderer, nullptr};
  for (Renderable* r : list) r->Draw(ctx);
}

void RenderSystem::Render(Renderer& renderer) {
  // Without an enabled camera the background fill is skipped along with the world.
  if (Camera* cam = mainCamera()) DrawWorld(renderer, *cam);
  DrawScreen(renderer);
}

}  // namespace engine
