/*
 * Gathers one frame's pointer, key and text events, and can play queued script steps as if they
 * were live. BeginFrame has to run before the frame's live events arrive: it clears what lasts one
 * frame, then RunScript feeds steps through the same methods the platform layer calls. The held
 * button, held keys and position carry over between frames.
 */
#include "engine/platform/input.hpp"

namespace engine {

void Input::BeginFrame() {
  pressed_ = released_ = consumed_ = false;
  if (!keysDown_.empty()) keysDown_.clear();
  keyOrder_.clear();
  text_.clear();
  if (waitFrames_ > 0 || !script_.empty()) RunScript();
}

void Input::PointerDown(Vector2 p) {
  position_ = p;
  // Only a change of state counts, so a second down while held is no new press.
  if (!down_) pressed_ = true;
  down_ = true;
}
void Input::PointerMove(Vector2 p) { position_ = p; }
void Input::PointerUp(Vector2 p) {
  position_ = p;
  if (down_) released_ = true;
  down_ = false;
}
void Input::KeyDown(Key k) {
  held_.insert(k);
  keysDown_.insert(k);
  keyOrder_.push_back(k);
}
void Input::KeyUp(Key k) { held_.erase(k); }
void Input::Text(const std::string& utf8) { text_ += utf8; }

void Input::ScriptTap(Vector2 p, int frames) {
  ScriptPress(p);
  ScriptWait(frames);
  ScriptReleaseAt(p);
  ScriptWait(1);
}

void Input::RunScript() {
  if (waitFrames_ > 0) {
    --waitFrames_;
    return;
  }
  // A press and a release in one frame would be lost, so a release always waits for the
  // frame after a press.
  bool pressedNow = false;
  while (!script_.empty()) {
    ScriptedEvent e = script_.front();
    switch (e.kind) {
      case ScriptedEvent::Kind::Wait:
        script_.pop_front();
        if (e.frames > 0) {
          // With 2 frames, this frame stops here, the next two count down to 0, and the script
          // resumes in the third.
          waitFrames_ = e.frames;
          return;
        }
        break;
      case ScriptedEvent::Kind::Press:
        script_.pop_front();
        PointerDown(e.position);
        pressedNow = true;
        break;
      case ScriptedEvent::Kind::Move:
        script_.pop_front();
        PointerMove(e.position);
        return;  // one move per frame, like a real drag
      case ScriptedEvent::Kind::Release:
        // The release stays queued and comes first in the next frame.
        if (pressedNow) return;
        script_.pop_front();
        PointerUp(e.position);
        return;
      case ScriptedEvent::Kind::Key:
        script_.pop_front();
        KeyDown(e.key);
        // Released at once: GetKeyDown sees the key this frame, GetKey does not.
        KeyUp(e.key);
        break;
      case ScriptedEvent::Kind::Text:
        script_.pop_front();
        Text(e.text);
        break;
    }
  }
}

}  // namespace engine
