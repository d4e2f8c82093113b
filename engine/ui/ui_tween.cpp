#include "engine/ui/ui_tween.hpp"

#include <cmath>

namespace engine::ui {

namespace {
Tween Started(Tween t, const Component& owner, Ease ease) {
  t.SetEase(ease).SetUnscaled(true).SetLink(owner);
  return t;
}

CanvasGroup& GroupOf(GameObject& g) {
  if (auto* group = g.GetComponent<CanvasGroup>()) return *group;
  return g.AddComponent<CanvasGroup>();
}
}  // namespace

Tween MoveTo(RectTransform& element, Vector2 anchoredPosition, float duration, Ease ease) {
  Weak<RectTransform> e(&element);
  return Started(Tween::Value(element.anchoredPosition(), anchoredPosition, duration,
                              [e](Vector2 v) {
                                if (e) e->SetAnchoredPosition(v);
                              }),
                 element, ease);
}

Tween ScaleTo(RectTransform& element, Vector2 scale, float duration, Ease ease) {
  Weak<RectTransform> e(&element);
  return Started(Tween::Value(element.transform().localScale, scale, duration,
                              [e](Vector2 v) {
                                if (e) e->transform().localScale = v;
                              }),
                 element, ease);
}

Tween SizeTo(RectTransform& element, Vector2 sizeDelta, float duration, Ease ease) {
  Weak<RectTransform> e(&element);
  return Started(Tween::Value(element.sizeDelta, sizeDelta, duration,
                              [e](Vector2 v) {
                                if (e) e->sizeDelta = v;
                              }),
                 element, ease);
}

Tween FadeTo(CanvasGroup& group, float alpha, float duration, Ease ease) {
  Weak<CanvasGroup> g(&group);
  return Started(Tween::Value(group.alpha, alpha, duration,
                              [g](float v) {
                                if (g) g->alpha = v;
                              }),
                 group, ease);
}

Tween FadeTo(Graphic& graphic, float alpha, float duration, Ease ease) {
  Weak<Graphic> g(&graphic);
  return Started(Tween::Value(graphic.color.a, alpha, duration,
                              [g](float v) {
                                if (g) g->color.a = v;
                              }),
                 graphic, ease);
}

Tween ColorTo(Graphic& graphic, Color to, float duration, Ease ease) {
  Weak<Graphic> g(&graphic);
  Color from = graphic.color;
  // The eased factor may overshoot; colours are blended unclamped and clamped when drawn.
  return Started(Tween::Custom(duration,
                               [g, from, to](float t) {
                                 if (!g) return;
                                 g->color = {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                                             from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
                               }),
                 graphic, ease);
}

Tween FillTo(Image& image, float fillAmount, float duration, Ease ease) {
  Weak<Image> i(&image);
  return Started(Tween::Value(image.fillAmount, fillAmount, duration,
                              [i](float v) {
                                if (i) i->fillAmount = v;
                              }),
                 image, ease);
}

Tween Punch(RectTransform& element, float amount, float duration) {
  Weak<RectTransform> e(&element);
  Vector2 rest = element.transform().localScale;
  // Up and back in one smooth hump.
  return Started(Tween::Custom(duration,
                               [e, rest, amount](float t) {
                                 if (!e) return;
                                 float k = 1 + amount * std::sin(t * kPi);
                                 e->transform().localScale = rest * k;
                               }),
                 element, Ease::Linear)
      .OnComplete([e, rest] {
        if (e) e->transform().localScale = rest;
      });
}

Tween PopIn(GameObject& screen, float duration, float fromScale) {
  screen.SetActive(true);
  CanvasGroup& group = GroupOf(screen);
  group.alpha = 0;
  FadeTo(group, 1, duration * 0.8f, Ease::OutQuad);
  if (auto* rt = screen.GetComponent<RectTransform>()) {
    screen.transform().localScale = {fromScale, fromScale};
    return ScaleTo(*rt, {1, 1}, duration, Ease::OutBack);
  }
  return FadeTo(group, 1, duration, Ease::OutQuad);
}

Tween FadeOutAndHide(GameObject& screen, float duration) {
  CanvasGroup& group = GroupOf(screen);
  Weak<CanvasGroup> g(&group);
  return FadeTo(group, 0, duration, Ease::InQuad).OnComplete([g] {
    if (!g) return;
    g->gameObject().SetActive(false);
    g->alpha = 1;
  });
}

}  // namespace engine::ui
