#pragma once

#include <string_view>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/ui/canvas.hpp"

namespace engine::ui {

class Selectable;

/// A pointer event as controls see it. Positions are in canvas units of the control's canvas.
struct PointerEvent {
  Vector2 position;
  Vector2 pressPosition;
  /// Movement since the last event of this press.
  Vector2 delta;
  Canvas* canvas = nullptr;
};

/// What a component does with the pointer. The topmost raycast target under a press names
/// the object; the nearest handler at or above it takes the press, and the nearest one that
/// wants drags (a scroll list) takes over once the pointer travels.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// False for a handler that should be skipped by this press (a disabled drag target).
  virtual bool WantsPress() const { return true; }
  virtual bool WantsDrag() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  /// A press began inside this drag handler (a gliding list stops under the finger).
  virtual void OnInitializeDrag(const PointerEvent&) {}
  /// The press leaves or re-enters the handler while held, or is taken over by a drag.
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  /// Released over the handler that took the press, without a drag in between.
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

/// The topmost raycast target under a point.
struct RaycastHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  explicit operator bool() const { return graphic != nullptr; }
};

/// Routes the pointer to the UI before the game sees it. In EarlyUpdate it hit-tests the
/// canvases from the top; when a control or any raycast target (a panel, an overlay) is under
/// a press, the whole gesture is the UI's and Input::pointerConsumed() is true on each of its
/// frames. A press on nothing goes on to the play area untouched. The focused input field
/// receives the typed text and editing keys.
class UiInputSystem : public System {
 public:
  /// Canvas units the pointer must travel before a press turns into a drag.
  static constexpr float kDragThreshold = 24;

  UiInputSystem() { updateOrder = -100; }
  void EarlyUpdate() override;
  void SceneUnloading(Scene& scene) override;

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  /// Active canvases, topmost first.
  std::vector<Canvas*> CanvasesTopFirst() const;

  RaycastHit Raycast(Vector2 screenPoint) const;

  Selectable* focused() const;
  void SetFocus(Selectable* selectable);
  /// The component that took the press in progress (null when none, or the play area has it).
  Component* pressTarget() const;
  bool dragging() const { return press_.dragging; }

  Vector2 screenSize = {1080, 1920};

 private:
  struct Press {
    bool active = false;
    bool dragging = false;
    bool over = false;
    Weak<Component> target;  // a PointerHandler
    Weak<Component> dragTarget;
    Weak<Canvas> canvas;
    Vector2 pressPosition;  // canvas units
    Vector2 lastPosition;
  };
  void BeginPress(Vector2 screen);
  void MovePress(Vector2 screen);
  void EndPress(Vector2 screen);
  void DeliverKeys();
  PointerEvent MakeEvent(Vector2 screen);

  std::vector<Canvas*> canvases_;
  Press press_;
  Weak<Component> focused_;
};

/// The UI system of the running game.
UiInputSystem& Ui();

/// Finds a UI object by path from a root object ("Canvas/Panel/PlayButton") or, for a single
/// name, the first object of that name on any canvas (active ones first).
GameObject* FindControl(std::string_view pathOrName);
/// Centre of a UI object in pointer coordinates (renderer pixels, y up).
Vector2 ControlCenter(const GameObject& object);
/// Queues a scripted tap at the centre of the named control; false (and a warning) when there
/// is no such control or it is hidden. Whatever is on top there receives the tap.
bool PressControl(std::string_view pathOrName, int holdFrames = 2);

}  // namespace engine::ui
