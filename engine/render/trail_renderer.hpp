#pragma once

#include <deque>

#include "engine/render/gradient.hpp"
#include "engine/render/render_system.hpp"

namespace engine {

/// A ribbon behind a moving object: points are dropped as it moves and fade after `time`
/// seconds of game time. Width runs from startWidth at the head to endWidth at the tail and the
/// colour from colorGradient(0) at the head to colorGradient(1) at the tail. A
/// simulation-only game drops no points.
class TrailRenderer : public Renderable {
 public:
  TrailRenderer();

  /// Seconds a point lives; 0 draws no trail (and drops the points).
  float time = 0.25f;
  float startWidth = 0.3f;
  float endWidth = 0.0f;
  Gradient colorGradient{Color::White(), Color{1, 1, 1, 0}};
  /// Movement needed before a new point is dropped.
  float minVertexDistance = 0.04f;
  /// While false no new points are added; the old ones still fade.
  bool emitting = true;

  /// Drops every point (after a teleport the trail must not stretch across the jump).
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector2 GetPosition(int i) const { return points_.at(static_cast<size_t>(i)).position; }

  void LateUpdate() override;
  void OnEnable() override;
  void Draw(RenderContext& context) override;

 private:
  struct Point {
    Vector2 position;
    double time;
  };
  void Expire(double now);
  std::deque<Point> points_;  // oldest first
  Vector2 last_;              // where the newest point was dropped
  bool hasLast_ = false;
};

}  // namespace engine
