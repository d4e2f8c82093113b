/*
 * Edits one line of UTF-8 text, stored as bytes while the caret and the limit count code points.
 * Typed, pasted and assigned text all go through Filter, and caret positions become byte offsets
 * just before an insert or erase. Insertions and deletions end in Changed, which restarts the
 * blink and raises the event. LateUpdate then compares the shown text, rim, placeholder and caret
 * with the edit state, so the editing methods leave the Text component alone.
 */
#include "engine/ui/input_field.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/utf8.hpp"

namespace engine::ui {

namespace {
// Gates the SDL text input and clipboard calls, so that fields can still be focused and edited
// when the app is headless or has no renderer.
bool HasWindow() {
  App& app = App::Get();
  return !app.headless() && app.renderer();
}
}  // namespace

// Judges the input against the current text_ and caret_, so both must be up to date before the
// call. `room` counts code points, not bytes.
std::string InputField::Filter(std::string_view utf8, size_t room) const {
  std::string out;
  size_t added = 0;
  bool hasMinus = !text_.empty() && text_[0] == '-';
  // Nothing can go in front of a leading minus sign.
  if (contentType == ContentType::IntegerNumber && hasMinus && caret_ == 0) return out;
  for (size_t i = 0; i < utf8.size() && added < room;) {
    size_t start = i;
    char32_t cp = utf8::Decode(utf8, i);
    // Control characters, line breaks and undecodable bytes never enter a field.
    if (cp < 0x20 || cp == 0x7F || cp == utf8::kReplacement) continue;
    if (contentType == ContentType::IntegerNumber) {
      bool digit = cp >= '0' && cp <= '9';
      // A minus counts only as the very first character. In an empty integer field "-1-2a" gives
      // "-12": the second minus fails on hasMinus and the letter on the digit test.
      bool leadingMinus = cp == '-' && !hasMinus && caret_ == 0 && out.empty();
      if (!digit && !leadingMinus) continue;
      if (cp == '-') hasMinus = true;
    }
    // Decode has moved i past the code point, so its source bytes are copied as they were.
    out.append(utf8.substr(start, i - start));
    ++added;
  }
  return out;
}

void InputField::Changed(bool notify) {
  blinkStart_ = Time::unscaledTime();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view text) {
  // The comparison uses the filtered result: assigning "12a" to an integer field that holds "12"
  // raises no event.
  std::string before = text_;
  SetTextWithoutNotify(text);
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  std::string clean = utf8::Sanitize(text);
  // Text and caret are cleared before filtering, so that the new text is judged as if typed into
  // an empty field. An old leading minus with the caret at 0 would otherwise reject all of it.
  text_.clear();
  caret_ = 0;
  size_t room =
      characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::numeric_limits<size_t>::max();
  text_ = Filter(clean, room);
  caret_ = utf8::CodePointCount(text_);
  blinkStart_ = Time::unscaledTime();
}

bool InputField::isFocused() const { return Ui().focused() == this; }

void InputField::ActivateInputField() {
  if (IsInteractable()) Ui().SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (isFocused()) Ui().SetFocus(nullptr);
}

void InputField::SetCaretPosition(size_t position) {
  caret_ = std::min(position, utf8::CodePointCount(text_));
  blinkStart_ = Time::unscaledTime();
}

void InputField::Insert(std::string_view utf8) {
  size_t count = utf8::CodePointCount(text_);
  size_t room = std::numeric_limits<size_t>::max();
  // Text already at or over the limit gets no room; the unsigned subtraction would wrap to a huge
  // number if the limit was lowered below the current length.
  if (characterLimit > 0)
    room = count >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - count;
  std::string add = Filter(utf8, room);
  if (add.empty()) return;
  text_.insert(utf8::ByteOffset(text_, caret_), add);
  // The caret moves before Changed runs, so a listener reads text and caret that agree.
  caret_ += utf8::CodePointCount(add);
  Changed(true);
}

void InputField::OnKey(Key key, bool ctrl) {
  size_t count = utf8::CodePointCount(text_);
  switch (key) {
    case Key::Backspace:
      if (caret_ > 0) {
        // Both byte ends are found before the erase. With "aé" and the caret at 2, bytes 1 to 3 go
        // and the caret becomes 1.
        size_t from = utf8::ByteOffset(text_, caret_ - 1), to = utf8::ByteOffset(text_, caret_);
        text_.erase(from, to - from);
        --caret_;
        Changed(true);
      }
      break;
    case Key::Delete:
      if (caret_ < count) {
        size_t from = utf8::ByteOffset(text_, caret_), to = utf8::ByteOffset(text_, caret_ + 1);
        text_.erase(from, to - from);
        Changed(true);
      }
      break;
    // caret_ is unsigned: without the test, Left at the start would wrap and be clamped to the end
    // of the text. Right needs no test, as the clamp stops it.
    case Key::Left: SetCaretPosition(caret_ > 0 ? caret_ - 1 : 0); break;
    case Key::Right: SetCaretPosition(caret_ + 1); break;
    case Key::Home: SetCaretPosition(0); break;
    case Key::End: SetCaretPosition(count); break;
    case Key::Return:
    // Escape ends the edit just as Return does; the typed text stays.
    case Key::Escape: DeactivateInputField(); break;
    case Key::V:
      if (ctrl && HasWindow() && SDL_HasClipboardText()) {
        if (char* clip = SDL_GetClipboardText()) {
          // Insert copies what it accepts into text_, so the SDL buffer can be freed right after.
          Insert(clip);
          SDL_free(clip);
        }
      }
      break;
    default: break;
  }
}

void InputField::OnFocus() {
  caret_ = utf8::CodePointCount(text_);
  blinkStart_ = Time::unscaledTime();
  if (HasWindow()) SDL_StartTextInput();
  ApplyState();
}

void InputField::OnBlur() {
  if (HasWindow()) SDL_StopTextInput();
  ApplyState();
  onEndEdit.Invoke(text_);
}

// Stops text input without raising onEndEdit or applying the look, unlike OnBlur.
void InputField::OnFocusDropped() {
  if (HasWindow()) SDL_StopTextInput();
}

void InputField::OnPointerClick(const PointerEvent& e) {
  if (!isFocused()) {
    ActivateInputField();
    return;
  }
  // A tap inside a field being edited puts the caret at the nearest character boundary.
  Text* t = textComponent.get();
  auto* rt = t ? t->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  UiTransform map;
  Rect local;
  rt->ChildSpace(local, map);
  // Turns the pointer's canvas x into a distance from the start of the text. With the left edge at
  // 100, scale 2, scroll 10 and the pointer at 160, x is 60 / 2 + 10 = 40.
  float x = (e.position.x - map.Apply(local).x) / std::max(1e-4f, map.scale.x) + scroll_;
  size_t best = 0;
  float bestDistance = std::fabs(x);
  size_t count = utf8::CodePointCount(text_);
  // Measures the width up to each boundary. For boundaries at 0, 10 and 22 and x = 17 the
  // distances are 17, 7 and 5, so the caret goes to 2; a tie keeps the earlier one.
  for (size_t i = 1; i <= count; ++i) {
    float d = std::fabs(t->MeasureWidth(utf8::Prefix(text_, i)) - x);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  SetCaretPosition(best);
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  Text* t = textComponent.get();
  if (Text* p = placeholder.get(); p && p->enabled() != text_.empty()) p->SetEnabled(text_.empty());
  bool focused = isFocused();
  if (Image* r = focusRim.get(); r && r->enabled() != focused) r->SetEnabled(focused);
  if (!t) return;
  if (t->text() != text_) t->SetText(text_);
  auto* rt = t->GetComponent<RectTransform>();
  float width = rt ? rt->LocalRect().width : 0;
  float full = t->MeasureWidth(text_);
  float before = t->MeasureWidth(utf8::Prefix(text_, caret_));
  // Long text scrolls sideways so that the caret stays in view.
  constexpr float kMargin = 6;
  if (full <= width) {
    scroll_ = 0;
  } else {
    // For width 200 and a caret at the end of 300 units of text, scroll_ becomes 106 and the caret
    // shows at 194. The clamp's upper end allows the same margin.
    if (before - scroll_ > width - kMargin) scroll_ = before - width + kMargin;
    if (before - scroll_ < 0) scroll_ = before;
    scroll_ = std::clamp(scroll_, 0.0f, full - width + kMargin);
  }
  t->drawOffset.x = -scroll_;
  if (Image* c = caret.get()) {
    if (auto* crt = c->GetComponent<RectTransform>()) {
      crt->anchorMin = crt->anchorMax = {0, 0.5f};
      crt->SetAnchoredPosition({before - scroll_ + 2, 0});
      crt->sizeDelta = {5, t->fontSize * 1.15f};
    }
    double period = 1.0 / std::max(0.1f, caretBlinkRate);
    // Lit for the first 55% of each period: at 1.1 blinks per second, 0.5 s out of about 0.91 s.
    // Resetting blinkStart_ therefore shows the caret at once after an edit or move.
    bool lit = focused && std::fmod(Time::unscaledTime() - blinkStart_, period) < period * 0.55;
    if (c->enabled() != lit) c->SetEnabled(lit);
  }
}

}  // namespace engine::ui
