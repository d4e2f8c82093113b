#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/input.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_event.hpp"
#include "engine/ui/ui_input_system.hpp"

namespace engine::ui {

/// Sprites of a control's background in its three looks; an empty one keeps the current one.
struct SpriteLooks {
  std::string normal;
  std::string pressed;
  std::string disabled;
};

/// Base of the controls a press can act on: buttons, toggles, input fields, drop-downs.
/// Shows the normal, pressed and disabled looks on its target graphic; children under
/// `content` (the label, an icon) sink with the pressed art and dim when disabled.
class Selectable : public Component, public PointerHandler {
 public:
  enum class State { Normal, Pressed, Disabled };

  /// In a game that draws nothing a control's looks never show, so it does not tick.
  Selectable();

  Weak<Image> targetGraphic;
  SpriteLooks sprites;
  Color normalTint = Color::White();
  Color pressedTint = {0.92f, 0.92f, 0.95f, 1};
  Color disabledTint = Color::White();
  Weak<RectTransform> content;
  Vector2 pressedOffset{0, -6};
  Color disabledContentTint = {0.78f, 0.78f, 0.85f, 0.75f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  /// Interactable, enabled, in an active object, and no canvas group above turns it off.
  bool IsInteractable() const;
  State state() const;

  // Focus (input fields): keys and text typed go to the focused control.
  virtual bool Focusable() const { return false; }
  virtual void OnFocus() {}
  virtual void OnBlur() {}
  /// The focus went with the control's scene: no edit is reported.
  virtual void OnFocusDropped() {}
  virtual void OnTextInput(std::string_view /*utf8*/) {}
  virtual void OnKey(Key /*key*/, bool /*ctrl*/) {}

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 protected:
  /// Puts the look of the current state on the graphics (also called every frame when the
  /// state changed from outside, e.g. a canvas group).
  virtual void ApplyState();
  bool pressed_ = false;
  bool over_ = false;

 private:
  bool interactable_ = true;
  bool showsLooks_ = true;  // false in a simulation-only game
  State applied_ = State::Normal;
  bool appliedOnce_ = false;
  bool sunk_ = false;
  Vector2 contentRest_;
  mutable std::vector<const CanvasGroup*> groups_;  // on this object and above, nearest first
  mutable uint64_t groupsVersion_ = ~0ull;
};

/// A control that runs its actions when tapped.
class Button : public Selectable {
 public:
  UiEvent<> onClick;
  Weak<Text> label;

  void OnPointerClick(const PointerEvent& e) override;
  /// Runs the click as a tap would (nothing when the button cannot be pressed); true if it ran.
  bool Click();
};

/// An on/off switch (a check box).
class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  /// Shows the on or off sprite.
  Weak<Image> checkGraphic;
  std::string onSprite = "art/ui/checkbox_on.png";
  std::string offSprite = "art/ui/checkbox_off.png";
  Weak<Text> label;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void ApplyState() override;

 private:
  bool isOn_ = false;
};

}  // namespace engine::ui
