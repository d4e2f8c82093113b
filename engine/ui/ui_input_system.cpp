/*
 * Turns each frame's pointer and keyboard state into events for the controls on the canvases.
 * EarlyUpdate drives it: button changes become BeginPress, MovePress and EndPress, which share one
 * press record, and DeliverKeys then feeds the focused control. Hit testing takes the canvases
 * front to back and walks each tree in drawing order. Targets and focus are held weakly, so a
 * control destroyed during a gesture turns into a null handler at a later event. The functions at
 * the end look up controls by name and queue scripted taps on them.
 */
#include "engine/ui/ui_input_system.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

namespace {

// Layer decides first, then order, then age: layer 0 with order 50 draws before layer 1 with order
// 0.
bool DrawsBefore(const Canvas* a, const Canvas* b) {
  if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
  if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
  return a->creationIndex() < b->creationIndex();
}

/// Walks one canvas in drawing order; the last raycast target under the point is on top.
void RaycastNode(const Canvas& self, const GameObject& g, const Rect& parentRect,
                 const UiTransform& parentMap, Vector2 point, bool insideMasks, Graphic*& hit) {
  if (!g.activeSelf() || g.destroyed()) return;
  bool start = &g == &self.gameObject();
  // A nested canvas is walked on its own by Raycast, at its own place in the sorting, so its
  // subtree is left out here.
  if (!start && g.GetComponent<Canvas>()) return;
  // A group that lets the pointer through removes its whole subtree, not just its own object.
  if (auto* group = g.GetComponent<CanvasGroup>();
      group && group->enabled() && !group->blocksRaycasts)
    return;
  Rect rect;
  UiTransform map;
  if (start && self.isRootCanvas())
    rect = self.rect();
  else
    ElementSpace(g, parentRect, parentMap, rect, map);
  Rect onCanvas = map.Apply(rect);
  bool inside = onCanvas.Contains(point);
  if (insideMasks && inside) {
    // Each match overwrites the previous one. Children are visited after their parent and later
    // siblings after earlier ones, so the value left at the end is the graphic drawn last.
    for (auto& c : g.components()) {
      auto* graphic = dynamic_cast<Graphic*>(c.get());
      if (graphic && graphic->enabled() && graphic->raycastTarget) hit = graphic;
    }
  }
  // The mask is applied after the object's own graphics were tested, so it clips only descendants.
  // Without a mask, a child that sticks out of its parent can still be hit there.
  if (auto* mask = g.GetComponent<RectMask>(); mask && mask->enabled())
    insideMasks = insideMasks && inside;
  for (Transform* child : g.transform().children())
    RaycastNode(self, child->gameObject(), rect, map, point, insideMasks, hit);
}

/// The nearest handler at or above `object` that takes presses (or drags).
Component* FindHandler(GameObject& object, bool drag) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    for (auto& c : t->gameObject().components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      // A disabled handler does not end the search; the press can go to one further up.
      if (!h || !c->isActiveAndEnabled()) continue;
      if (drag ? h->WantsDrag() : h->WantsPress()) return c.get();
    }
  }
  return nullptr;
}

// Null when the component is gone, inactive or disabled, so a control switched off during a press
// gets no further events from later lookups.
PointerHandler* AsHandler(const Weak<Component>& c) {
  Component* p = c.get();
  return p && p->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(p) : nullptr;
}

}  // namespace

UiInputSystem& Ui() { return App::Get().GetSystem<UiInputSystem>(); }

// The list keeps bare pointers that CanvasesTopFirst dereferences, so a canvas has to be
// unregistered before it is destroyed.
void UiInputSystem::Register(Canvas* canvas) { canvases_.push_back(canvas); }
void UiInputSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

std::vector<Canvas*> UiInputSystem::CanvasesTopFirst() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (c->visible && c->isActiveAndEnabled()) out.push_back(c);
  // The arguments are swapped to turn drawing order into topmost first.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return DrawsBefore(b, a); });
  return out;
}

RaycastHit UiInputSystem::Raycast(Vector2 screenPoint) const {
  for (Canvas* canvas : CanvasesTopFirst()) {
    Graphic* hit = nullptr;
    Rect parentRect;
    UiTransform parentMap;
    if (!canvas->isRootCanvas()) {
      const Transform* p = canvas->transform().parent();
      // A nested canvas under a parent that lets the pointer through does too.
      bool blocked = false;
      // The walk starts at the parent, because RaycastNode checks a group on the canvas object
      // itself.
      for (const Transform* t = p; t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>();
            g && g->enabled() && !g->blocksRaycasts)
          blocked = true;
      if (blocked) continue;
      SpaceOf(p->gameObject(), parentRect, parentMap);
    }
    // The point is converted for each canvas, since scale factors may differ between them.
    RaycastNode(*canvas, canvas->gameObject(), parentRect, parentMap,
                canvas->ScreenToCanvas(screenPoint), true, hit);
    if (hit) return {hit, canvas};
  }
  return {};
}

Selectable* UiInputSystem::focused() const {
  Component* c = focused_.get();
  return c ? dynamic_cast<Selectable*>(c) : nullptr;
}

void UiInputSystem::SetFocus(Selectable* selectable) {
  // Asking for a control that cannot take focus clears the current focus instead of keeping it.
  if (selectable && !selectable->Focusable()) selectable = nullptr;
  Selectable* old = focused();
  if (old == selectable) return;
  // The new focus is stored before the callbacks, so focused() called from OnBlur already gives
  // the new control.
  focused_.Reset(selectable);
  if (old) old->OnBlur();
  if (selectable) selectable->OnFocus();
}

Component* UiInputSystem::pressTarget() const {
  return press_.active ? press_.target.get() : nullptr;
}

PointerEvent UiInputSystem::MakeEvent(Vector2 screen) {
  PointerEvent e;
  e.canvas = press_.canvas.get();
  // If the canvas went away during the press, positions fall back to raw screen coordinates.
  e.position = e.canvas ? e.canvas->ScreenToCanvas(screen) : screen;
  e.pressPosition = press_.pressPosition;
  e.delta = e.position - press_.lastPosition;
  return e;
}

void UiInputSystem::BeginPress(Vector2 screen) {
  RaycastHit hit = Raycast(screen);
  if (!hit) {
    SetFocus(nullptr);  // a tap on the play area ends an edit
    return;
  }
  // Any graphic that was hit claims the pointer, even with no handler above it; the press is then
  // active with a null target.
  App::Get().input().ConsumePointer();
  press_ = {};
  press_.active = true;
  press_.over = true;
  press_.canvas = hit.canvas;
  press_.pressPosition = press_.lastPosition = hit.canvas->ScreenToCanvas(screen);
  GameObject& object = hit.graphic->gameObject();
  Component* target = FindHandler(object, false);
  press_.target = target;
  press_.dragTarget = FindHandler(object, true);
  // Pressing the focused control again keeps its focus. Otherwise the old control is blurred
  // before the new one gets OnPointerDown.
  if (Selectable* f = focused(); f && f != target) SetFocus(nullptr);
  PointerEvent e = MakeEvent(screen);
  if (PointerHandler* drag = AsHandler(press_.dragTarget)) drag->OnInitializeDrag(e);
  if (PointerHandler* h = AsHandler(press_.target)) h->OnPointerDown(e);
}

void UiInputSystem::MovePress(Vector2 screen) {
  PointerEvent e = MakeEvent(screen);
  // A pointer at rest sends nothing, so a control that slides under or away from it causes no
  // enter or exit until the pointer moves.
  if (e.delta == Vector2{}) return;
  press_.lastPosition = e.position;
  PointerHandler* drag = AsHandler(press_.dragTarget);
  PointerHandler* target = AsHandler(press_.target);
  // The distance is measured straight from the press point, not summed along the way. With a
  // threshold of 24, moving from y 100 to 124 is still a press and 125 starts the drag.
  if (!press_.dragging && drag &&
      (e.position - press_.pressPosition).Magnitude() > kDragThreshold) {
    press_.dragging = true;
    // The drag takes over: the control under the finger lets go without a click.
    if (target && target != drag && press_.over) target->OnPointerExit(e);
    press_.over = false;
    drag->OnBeginDrag(e);
  }
  // Once dragging, the press never returns to enter and exit tracking, even if the drag handler is
  // gone. The first OnDrag follows OnBeginDrag with the same event.
  if (press_.dragging) {
    if (drag) drag->OnDrag(e);
    return;
  }
  if (!target) return;
  RaycastHit hit = Raycast(screen);
  // Handlers are compared rather than graphics, so sliding from a button's picture to its label
  // stays inside the button.
  bool over = hit && FindHandler(hit.graphic->gameObject(), false) == press_.target.get();
  if (over != press_.over) {
    press_.over = over;
    if (over)
      target->OnPointerEnter(e);
    else
      target->OnPointerExit(e);
  }
}

void UiInputSystem::EndPress(Vector2 screen) {
  // The last movement is handled first, so a release outside the control clears `over` and gives
  // no click, and a fast swipe can still become a drag.
  MovePress(screen);
  PointerEvent e = MakeEvent(screen);
  if (press_.dragging) {
    // A component that is both press target and drag handler gets OnEndDrag only, without
    // OnPointerUp.
    if (PointerHandler* drag = AsHandler(press_.dragTarget)) drag->OnEndDrag(e);
    if (PointerHandler* target = AsHandler(press_.target);
        target && target != AsHandler(press_.dragTarget))
      target->OnPointerUp(e);
  } else if (PointerHandler* target = AsHandler(press_.target)) {
    // Copied because the record is reset before the click is sent.
    bool over = press_.over;
    target->OnPointerUp(e);
    // The click may run any game code; the press record is cleared first.
    press_ = {};
    if (over) target->OnPointerClick(e);
    return;
  }
  press_ = {};
}

void UiInputSystem::DeliverKeys() {
  Selectable* f = focused();
  if (!f) return;
  if (!f->IsInteractable()) {
    SetFocus(nullptr);
    return;
  }
  Input& input = App::Get().input();
  // Typed text goes in before the keys, whatever their order within the frame.
  if (!input.textInput().empty()) f->OnTextInput(input.textInput());
  bool ctrl = input.GetKey(Key::LeftCtrl);
  for (Key k : input.keysThisFrame()) {
    if (focused() != f) break;  // Return ended the edit
    f->OnKey(k, ctrl);
  }
}

void UiInputSystem::EarlyUpdate() {
  Input& input = App::Get().input();
  Vector2 p = input.mousePosition();
  bool down = input.GetMouseButtonDown(), up = input.GetMouseButtonUp(),
       held = input.GetMouseButton();
  // The old gesture is finished before a new press is looked at, since both share the one record.
  // The pointer is consumed on the release frame too.
  if (press_.active) {
    input.ConsumePointer();
    // A release (also one followed by a new press in the same frame) ends the gesture.
    if (up || down || !held)
      EndPress(p);
    else
      MovePress(p);
  }
  if (down) {
    BeginPress(p);
    // With down and up in the same frame the button is no longer held, so the control gets down,
    // up and click at once.
    if (!held && press_.active) {
      input.ConsumePointer();
      EndPress(p);  // pressed and released within one frame
    }
  }
  DeliverKeys();
}

void UiInputSystem::SceneUnloading(Scene& scene) {
  auto inScene = [&scene](const Weak<Component>& c) {
    return c && &c->gameObject().scene() == &scene;
  };
  // A scene going away drops its edit without reporting it: nothing there is left to tell.
  if (inScene(focused_)) {
    // Taken before the reset, after which focused() would return null.
    Selectable* f = focused();
    focused_.Reset(nullptr);
    if (f) f->OnFocusDropped();
  }
  // A press in progress stays the UI's until its release, even with its control gone.
  if (inScene(press_.target)) press_.target.Reset(nullptr);
  if (inScene(press_.dragTarget)) press_.dragTarget.Reset(nullptr);
  // The record itself stays active, so EarlyUpdate goes on consuming the pointer until the
  // release.
  if (press_.canvas && &press_.canvas->gameObject().scene() == &scene) press_.canvas.Reset(nullptr);
}

// ---------------------------------------------------------------- finding controls

namespace {
// Empty parts are dropped: "/Canvas//Play/" gives "Canvas" and "Play". The parts are views into
// `path` and must not outlive it.
std::vector<std::string_view> Split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}
}  // namespace

// Searches depth first for the first part at any depth, then follows the remaining parts from
// there. For "Panel/Play", a Panel without a Play is passed over and the search goes on.
GameObject* FindControl(std::string_view pathOrName) {
  std::vector<std::string_view> parts = Split(pathOrName);
  if (parts.empty()) return nullptr;
  std::string rest;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!rest.empty()) rest += '/';
    rest += parts[i];
  }
  App& app = App::Get();
  GameObject* firstInactive = nullptr;
  GameObject* found = nullptr;
  std::function<void(GameObject&)> visit = [&](GameObject& g) {
    if (found || g.destroyed()) return;
    if (g.name == parts[0]) {
      GameObject* match = &g;
      if (!rest.empty()) {
        Transform* t = g.transform().Find(rest);
        match = t ? &t->gameObject() : nullptr;
      }
      if (match && !match->destroyed()) {
        if (match->activeInHierarchy()) {
          found = match;
          return;
        }
        // A hidden match is only remembered; an active one found later wins, even one from the
        // persistent scene.
        if (!firstInactive) firstInactive = match;
      }
    }
    for (Transform* child : g.transform().children()) visit(child->gameObject());
  };
  for (Scene* scene : {&app.activeScene(), &app.persistentScene()})
    for (GameObject* root : scene->RootObjects()) visit(*root);
  return found ? found : firstInactive;
}

Vector2 ControlCenter(const GameObject& object) {
  Rect r;
  if (auto* rt = object.GetComponent<RectTransform>()) {
    r = rt->CanvasRect();
  } else {
    UiTransform map;
    SpaceOf(object, r, map);
    r = map.Apply(r);
  }
  const Canvas* canvas = object.GetComponentInParent<Canvas>();
  float s = canvas ? canvas->scaleFactor() : 1;
  // Canvas units become pixels through the scale: a rect at (100, 200) sized 50 by 20 with scale 2
  // gives (250, 420).
  return Vector2{r.x + r.width / 2, r.y + r.height / 2} * s;
}

bool PressControl(std::string_view pathOrName, int holdFrames) {
  GameObject* g = FindControl(pathOrName);
  if (!g) {
    Log::Warning("No control '{}' to press", pathOrName);
    return false;
  }
  // FindControl falls back to hidden objects, so this has to be checked here.
  if (!g->activeInHierarchy()) {
    Log::Warning("Control '{}' is hidden and cannot be pressed", pathOrName);
    return false;
  }
  // The tap is only queued, so true does not mean that the control has reacted yet.
  App::Get().input().ScriptTap(ControlCenter(*g), holdFrames);
  return true;
}

}  // namespace engine::ui
