/*
 * Derives a control's look from its switches and the pointer. Pointer handlers record pressed_ and
 * over_, state() combines them with IsInteractable, and ApplyState writes sprites, tints and the
 * pressed offset. LateUpdate catches changes that come without an event here, such as a group
 * above being switched off. Button and Toggle add their click actions behind the same interactable
 * check.
 */
#include "engine/ui/selectable.hpp"

#include "engine/core/app.hpp"

namespace engine::ui {

Selectable::Selectable() {
  const App* app = App::Current();
  showsLooks_ = app == nullptr || !app->simulationOnly();
  wantsUpdate = showsLooks_;
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // Drops a press in progress, so the control doesn't look pressed when it is switched on again.
  if (!value) pressed_ = false;
  ApplyState();
}

bool Selectable::IsInteractable() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  // The groups above are looked up again only when the hierarchy changed; their switches
  // are read every time.
  if (const uint64_t version = HierarchyVersion(); version != groupsVersion_) {
    groups_.clear();
    for (const Transform* t = &transform(); t; t = t->parent())
      if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) groups_.push_back(g);
    groupsVersion_ = version;
  }
  // One enabled group with its switch off is enough to block the control, wherever it sits above;
  // a disabled group doesn't count.
  for (const CanvasGroup* g : groups_)
    if (g->enabled() && !g->interactable) return false;
  return true;
}

Selectable::State Selectable::state() const {
  if (!IsInteractable()) return State::Disabled;
  // Sliding off while pressed shows Normal, and sliding back shows Pressed again, because pressed_
  // lasts until the pointer goes up.
  return pressed_ && over_ ? State::Pressed : State::Normal;
}

void Selectable::OnEnable() {
  pressed_ = over_ = false;
  ApplyState();
}

void Selectable::OnDisable() {
  pressed_ = over_ = false;
  // Gives up the focus, so a disabled control doesn't remain the focused one.
  if (auto* ui = App::Get().FindSystem<UiInputSystem>(); ui && ui->focused() == this)
    ui->SetFocus(nullptr);
  ApplyState();
}

void Selectable::LateUpdate() {
  // Tested here as well, since a derived class may turn wantsUpdate back on, as InputField does.
  if (!showsLooks_) return;
  if (!appliedOnce_ || state() != applied_) ApplyState();
}

void Selectable::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = over_ = true;
  ApplyState();
}

void Selectable::OnPointerExit(const PointerEvent&) {
  over_ = false;
  ApplyState();
}

void Selectable::OnPointerEnter(const PointerEvent&) {
  over_ = true;
  ApplyState();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  ApplyState();
}

void Selectable::ApplyState() {
  State s = state();
  applied_ = s;
  appliedOnce_ = true;
  if (Image* g = targetGraphic.get()) {
    const std::string& look = s == State::Pressed    ? sprites.pressed
                              : s == State::Disabled ? sprites.disabled
                                                     : sprites.normal;
    // A state without a sprite of its own keeps the one already shown.
    if (!look.empty()) g->sprite = look;
    g->stateTint = s == State::Pressed    ? pressedTint
                   : s == State::Disabled ? disabledTint
                                          : normalTint;
  }
  if (RectTransform* c = content.get()) {
    bool sink = s == State::Pressed;
    // Moves the content only when the pressed state flips. Repeated calls while pressed would
    // otherwise save the sunken position as the rest position and add the offset again.
    if (sink != sunk_) {
      if (sink) {
        contentRest_ = c->anchoredPosition();
        c->SetAnchoredPosition(contentRest_ + pressedOffset);
      } else {
        c->SetAnchoredPosition(contentRest_);
      }
      sunk_ = sink;
    }
    Color tint = s == State::Disabled ? disabledContentTint : Color::White();
    for (Graphic* g : c->gameObject().GetComponentsInChildren<Graphic>(true)) g->stateTint = tint;
  }
}

void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Toggle::SetIsOn(bool value) {
  if (isOn_ == value) return;
  // The value and look change first, so listeners see the toggle in its new state.
  SetIsOnWithoutNotify(value);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  ApplyState();
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::ApplyState() {
  Selectable::ApplyState();
  // Set after the shared look, so the on or off sprite wins if the check is also the target
  // graphic.
  if (Image* check = checkGraphic.get()) check->sprite = isOn_ ? onSprite : offSprite;
}

}  // namespace engine::ui
