#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/system.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class Camera;

/// What a renderable needs while drawing: the renderer and the camera's mapping.
struct RenderContext {
  Renderer& renderer;
  const Camera* camera = nullptr;  // null for screen-space passes
  /// World point to canvas pixels (top-left origin, y down).
  Vector2 WorldToCanvas(Vector2 world) const;
  /// Canvas pixels per world unit.
  float pixelsPerUnit() const;
};

/// Orthographic camera: `orthographicSize` is half the visible height in world units.
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;
  float orthographicSize = 10;
  Color backgroundColor = Color::FromBytes(12, 10, 32);
  int depth = 0;
  /// Added to the position while drawing (screen shake).
  Vector2 shakeOffset;

  Vector2 WorldToCanvas(Vector2 world) const;
  /// Canvas pixels (top-left origin) to a world point.
  Vector2 CanvasToWorld(Vector2 canvas) const;
  /// Input screen position (bottom-left origin, y up) to a world point.
  Vector2 ScreenToWorldPoint(Vector2 screen) const;
  Vector2 WorldToScreenPoint(Vector2 world) const;
  float pixelsPerUnit() const;
  Vector2 viewCenter() const;
  static Camera* main();
};

/// Base of everything drawn: world renderables are drawn through the main camera sorted by
/// (sortingLayer, sortingOrder, creation); screen-space ones after the world by the same keys.
class Renderable : public Component {
 public:
  Renderable();
  ~Renderable() override;
  virtual void Draw(RenderContext& context) = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  bool screenSpace = false;
  bool visible = true;
  uint64_t creationIndex() const { return creation_; }

 private:
  uint64_t creation_ = 0;
};

class RenderSystem : public System {
 public:
  RenderSystem() { renderOrder = 0; }
  void Render(Renderer& renderer) override;
  void Add(Renderable* r);
  void Remove(Renderable* r);
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  Camera* mainCamera() const;
  /// Draws the world as `camera` sees it (thumbnails use their own camera).
  void DrawWorld(Renderer& renderer, const Camera& camera, bool clear = true);
  void DrawScreen(Renderer& renderer);
  uint64_t NextCreationIndex() { return ++counter_; }

 private:
  std::vector<Renderable*> renderables_;
  std::vector<Camera*> cameras_;
  uint64_t counter_ = 0;
};

}  // namespace engine
