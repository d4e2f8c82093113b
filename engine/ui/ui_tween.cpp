/*
 * Builds the animations for UI elements, all through the Between template, which each function
 * gives a getter and a setter for one property. The start value is read on the tween's first step
 * rather than when it is created, and later steps blend from it to the target. Punch and
 * FadeOutAndHide also pass a final step, and PopIn combines a fade with a scale.
 */
#include "engine/ui/ui_tween.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace engine::ui {

namespace {

// `k` is not limited to 0..1: from 0 to 10 with k = 1.1 gives 11, which is how an overshooting
// ease shows.
float Mix(float a, float b, float k) { return a + (b - a) * k; }
Vector2 Mix(Vector2 a, Vector2 b, float k) { return Vector2::LerpUnclamped(a, b, k); }
// Eases may overshoot; colours are blended unclamped and clamped when drawn.
Color Mix(Color a, Color b, float k) {
  return {Mix(a.r, b.r, k), Mix(a.g, b.g, k), Mix(a.b, b.b, k), Mix(a.a, b.a, k)};
}

/// A real-time tween from the value the element has when the tween starts (after any delay)
/// to `to`, tied to the life of `owner`. The easing is applied here on a linear tween, so the
/// end is known exactly: `atEnd` runs there, and the caller keeps OnComplete for itself.
template <class T, class Target, class Get, class Set>
Tween Between(Target& owner, T to, float duration, Ease ease, Get get, Set set,
              std::type_identity_t<std::function<void(Target&)>> atEnd = nullptr) {
  Weak<Target> target(&owner);
  // Shared pointers let copies of the callback use the same start value and the same end flag.
  auto from = std::make_shared<std::optional<T>>();
  auto ended = std::make_shared<bool>(false);
  Tween t = Tween::Custom(duration, [target, from, ended, to, ease, get, set, atEnd](float p) {
    Target* o = target.get();
    if (!o) return;
    // Read once only; reading it again would blend from a value that the tween itself had already
    // moved.
    if (!*from) *from = get(*o);
    set(*o, Mix(**from, to, Evaluate(ease, p)));
    // Tests the linear progress, not the eased value, which may pass 1 long before the end. The
    // flag keeps `atEnd` to one run if a step at 1 is repeated.
    if (p >= 1 && atEnd && !*ended) {
      *ended = true;
      atEnd(*o);
    }
  });
  t.SetUnscaled(true).SetLink(owner);
  return t;
}

// A group added here stays on the object and is reused by later fades.
CanvasGroup& GroupOf(GameObject& g) {
  if (auto* group = g.GetComponent<CanvasGroup>()) return *group;
  return g.AddComponent<CanvasGroup>();
}

}  // namespace

Tween MoveTo(RectTransform& element, Vector2 anchoredPosition, float duration, Ease ease) {
  return Between(
      element, anchoredPosition, duration, ease,
      [](RectTransform& e) { return e.anchoredPosition(); },
      [](RectTransform& e, Vector2 v) { e.SetAnchoredPosition(v); });
}

Tween ScaleTo(RectTransform& element, Vector2 scale, float duration, Ease ease) {
  return Between(
      element, scale, duration, ease, [](RectTransform& e) { return e.transform().localScale(); },
      [](RectTransform& e, Vector2 v) { e.transform().SetLocalScale(v); });
}

Tween SizeTo(RectTransform& element, Vector2 sizeDelta, float duration, Ease ease) {
  return Between(
      element, sizeDelta, duration, ease, [](RectTransform& e) { return e.sizeDelta; },
      [](RectTransform& e, Vector2 v) { e.sizeDelta = v; });
}

Tween FadeTo(CanvasGroup& group, float alpha, float duration, Ease ease) {
  return Between(
      group, alpha, duration, ease, [](CanvasGroup& g) { return g.alpha; },
      [](CanvasGroup& g, float v) { g.alpha = v; });
}

// Touches alpha alone, so red, green and blue can be changed meanwhile.
Tween FadeTo(Graphic& graphic, float alpha, float duration, Ease ease) {
  return Between(
      graphic, alpha, duration, ease, [](Graphic& g) { return g.color.a; },
      [](Graphic& g, float v) { g.color.a = v; });
}

// Drives alpha along with the other channels, so it competes with a FadeTo running on the same
// graphic.
Tween ColorTo(Graphic& graphic, Color to, float duration, Ease ease) {
  return Between(
      graphic, to, duration, ease, [](Graphic& g) { return g.color; },
      [](Graphic& g, Color c) { g.color = c; });
}

// Nothing is clamped here: an overshooting ease writes fill amounts beyond the target.
Tween FillTo(Image& image, float fillAmount, float duration, Ease ease) {
  return Between(
      image, fillAmount, duration, ease, [](Image& i) { return i.fillAmount; },
      [](Image& i, float v) { i.fillAmount = v; });
}

// The tweened value is just progress from 0 to 1, and the getter serves to record the resting
// scale before the first write. With amount 0.2 the element is 1.2 times its size halfway, where
// the sine is 1. The sine of a float pi is not exactly zero, so the end step writes the recorded
// scale back.
Tween Punch(RectTransform& element, float amount, float duration) {
  auto rest = std::make_shared<std::optional<Vector2>>();
  // Up and back in one smooth hump, then exactly the size it had.
  return Between(
      element, 1.0f, duration, Ease::Linear,
      [rest](RectTransform& e) {
        if (!*rest) *rest = e.transform().localScale();
        return 0.0f;
      },
      [rest, amount](RectTransform& e, float k) {
        e.transform().SetLocalScale(**rest * (1 + amount * std::sin(k * kPi)));
      },
      [rest](RectTransform& e) { e.transform().SetLocalScale(**rest); });
}

Tween PopIn(GameObject& screen, float duration, float fromScale) {
  screen.SetActive(true);
  CanvasGroup& group = GroupOf(screen);
  // Alpha and scale are set at once, because the tweens write nothing before their first step and
  // the screen is already active.
  group.alpha = 0;
  Tween fade = FadeTo(group, 1, duration * 0.8f, Ease::OutQuad);
  auto* rt = screen.GetComponent<RectTransform>();
  if (!rt) return fade;
  screen.transform().SetLocalScale({fromScale, fromScale});
  // The caller gets the longer of the two tweens: with a duration of 0.5 the fade ends at 0.4.
  // OutBack carries the scale a little past 1 before it settles.
  return ScaleTo(*rt, {1, 1}, duration, Ease::OutBack);
}

// Starts from the current alpha, so a screen that is only partly faded in does not jump to full
// first.
Tween FadeOutAndHide(GameObject& screen, float duration) {
  return Between(
      GroupOf(screen), 0.0f, duration, Ease::InQuad, [](CanvasGroup& g) { return g.alpha; },
      [](CanvasGroup& g, float v) { g.alpha = v; },
      [](CanvasGroup& g) {
        // Hidden first, so that restoring the alpha cannot show the screen again.
        g.gameObject().SetActive(false);
        g.alpha = 1;  // ready for the next time it is shown
      });
}

}  // namespace engine::ui
