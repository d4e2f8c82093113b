#pragma once

#include <deque>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class Key {
  Unknown,
  Escape,
  Return,
  Backspace,
  Delete,
  Tab,
  Space,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  A,
  C,
  D,
  E,
  F,
  P,
  R,
  S,
  V,
  W,
  X,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  LeftCtrl,
  LeftShift,
};

/// One scripted input step for headless runs.
struct ScriptedEvent {
  enum class Kind { Press, Move, Release, Key, Text, Wait };
  Kind kind = Kind::Wait;
  Vector2 position;  // canvas pixels, origin bottom-left
  Key key = Key::Unknown;
  std::string text;
  int frames = 0;  // Wait
};

/// Mouse and touch as one pointer, the keyboard and text entry. Positions are in canvas pixels
/// of the 1080×1920 reference canvas, origin at the bottom-left, y up.
class Input {
 public:
  static constexpr float kCanvasWidth = 1080;
  static constexpr float kCanvasHeight = 1920;

  // Read by the game.
  bool GetMouseButton() const { return down_; }
  bool GetMouseButtonDown() const { return pressed_; }
  bool GetMouseButtonUp() const { return released_; }
  Vector2 mousePosition() const { return position_; }
  bool GetKey(Key k) const { return held_.count(k) > 0; }
  bool GetKeyDown(Key k) const { return keysDown_.count(k) > 0; }
  /// UTF-8 text typed this frame.
  const std::string& textInput() const { return text_; }
  /// Keys pressed this frame, in order (editing keys for input fields).
  const std::vector<Key>& keysThisFrame() const { return keyOrder_; }

  /// A control took this frame's pointer press; the play area should ignore it.
  bool pointerConsumed() const { return consumed_; }
  void ConsumePointer() { consumed_ = true; }

  // Fed by the platform layer or the script.
  void BeginFrame();
  void PointerDown(Vector2 p);
  void PointerMove(Vector2 p);
  void PointerUp(Vector2 p);
  void KeyDown(Key k);
  void KeyUp(Key k);
  void Text(const std::string& utf8);

  // Scripted input: queued steps, consumed at the start of each frame until a Wait.
  void ScriptPress(Vector2 p) { Push(ScriptedEvent::Kind::Press, p); }
  void ScriptMove(Vector2 p) { Push(ScriptedEvent::Kind::Move, p); }
  void ScriptRelease() { Push(ScriptedEvent::Kind::Release, position_); }
  void ScriptReleaseAt(Vector2 p) { Push(ScriptedEvent::Kind::Release, p); }
  void ScriptKey(Key k) { Push(ScriptedEvent::Kind::Key, {}, k); }
  void ScriptText(std::string t) {
    script_.push_back({ScriptedEvent::Kind::Text, {}, Key::Unknown, std::move(t)});
  }
  void ScriptWait(int frames) {
    script_.push_back({ScriptedEvent::Kind::Wait, {}, Key::Unknown, {}, frames});
  }
  /// A press, `frames` frames held, then a release at the same place (a tap).
  void ScriptTap(Vector2 p, int frames = 2);
  bool scriptIdle() const { return script_.empty(); }

 private:
  void Push(ScriptedEvent::Kind kind, Vector2 p, Key k = Key::Unknown) {
    ScriptedEvent e;
    e.kind = kind;
    e.position = p;
    e.key = k;
    script_.push_back(std::move(e));
  }
  void RunScript();
  bool down_ = false;
  bool pressed_ = false;
  bool released_ = false;
  bool consumed_ = false;
  Vector2 position_;
  std::set<Key> held_;
  std::set<Key> keysDown_;
  std::vector<Key> keyOrder_;
  std::string text_;
  std::deque<ScriptedEvent> script_;
  int waitFrames_ = 0;
};

}  // namespace engine
