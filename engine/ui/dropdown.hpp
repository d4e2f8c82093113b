#pragma once

#include <string>
#include <vector>

#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"

namespace engine::ui {

/// Picks one of a list of options. Tapping it opens the list over everything on its canvas
/// (a scroll list when there are many); a tap on an option picks it, a tap elsewhere closes.
class Dropdown : public Selectable {
 public:
  UiEvent<int> onValueChanged;
  Weak<Text> caption;
  float rowHeight = 112;
  int maxVisibleRows = 5;
  /// Options are localisation terms rather than texts.
  bool optionsAreTerms = false;

  void SetOptions(std::vector<std::string> options);
  const std::vector<std::string>& options() const { return options_; }
  /// Shown text of option `index` (localised when options are terms).
  std::string OptionText(int index) const;
  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);

  bool isOpen() const;
  void Show();
  void Hide();
  /// The open list (null until first shown).
  ScrollList* list() const { return list_.get(); }

  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void BuildPopup();
  void BindCaption();
  std::vector<std::string> options_;
  int value_ = 0;
  Weak<RectTransform> blocker_;
  Weak<RectTransform> popup_;
  Weak<ScrollList> list_;
};

}  // namespace engine::ui
