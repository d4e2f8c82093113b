#include "engine/render/trail_renderer.hpp"

#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"

namespace engine {

TrailRenderer::TrailRenderer() {
  // Samples its object after every frame's movement; a game that draws nothing keeps no points.
  wantsUpdate = !App::Get().simulationOnly();
  sortingOrder = 90;
}

void TrailRenderer::Clear() {
  points_.clear();
  hasLast_ = false;
}

void TrailRenderer::OnEnable() { Clear(); }

void TrailRenderer::Expire(double now) {
  if (time <= 0) {
    points_.clear();
    return;
  }
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
}

void TrailRenderer::LateUpdate() {
  double now = Time::time();
  Expire(now);
  if (!emitting || time <= 0) return;
  Vector3 p3 = transform().position();
  Vector2 p{p3.x, p3.y};
  // A resting object drops nothing, so its trail fades away behind it.
  if (!hasLast_ || Vector2::Distance(last_, p) >= minVertexDistance) {
    points_.push_back({p, now});
    last_ = p;
    hasLast_ = true;
  }
}

void TrailRenderer::Draw(RenderContext& ctx) {
  if (points_.empty() || time <= 0) return;
  double now = Time::time();
  float ppu = ctx.pixelsPerUnit();
  // The ribbon runs from the oldest point to the object itself.
  std::vector<Point> pts(points_.begin(), points_.end());
  if (emitting) {
    Vector3 p3 = transform().position();
    Vector2 head{p3.x, p3.y};
    if (Vector2::Distance(pts.back().position, head) > 1e-4f) pts.push_back({head, now});
  }
  const size_t n = pts.size();
  if (n < 2) return;
  std::vector<Vertex> verts;
  std::vector<int> idx;
  verts.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // Direction through the neighbours gives a mitred ribbon without gaps at the bends.
    Vector2 prev = pts[i > 0 ? i - 1 : i].position;
    Vector2 next = pts[i + 1 < n ? i + 1 : i].position;
    Vector2 dir = (next - prev).Normalized();
    if (dir == Vector2{}) dir = {1, 0};
    Vector2 normal{-dir.y, dir.x};
    float age = static_cast<float>((now - pts[i].time) / time);
    age = std::clamp(age, 0.0f, 1.0f);
    float width = startWidth + (endWidth - startWidth) * age;
    Color color = colorGradient.Evaluate(age);
    Vector2 c = ctx.WorldToCanvas(pts[i].position);
    // Canvas y is down: flip the normal's y with the point's.
    Vector2 off{normal.x * width * 0.5f * ppu, -normal.y * width * 0.5f * ppu};
    verts.push_back({c + off, color, {0, 0}});
    verts.push_back({c - off, color, {0, 1}});
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    int a = static_cast<int>(i * 2);
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  ctx.renderer.DrawGeometry(nullptr, verts, idx);
}

}  // namespace engine
