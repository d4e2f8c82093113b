#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/dropdown.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/theme.hpp"

namespace engine::ui {

/// Where a new element goes: any object, component or transform of the hierarchy.
struct Parent {
  Transform* transform;
  Parent(GameObject& g) : transform(&g.transform()) {}  // NOLINT: implicit on purpose
  Parent(Component& c) : transform(&c.transform()) {}   // NOLINT
  Parent(Transform& t) : transform(&t) {}               // NOLINT
};

/// A shown text: plain, or a localisation term (Term("play")) that follows the language.
struct Label {
  std::string text;
  bool term = false;
  Label() = default;
  Label(const char* t) : text(t) {}             // NOLINT: implicit on purpose
  Label(std::string t) : text(std::move(t)) {}  // NOLINT
};
inline Label Term(std::string term) {
  Label l(std::move(term));
  l.term = true;
  return l;
}
void SetLabel(Text& text, const Label& label);
void ApplyStyle(Text& text, const TextStyle& style);

/// A root canvas object in the active scene.
GameObject& MakeCanvas(std::string name = "Canvas", int sortingOrder = Layer::kScreen);
/// A canvas nested in a screen (a popup): lays out in its parent, draws by its own order.
GameObject& MakeNestedCanvas(Parent parent, std::string name, const Place& place, int sortingOrder);
/// A bare element: a RectTransform, for grouping.
GameObject& MakeObject(Parent parent, std::string name, const Place& place);
Image& MakeImage(Parent parent, std::string name, const Place& place, std::string sprite = {},
                 Color color = Color::White());
Image& MakePanel(Parent parent, std::string name, const Place& place,
                 PanelStyle style = PanelStyle::Window);
Text& MakeText(Parent parent, std::string name, const Place& place, const Label& text,
               const TextStyle& style = TextStyle::Body());
Button& MakeButton(Parent parent, std::string name, const Place& place, const Label& label,
                   ButtonStyle style = ButtonStyle::Green);
/// A square button with an icon ("art/ui/icons/home.png") instead of a label.
Button& MakeIconButton(Parent parent, std::string name, const Place& place, std::string icon,
                       ButtonStyle style = ButtonStyle::Purple);
/// A button with an icon on the left of its label.
Button& MakeIconLabelButton(Parent parent, std::string name, const Place& place, std::string icon,
                            const Label& label, ButtonStyle style = ButtonStyle::Green);
Toggle& MakeToggle(Parent parent, std::string name, const Place& place, const Label& label,
                   bool isOn = false);
InputField& MakeInputField(Parent parent, std::string name, const Place& place,
                           const Label& placeholder, int characterLimit = 0);
ScrollList& MakeScrollList(Parent parent, std::string name, const Place& place, float rowHeight,
                           std::function<void(GameObject&)> rowTemplate,
                           std::function<void(GameObject&, int)> bindRow);
Dropdown& MakeDropdown(Parent parent, std::string name, const Place& place,
                       std::vector<std::string> options, bool optionsAreTerms = false);
ProgressBar& MakeProgressBar(Parent parent, std::string name, const Place& place, float value = 0);
/// Fills its parent, dims what is below and swallows presses; hidden until Show().
BlockingOverlay& MakeOverlay(Parent parent, std::string name, Color dim = Theme::kDim,
                             bool spinner = true);

}  // namespace engine::ui
