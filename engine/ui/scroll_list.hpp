#pragma once

#include <functional>
#include <vector>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_input_system.hpp"

namespace engine::ui {

/// A vertical scroll view: `content` slides inside `viewport` (which clips it). Dragging moves
/// it with the finger, past the ends with a rubber band; let go, it glides on and slows down,
/// and springs back inside the ends. Motion runs on real time, so it works while paused.
class ScrollRect : public Component, public PointerHandler {
 public:
  Weak<RectTransform> viewport;
  Weak<RectTransform> content;
  bool inertia = true;
  /// Share of the speed left after one second of gliding.
  float decelerationRate = 0.135f;
  /// Seconds the spring takes to bring overscrolled content back.
  float elasticity = 0.1f;
  UiEvent<float> onValueChanged;
  /// A thin handle along the right edge showing where the view is; bright while the list
  /// moves, faint at rest, gone when everything fits.
  Weak<Image> scrollbar;

  /// Canvas units the content has moved up (0: top row in view).
  float scrollPosition() const;
  float maxScroll() const;
  /// Jumps there (clamped) and stops any motion.
  void SetScrollPosition(float position);
  float velocity() const { return velocity_; }
  bool isDragging() const { return dragging_; }

  bool WantsDrag() const override { return isActiveAndEnabled(); }
  void OnInitializeDrag(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void Update() override;

 protected:
  float viewHeight() const;
  void Move(float position);

 private:
  bool dragging_ = false;
  float dragStartScroll_ = 0;
  float dragStartPointer_ = 0;
  float velocity_ = 0;
  float lastFramePosition_ = 0;
  float springVelocity_ = 0;
  float idle_ = 0;
  void PlaceScrollbar(float dt, bool moving);
};

/// A scroll view of equal rows made from a template and kept in a pool: SetCount(n) shows rows
/// 0…n−1 (making the ones that are missing) and hides the rest, never destroying one.
class ScrollList : public ScrollRect {
 public:
  float rowHeight = 150;
  float spacing = 16;
  float paddingTop = 16;
  float paddingBottom = 16;
  float rowInset = 0;
  /// Builds the inside of a new row (the row object already has its RectTransform).
  std::function<void(GameObject& row)> rowTemplate;
  /// Fills row `index` with its data each time SetCount shows it.
  std::function<void(GameObject& row, int index)> bindRow;

  void SetCount(int count);
  /// Binds the shown rows again (data changed, same count).
  void Refresh();
  int count() const { return count_; }
  /// Rows made so far, shown or hidden.
  int pooledCount() const;
  GameObject* Row(int index) const;
  /// Scrolls so that row `index` is in view.
  void ScrollToRow(int index);

 private:
  void PruneDestroyed();
  std::vector<Weak<RectTransform>> rows_;
  int count_ = 0;
};

}  // namespace engine::ui
