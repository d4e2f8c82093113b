/*
 * Drives one reusable dialog: each call sets the text, stores the OK action and arranges the
 * buttons before the panel appears. Without an action OK stands alone at x 0; with one it moves to
 * `okOffset` and Cancel appears.
 */
#include "editor/popup_simple.hpp"

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace golf {

void PopupSimple::ShowPopup(const std::string& description) {
  if (text != nullptr) text->SetText(description);
  Show(nullptr, false);
}

void PopupSimple::ShowPopup(const std::string& description, std::function<void()> okAction) {
  if (text != nullptr) text->SetText(description);
  Show(std::move(okAction), true);
}

void PopupSimple::ShowTerm(const std::string& term) {
  if (text != nullptr) text->SetTerm(term);
  Show(nullptr, false);
}

void PopupSimple::ShowTerm(const std::string& term, std::function<void()> okAction) {
  if (text != nullptr) text->SetTerm(term);
  Show(std::move(okAction), true);
}

void PopupSimple::Show(std::function<void()> okAction, bool withCancel) {
  // Replaces whatever an earlier popup left, since ClosePopup doesn't clear the action.
  action = std::move(okAction);
  if (cancelButton != nullptr) cancelButton->SetActive(withCancel);
  PlaceOk(withCancel);
  if (panel != nullptr) panel->SetActive(true);
  isShowing = true;
}

void PopupSimple::PlaceOk(bool withCancel) {
  if (okButton == nullptr) return;
  if (auto* rect = okButton->GetComponent<engine::ui::RectTransform>()) {
    engine::Vector2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({withCancel ? okOffset : 0, at.y});
  }
}

void PopupSimple::ClickOk() {
  // The action is taken out and the popup closed before it runs, so an action that opens another
  // popup doesn't have it closed or its action wiped.
  auto run = std::move(action);
  action = nullptr;
  ClosePopup();
  if (run) run();
}

void PopupSimple::ClosePopup() {
  if (panel != nullptr) panel->SetActive(false);
  isShowing = false;
}

}  // namespace golf
