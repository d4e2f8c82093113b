/*
 * Scrolls by moving the content's anchored y, which grows as the content goes up. Drag events
 * place the content directly, while Update measures the finger's speed, and after release springs
 * the content back or lets it glide. Drags, motion and jumps all go through Move, which raises the
 * event. ScrollList lays out pooled rows under that content and sets its height, from which
 * maxScroll derives the range.
 */
#include "engine/ui/scroll_list.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"

namespace engine::ui {

namespace {
/// How far content goes when pulled `overshoot` past its end: less and less, never beyond a
/// view's height.
float RubberBand(float overshoot, float view) {
  if (view <= 0) return 0;
  // The pull flattens out towards one view height: with a view of 100, an overshoot of 100 gives 1
  // - 1 / 1.55, about 35 units.
  float s = 1 - 1 / (std::fabs(overshoot) * 0.55f / view + 1);
  return std::copysign(s * view, overshoot);
}

/// A critically damped spring towards `target` (stable for any step).
float SpringTowards(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps omega finite when the smoothing time is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // A rational approximation of exp(-x), which stays between 0 and 1 for any positive step, so a
  // long frame cannot make the spring blow up.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  return target + (change + temp) * decay;
}
}  // namespace

float ScrollRect::scrollPosition() const {
  const RectTransform* c = content.get();
  return c ? c->anchoredPosition().y : 0;
}

float ScrollRect::viewHeight() const {
  if (const RectTransform* v = viewport.get()) return v->LocalRect().height;
  if (const auto* own = GetComponent<RectTransform>()) return own->LocalRect().height;
  return 0;
}

float ScrollRect::maxScroll() const {
  const RectTransform* c = content.get();
  if (!c) return 0;
  // Content shorter than the view gives 0, so it has nowhere to scroll.
  return std::max(0.0f, c->LocalRect().height - viewHeight());
}

void ScrollRect::Move(float position) {
  RectTransform* c = content.get();
  // Raises no event when nothing moves. The position isn't clamped here, since drags and springs
  // need to go past the ends.
  if (!c || c->anchoredPosition().y == position) return;
  c->SetAnchoredPosition({c->anchoredPosition().x, position});
  onValueChanged.Invoke(position);
}

void ScrollRect::SetScrollPosition(float position) {
  velocity_ = springVelocity_ = 0;
  Move(std::clamp(position, 0.0f, maxScroll()));
  // Keeps the next Update from taking the jump for finger speed or for motion.
  lastFramePosition_ = scrollPosition();
}

// Halts a glide before the drag begins. dragging_ is still false, so content past an end goes on
// springing back until OnBeginDrag.
void ScrollRect::OnInitializeDrag(const PointerEvent&) { velocity_ = springVelocity_ = 0; }

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  dragging_ = true;
  dragStartScroll_ = scrollPosition();
  dragStartPointer_ = e.position.y;
  lastFramePosition_ = dragStartScroll_;
  velocity_ = springVelocity_ = 0;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  if (!dragging_) return;
  float unitsPerCanvas = 1;
  if (const RectTransform* c = content.get()) {
    // The pointer moves in canvas units and the content in layout units: at scale 0.5, 10 canvas
    // units are 20 of scroll.
    float s = c->ParentToCanvas().scale.y;
    if (s > 1e-4f) unitsPerCanvas = 1 / s;
  }
  // Measured from the start of the drag rather than from the last position, so the rubber band
  // isn't applied on top of itself with each event.
  float raw = dragStartScroll_ + (e.position.y - dragStartPointer_) * unitsPerCanvas;
  float max = maxScroll(), view = viewHeight();
  if (raw < 0)
    raw = RubberBand(raw, view);
  else if (raw > max)
    raw = max + RubberBand(raw - max, view);
  Move(raw);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::Update() {
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0 || !content) return;
  float pos = scrollPosition();
  if (dragging_) {
    float v = (pos - lastFramePosition_) / dt;
    // Smooths the speed, taking about 17% of the difference per frame at 60 frames per second. A
    // finger held still lets it fade, so a late release doesn't fling the content.
    velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
    lastFramePosition_ = pos;
    PlaceScrollbar(dt, true);
    return;
  }
  float target = std::clamp(pos, 0.0f, maxScroll());
  if (pos != target) {
    // Past an end: the glide's speed carries into the spring that brings it back.
    if (velocity_ != 0) {
      springVelocity_ = velocity_;
      velocity_ = 0;
    }
    pos = SpringTowards(pos, target, springVelocity_, elasticity, dt);
    // Ends the spring within half a unit; it would otherwise only creep closer.
    if (std::fabs(pos - target) < 0.5f) {
      pos = target;
      springVelocity_ = 0;
    }
  } else if (inertia && velocity_ != 0) {
    // The power of dt makes the slowdown the same at any frame rate: at 0.135, a speed of 1000
    // falls to 135 after one second.
    velocity_ *= std::pow(decelerationRate, dt);
    if (std::fabs(velocity_) < 1) velocity_ = 0;
    // This may carry the content past an end; the next Update then finds pos outside the range and
    // hands the speed to the spring.
    pos += velocity_ * dt;
  } else {
    velocity_ = 0;
  }
  bool moving = pos != lastFramePosition_;
  Move(pos);
  lastFramePosition_ = pos;
  PlaceScrollbar(dt, moving);
}

void ScrollRect::PlaceScrollbar(float dt, bool moving) {
  Image* bar = scrollbar.get();
  RectTransform* rt = bar ? bar->GetComponent<RectTransform>() : nullptr;
  const RectTransform* c = content.get();
  if (!rt || !c) return;
  float view = viewHeight(), full = c->LocalRect().height, max = maxScroll();
  if (max <= 0.5f || view <= 0 || full <= 0) {
    // The bar is hidden through its alpha, so it can fade in again once the content outgrows the
    // view.
    bar->color.a = 0;
    return;
  }
  constexpr float kInset = 8, kWidth = 8, kShortest = 40;
  float track = view - 2 * kInset;
  float pos = scrollPosition();
  float inside = std::clamp(pos, 0.0f, max);
  // The handle is the view's share of the content, shorter still while pulled past an end.
  float height = std::max(kShortest, track * view / full - std::fabs(pos - inside) * 0.5f);
  // The track limit comes last, so in a very small view it wins over the shortest handle.
  height = std::min(height, track);
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
  rt->sizeDelta = {kWidth, height};
  // With a view of 400 and content of 1600, the track is 384, the handle 96 and the range 1200. At
  // scroll 600 the handle's top is 8 + 288 / 2 = 152 below the view's top.
  rt->SetAnchoredPosition({-kInset, -(kInset + (track - height) * inside / max)});
  idle_ = moving ? 0 : idle_ + dt;
  float alpha = idle_ < 0.8f ? 0.8f : 0.3f;
  bar->color.a += (alpha - bar->color.a) * std::min(1.0f, dt * 8);
}

// ---------------------------------------------------------------- ScrollList

void ScrollList::PruneDestroyed() {
  // Removing a dead row moves the later ones down an index; the layout loop in SetCount then
  // places them anew.
  std::erase_if(rows_,
                [](const Weak<RectTransform>& r) { return !r || r->gameObject().destroyed(); });
}

void ScrollList::SetCount(int count) {
  PruneDestroyed();
  RectTransform* c = content.get();
  if (!c) {
    Log::Warning("Scroll list '{}' has no content to put rows in", name());
    return;
  }
  count = std::max(0, count);
  App& app = App::Get();
  while (static_cast<int>(rows_.size()) < count) {
    GameObject& row = c->gameObject().scene().CreateObject("Row" + std::to_string(rows_.size()));
    row.transform().SetParent(&c->transform(), false);
    app.BeginBuild();
    auto& rt = row.AddComponent<RectTransform>();
    if (rowTemplate) rowTemplate(row);
    app.EndBuild();
    rows_.emplace_back(&rt);
  }
  count_ = count;
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    RectTransform& rt = *rows_[i];
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {-2 * rowInset, rowHeight};
    // With the default sizes row 2 starts at 16 + 2 * 166 = 348 below the top. Hidden rows are
    // placed too, so changed sizes reach the whole pool.
    rt.SetAnchoredPosition({0, -(paddingTop + i * (rowHeight + spacing))});
    rt.gameObject().SetActive(i < count);
  }
  // Anchored and pivoted at the top, the content shows its first row at scroll 0 and grows
  // downwards.
  c->anchorMin = {0, 1};
  c->anchorMax = {1, 1};
  c->pivot = {0.5f, 1};
  c->sizeDelta.y =
      paddingTop + paddingBottom + count * rowHeight + std::max(0, count - 1) * spacing;
  Refresh();
  // A smaller count can leave the view past the new end. The jump also stops motion, so it is made
  // only when needed.
  if (scrollPosition() > maxScroll()) SetScrollPosition(maxScroll());
}

void ScrollList::Refresh() {
  if (!bindRow) return;
  for (int i = 0; i < count_ && i < static_cast<int>(rows_.size()); ++i)
    if (RectTransform* rt = rows_[i].get()) bindRow(rt->gameObject(), i);
}

int ScrollList::pooledCount() const {
  int n = 0;
  for (auto& r : rows_)
    if (r && !r->gameObject().destroyed()) ++n;
  return n;
}

GameObject* ScrollList::Row(int index) const {
  // Checked against the pool, not count_: after SetCount(3) with five pooled rows, Row(4) returns
  // a hidden one.
  if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
  RectTransform* rt = rows_[index].get();
  return rt ? &rt->gameObject() : nullptr;
}

void ScrollList::ScrollToRow(int index) {
  float top = paddingTop + index * (rowHeight + spacing);
  float pos = scrollPosition(), view = viewHeight();
  if (top < pos) pos = top - paddingTop;
  // Scrolls just far enough. For row 5 with default sizes, a view of 600 and scroll 0, the row
  // ends at 996, so pos becomes 996 + 16 - 600 = 412.
  if (top + rowHeight > pos + view) pos = top + rowHeight + paddingBottom - view;
  SetScrollPosition(pos);
}

}  // namespace engine::ui
