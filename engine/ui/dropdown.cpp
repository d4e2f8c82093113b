/*
 * Keeps a list of options and the chosen index, and offers them in a pop-up that is built on first
 * opening and then reused. Show sizes the pop-up, places it beside the control and raises it;
 * tapping a row goes through SetValue and Hide, tapping the blocker only through Hide. Both pop-up
 * objects hang from the root canvas, not from the drop-down, so they are held weakly and must be
 * hidden and destroyed explicitly along with it.
 */
#include "engine/ui/dropdown.hpp"

#include <algorithm>

#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine::ui {

namespace {
constexpr float kListPadding = 18;
constexpr float kGap = 10;
}  // namespace

// The chosen index is kept where possible: index 4 with three new options becomes 2, and
// onValueChanged does not fire.
void Dropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  value_ = options_.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
  BindCaption();
  if (isOpen()) Show();
}

std::string Dropdown::OptionText(int index) const {
  // Also covers an empty list, where value_ is 0 but no option exists; the caption is then blank.
  if (index < 0 || index >= static_cast<int>(options_.size())) return {};
  return optionsAreTerms ? Loc::Get(options_[index]) : options_[index];
}

void Dropdown::BindCaption() {
  if (Text* c = caption.get()) {
    // The caption keeps this function and may call it after the drop-down is gone, hence the weak
    // pointer.
    Weak<Dropdown> self(this);
    c->SetLocalized([self] { return self ? self->OptionText(self->value_) : std::string(); });
  }
}

void Dropdown::SetValue(int index) {
  if (options_.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
  // Picking the option already chosen notifies nobody.
  if (index == value_) return;
  SetValueWithoutNotify(index);
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
  BindCaption();
  // Open rows show which option is chosen, so they have to be bound again.
  if (ScrollList* l = list_.get(); l && isOpen()) l->Refresh();
}

bool Dropdown::isOpen() const {
  const RectTransform* p = popup_.get();
  return p && p->gameObject().activeSelf();
}

void Dropdown::BuildPopup() {
  auto* rt = GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  // popup_ stays null here, and Show gives up on its own null check.
  if (!canvas) {
    Log::Warning("Drop-down '{}' is not on a canvas", name());
    return;
  }
  // Hanging from the root keeps the list clear of any RectMask around the control and lets the
  // sheet cover the whole canvas.
  GameObject& root = canvas->rootCanvas().gameObject();
  Weak<Dropdown> self(this);

  // A clear sheet over the canvas: a tap anywhere outside the list closes it.
  Image& sheet = MakeImage(root, name() + " Blocker", Place::Fill(), {}, Color::Clear());
  sheet.gameObject().AddComponent<Button>().onClick.AddListener([self] {
    if (self) self->Hide();
  });
  blocker_ = sheet.GetComponent<RectTransform>();

  // Opaque, so that nothing behind shows through the options.
  Image& panel = MakePanel(root, name() + " List", Place::Center({100, 100}), PanelStyle::Window);
  popup_ = panel.GetComponent<RectTransform>();
  const float row = rowHeight;
  auto rowTemplate = [row](GameObject& g) {
    Image& bg = g.AddComponent<Image>();
    Theme::ApplyPanel(bg, PanelStyle::Row);
    Button& b = g.AddComponent<Button>();
    b.targetGraphic = &bg;
    TextStyle ts = TextStyle::Body();
    // The default row of 112 gives 42.56, capped to 42; a row of 80 gives 30.4.
    ts.size = std::min(42.0f, row * 0.38f);
    ts.align = TextAlign::MiddleLeft;
    ts.wrap = false;
    ts.bestFit = true;
    b.label = &MakeText(g, "Label", Place::Fill(30, 0, 90, 4), Label{}, ts);
    MakeImage(g, "Check", Place::At(Anchor::Right, {-26, 2}, {52, 52}), Theme::kCheckMark)
        .raycastTarget = false;
  };
  auto bind = [self](GameObject& g, int index) {
    if (!self) return;
    auto* b = g.GetComponent<Button>();
    // Each look below is set for both cases, so a row bound again to another index keeps nothing
    // of the old one.
    bool chosen = index == self->value_;
    if (Text* label = b ? b->label.get() : nullptr) {
      label->SetText(self->OptionText(index));
      label->color = chosen ? Theme::kCyan : Theme::kTextLight;
    }
    if (Transform* check = g.transform().Find("Check")) check->gameObject().SetActive(chosen);
    if (auto* bg = g.GetComponent<Image>())
      bg->color = chosen ? Color{1, 1, 1, 1} : Color{0.8f, 0.8f, 0.9f, 1};
    if (b)
      b->onClick.SetListener([self, index] {
        if (!self) return;
        self->SetValue(index);
        self->Hide();
      });
  };
  ScrollList& list = MakeScrollList(
      panel, "Options", Place::Fill(kListPadding, kListPadding, kListPadding, kListPadding), row,
      rowTemplate, bind);
  list.spacing = 8;
  list.paddingTop = list.paddingBottom = 0;
  list_ = &list;
}

void Dropdown::Show() {
  // An empty list has nothing to offer, so it does not open.
  if (options_.empty() || !IsInteractable()) return;
  if (!popup_ || !blocker_) BuildPopup();
  RectTransform* popup = popup_.get();
  RectTransform* blocker = blocker_.get();
  ScrollList* list = list_.get();
  auto* rt = GetComponent<RectTransform>();
  if (!popup || !blocker || !list || !rt) return;

  int n = static_cast<int>(options_.size());
  // The inner max keeps the upper bound at 1 or more when maxVisibleRows is zero or negative;
  // std::clamp needs its bounds in order.
  int visible = std::clamp(n, 1, std::max(1, maxVisibleRows));
  // Five default rows with a spacing of 8 take 560 + 32 + 36 = 628 units.
  float height = visible * rowHeight + (visible - 1) * list->spacing + 2 * kListPadding;
  Rect r = rt->CanvasRect();
  Rect canvas = rt->canvas()->rootCanvas().rect();
  // Below the control when it fits, otherwise above it.
  bool below =
      r.y - kGap - height >= canvas.y + 20 || r.y + r.height + kGap + height > canvas.height;
  // Anchored to the bottom-left corner, the position can be given in the same canvas units as r.
  popup->anchorMin = popup->anchorMax = {0, 0};
  // The pivot is the list's top-left corner when it hangs below, its bottom-left when it stands
  // above. With r.y = 800 and a height of 628 the lower end is at 162, so it goes below; it also
  // does when neither side has room.
  popup->pivot = below ? Vector2{0, 1} : Vector2{0, 0};
  popup->sizeDelta = {r.width, height};
  popup->SetAnchoredPosition(below ? Vector2{r.x, r.y - kGap}
                                   : Vector2{r.x, r.y + r.height + kGap});

  blocker->gameObject().SetActive(true);
  // The blocker is raised first and the list after it; the other way round the sheet would lie
  // over the options and take their taps.
  blocker->transform().SetAsLastSibling();
  popup->gameObject().SetActive(true);
  popup->transform().SetAsLastSibling();
  // The count goes in before scrolling, so that the chosen row exists in the list.
  list->SetCount(n);
  list->ScrollToRow(value_);
}

// Only deactivates, so the next Show can reuse both objects; before the first opening the pointers
// are null and nothing happens.
void Dropdown::Hide() {
  if (RectTransform* b = blocker_.get()) b->gameObject().SetActive(false);
  if (RectTransform* p = popup_.get()) p->gameObject().SetActive(false);
}

void Dropdown::OnPointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  if (isOpen())
    Hide();
  else
    Show();
}

// The list is no child of this object and would otherwise stay open without its control.
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

// Either object may already have gone with the canvas, so each pointer is checked.
void Dropdown::OnDestroy() {
  if (RectTransform* b = blocker_.get()) Destroy(b->gameObject());
  if (RectTransform* p = popup_.get()) Destroy(p->gameObject());
}

}  // namespace engine::ui
