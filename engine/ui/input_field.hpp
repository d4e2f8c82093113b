#pragma once

#include <string>
#include <string_view>

#include "engine/ui/selectable.hpp"

namespace engine::ui {

/// A one-line text entry. Tapping it takes the focus (and, on a phone, brings up the
/// keyboard through SDL's text input); typed UTF-8 text goes in at the caret, Backspace and
/// Delete remove whole characters, Return or a tap elsewhere ends the edit.
class InputField : public Selectable {
 public:
  enum class ContentType {
    Standard,
    /// Digits with an optional leading minus sign.
    IntegerNumber,
  };

  // Ticks in every game: its LateUpdate keeps the shown text and caret with the edit.
  InputField() { wantsUpdate = true; }

  Weak<Text> textComponent;
  Weak<Text> placeholder;
  Weak<Image> caret;
  /// Shown while the field has the focus.
  Weak<Image> focusRim;
  /// Most characters (code points) the text may hold; 0 for no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  /// Caret blinks per second.
  float caretBlinkRate = 1.1f;

  UiEvent<const std::string&> onValueChanged;
  /// The edit ended (Return, focus lost); receives the final text.
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  /// Replaces the text (limit and content type apply) and reports the change.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);
  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  /// Caret position in characters from the start.
  size_t caretPosition() const { return caret_; }
  void SetCaretPosition(size_t position);

  /// Types `utf8` at the caret, as much of it as the limit and content type allow.
  void Insert(std::string_view utf8);

  bool Focusable() const override { return true; }
  void OnFocus() override;
  void OnBlur() override;
  void OnFocusDropped() override;
  void OnTextInput(std::string_view utf8) override { Insert(utf8); }
  void OnKey(Key key, bool ctrl) override;
  void OnPointerClick(const PointerEvent& e) override;
  void LateUpdate() override;

 private:
  std::string Filter(std::string_view utf8, size_t room) const;
  void Changed(bool notify);
  std::string text_;
  size_t caret_ = 0;
  double blinkStart_ = 0;
  float scroll_ = 0;
};

}  // namespace engine::ui
