/*
 * Holds a bar's target value apart from the shown one, which Update eases towards it and Apply
 * copies to the image and label; an overlay and a spinner follow.
 */
#include "engine/ui/progress_bar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"

namespace engine::ui {

void ProgressBar::SetValue(float value) {
  // A non-finite value counts as 0, since NaN would slip through the clamp and stay in shown_.
  value_ = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
  if (smoothTime <= 0) shown_ = value_;
  Apply();
}

void ProgressBar::SetValueImmediate(float value) {
  value_ = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
  shown_ = value_;
  Apply();
}

void ProgressBar::Update() {
  if (shown_ == value_) return;
  float dt = Time::unscaledDeltaTime();
  if (smoothTime <= 0) {
    shown_ = value_;
  } else {
    // Exponential ease: about 95% of the way in smoothTime.
    float k = 1 - std::exp(-3 * dt / smoothTime);
    shown_ += (value_ - shown_) * k;
    // The ease alone only approaches the target; snapping lets the early return above stop further
    // work.
    if (std::fabs(shown_ - value_) < 0.001f) shown_ = value_;
  }
  Apply();
}

void ProgressBar::Apply() {
  if (Image* f = fill.get()) f->fillAmount = shown_;
  if (Text* t = label.get(); t && format) {
    std::string s = format(shown_);
    if (s != shownLabel_) {
      shownLabel_ = s;
      t->SetText(s);
    }
  }
}

void BlockingOverlay::Show() {
  gameObject().SetActive(true);
  gameObject().transform().SetAsLastSibling();
}

void BlockingOverlay::Hide() { gameObject().SetActive(false); }

void Spinner::Update() {
  const float r = transform().localRotation();
  transform().SetLocalRotation(std::fmod(r + degreesPerSecond * Time::unscaledDeltaTime(), 360.0f));
}

}  // namespace engine::ui
