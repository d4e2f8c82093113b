#pragma once

#include <functional>
#include <string>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

/// A bar that fills from 0 to 1. With smoothTime the shown fill eases towards the value on
/// real time; the optional label shows format(value).
class ProgressBar : public Component {
 public:
  Weak<Image> fill;
  Weak<Text> label;
  float smoothTime = 0;
  std::function<std::string(float)> format;

  float value() const { return value_; }
  float displayedValue() const { return shown_; }
  void SetValue(float value);
  /// Sets the value and the fill at once, with no easing.
  void SetValueImmediate(float value);
  void Update() override;

 private:
  void Apply();
  float value_ = 0;
  float shown_ = 0;
  std::string shownLabel_;
};

/// Shows over everything below it and swallows every press while up (server requests).
class BlockingOverlay : public Component {
 public:
  BlockingOverlay() { wantsUpdate = false; }
  void Show();
  void Hide();
  bool isShowing() const { return gameObject().activeSelf(); }
};

/// Turns its object at a steady speed on real time (loading spinners).
class Spinner : public Component {
 public:
  float degreesPerSecond = -300;
  void Update() override;
};

}  // namespace engine::ui
