#pragma once

#include "engine/anim/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"

namespace engine::ui {

// Tweens of UI elements. They run on real time, so menus animate while the game is paused
// (time scale 0), and they stop with the element they move. Each starts from the element's
// current value; the returned Tween chains OnComplete, SetDelay, SetLoops as usual.

/// Moves the anchored position.
Tween MoveTo(RectTransform& element, Vector2 anchoredPosition, float duration,
             Ease ease = Ease::OutCubic);
/// Scales the element (and its children) about its pivot.
Tween ScaleTo(RectTransform& element, Vector2 scale, float duration, Ease ease = Ease::OutBack);
/// Tweens the size delta (a bar growing, a menu button getting taller).
Tween SizeTo(RectTransform& element, Vector2 sizeDelta, float duration, Ease ease = Ease::OutCubic);
/// Fades a whole subtree.
Tween FadeTo(CanvasGroup& group, float alpha, float duration, Ease ease = Ease::OutQuad);
/// Fades one graphic.
Tween FadeTo(Graphic& graphic, float alpha, float duration, Ease ease = Ease::OutQuad);
Tween ColorTo(Graphic& graphic, Color to, float duration, Ease ease = Ease::OutQuad);
Tween FillTo(Image& image, float fillAmount, float duration, Ease ease = Ease::OutCubic);
/// A quick grow-and-settle (a counter that changed, a reward landing).
Tween Punch(RectTransform& element, float amount = 0.15f, float duration = 0.35f);

/// Shows a screen: activates it and fades it in from transparent (adds a CanvasGroup if it has
/// none) while it grows from `fromScale` to full size.
Tween PopIn(GameObject& screen, float duration = 0.28f, float fromScale = 0.88f);
/// Fades a screen out and deactivates it at the end.
Tween FadeOutAndHide(GameObject& screen, float duration = 0.2f);

}  // namespace engine::ui
