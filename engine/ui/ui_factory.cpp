/*
 * Builds ready-to-use controls as trees of scene objects. Each maker creates an object with its
 * place, adds the graphic and the control, builds the child parts, and stores pointers to those
 * parts in the control. Font, icon and box sizes come from the element's size at that moment, so
 * the parent should have its final size first; a later resize does not recompute them. The caller
 * gets a reference to the main component and can go on configuring it.
 */
#include "engine/ui/ui_factory.hpp"

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"

namespace engine::ui {

namespace {
/// The size an element has now (its place may stretch, so its size alone does not say).
Vector2 SizeOf(const GameObject& g) {
  // Needs a RectTransform on the object already, which MakeObject guarantees.
  Rect r = g.GetComponent<RectTransform>()->LocalRect();
  return {r.width, r.height};
}

// The child is created in its parent's scene, whereas MakeCanvas, having no parent, uses the
// active scene.
GameObject& NewChild(Parent parent, std::string name) {
  GameObject& g = parent.transform->gameObject().scene().CreateObject(std::move(name));
  g.transform().SetParent(parent.transform, false);
  return g;
}
}  // namespace

void SetLabel(Text& text, const Label& label) {
  if (label.term)
    text.SetTerm(label.text);
  else
    text.SetText(label.text);
}

// Copies the values, so changing the style afterwards does not reach the text. The string and
// drawOffset are left alone.
void ApplyStyle(Text& text, const TextStyle& style) {
  text.font = style.font;
  text.fontSize = style.size;
  text.color = style.color;
  text.alignment = style.align;
  text.wrap = style.wrap;
  text.bestFit = style.bestFit;
  text.minFontSize = style.minSize;
  text.outlineWidth = style.outline;
  text.outlineColor = style.outlineColor;
  text.shadowColor = style.shadow;
  text.shadowOffset = style.shadowOffset;
}

GameObject& MakeCanvas(std::string name, int sortingOrder) {
  GameObject& g = App::Get().activeScene().CreateObject(std::move(name));
  g.AddComponent<RectTransform>().SetPlace(Place::Fill());
  g.AddComponent<Canvas>().sortingOrder = sortingOrder;
  return g;
}

GameObject& MakeNestedCanvas(Parent parent, std::string name, const Place& place,
                             int sortingOrder) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  g.AddComponent<Canvas>().sortingOrder = sortingOrder;
  return g;
}

GameObject& MakeObject(Parent parent, std::string name, const Place& place) {
  GameObject& g = NewChild(parent, std::move(name));
  g.AddComponent<RectTransform>().SetPlace(place);
  return g;
}

Image& MakeImage(Parent parent, std::string name, const Place& place, std::string sprite,
                 Color color) {
  Image& image = MakeObject(parent, std::move(name), place).AddComponent<Image>();
  image.sprite = std::move(sprite);
  image.color = color;
  return image;
}

Image& MakePanel(Parent parent, std::string name, const Place& place, PanelStyle style) {
  Image& image = MakeImage(parent, std::move(name), place);
  // Sets the sprite that MakeImage was not given.
  Theme::ApplyPanel(image, style);
  return image;
}

Text& MakeText(Parent parent, std::string name, const Place& place, const Label& text,
               const TextStyle& style) {
  Text& t = MakeObject(parent, std::move(name), place).AddComponent<Text>();
  ApplyStyle(t, style);
  SetLabel(t, text);
  return t;
}

namespace {
/// The background and the sinking content of every button-like control.
Button& ButtonShell(Parent parent, std::string name, const Place& place, ButtonStyle style,
                    GameObject*& contentOut) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  Image& bg = g.AddComponent<Image>();
  SpriteLooks looks = Theme::ButtonSprites(style);
  // The border is set once here; b.sprites carries only the file names for the three looks.
  bg.SetSliced(looks.normal, Theme::kButtonBorder, Theme::kButtonBorderScale);
  Button& b = g.AddComponent<Button>();
  b.targetGraphic = &bg;
  b.sprites = looks;
  // The art's face sits above its base; content is centred on the face and sinks with it.
  const float k = Theme::kButtonBorderScale;
  // The margins grow with the border scale: at 1.15, 14 becomes 16.1 and 18 becomes 20.7.
  GameObject& content = MakeObject(g, "Content", Place::Fill(14 * k, 6 * k, 14 * k, 18 * k));
  b.content = content.GetComponent<RectTransform>();
  // Replaces the default sink of 6 with 8 times the border scale, 9.2 units.
  b.pressedOffset = {0, -8 * k};
  contentOut = &content;
  return b;
}
}  // namespace

Button& MakeButton(Parent parent, std::string name, const Place& place, const Label& label,
                   ButtonStyle style) {
  GameObject* content = nullptr;
  Button& b = ButtonShell(parent, std::move(name), place, style, content);
  TextStyle ts = TextStyle::ButtonLabel();
  ts.outlineColor = Theme::ButtonInk(style);
  // Follows the button height within limits: 100 gives 38, 50 gives 19 raised to 24, and 200 gives
  // 76 cut to the preset's 54. At 24 the preset's minimum of 26 has no effect, because the layout
  // takes the smaller of the two.
  ts.size = std::min(ts.size, std::max(24.0f, SizeOf(b.gameObject()).y * 0.38f));
  // Placed under the content object, not the button itself, so that the label sinks and dims with
  // it.
  b.label = &MakeText(*content, "Label", Place::Fill(12, 0, 12, 0), label, ts);
  return b;
}

Button& MakeIconButton(Parent parent, std::string name, const Place& place, std::string icon,
                       ButtonStyle style) {
  GameObject* content = nullptr;
  Button& b = ButtonShell(parent, std::move(name), place, style, content);
  Vector2 size = SizeOf(b.gameObject());
  // A tenth of the shorter side all round: a 120 by 90 button gets 9.
  float inset = std::min(size.x, size.y) * 0.1f;
  Image& i = MakeImage(*content, "Icon", Place::Fill(inset, inset, inset, inset), std::move(icon));
  i.preserveAspect = true;
  // Leaves the press to the background image, which belongs to the button.
  i.raycastTarget = false;
  return b;
}

Button& MakeIconLabelButton(Parent parent, std::string name, const Place& place, std::string icon,
                            const Label& label, ButtonStyle style) {
  GameObject* content = nullptr;
  Button& b = ButtonShell(parent, std::move(name), place, style, content);
  float height = SizeOf(b.gameObject()).y;
  float iconSize = height * 0.5f;
  Image& i = MakeImage(*content, "Icon", Place::At(Anchor::Left, {24, 0}, {iconSize, iconSize}),
                       std::move(icon));
  i.preserveAspect = true;
  i.raycastTarget = false;
  TextStyle ts = TextStyle::ButtonLabel();
  ts.outlineColor = Theme::ButtonInk(style);
  ts.size = std::min(ts.size, std::max(24.0f, height * 0.4f));
  // The label starts after the icon: a height of 100 gives an icon of 50, and 24 + 50 + 12 puts
  // the text at 86.
  b.label = &MakeText(*content, "Label", Place::Fill(24 + iconSize + 12, 0, 20, 0), label, ts);
  return b;
}

Toggle& MakeToggle(Parent parent, std::string name, const Place& place, const Label& label,
                   bool isOn) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  g.AddComponent<Image>().color = Color::Clear();  // the whole row takes the tap
  Toggle& t = g.AddComponent<Toggle>();
  // The box follows the row height up to a limit: a row of 60 gets 60, a row of 120 gets 84.
  float box = std::min(SizeOf(g).y, 84.0f);
  Image& check = MakeImage(g, "Box", Place::At(Anchor::Left, {0, 0}, {box, box}), Theme::kCheckOff);
  check.raycastTarget = false;
  // One image serves both roles: the base class tints it and the toggle picks its sprite.
  // t.sprites stays empty so that the two do not compete for the sprite.
  t.targetGraphic = &check;
  t.checkGraphic = &check;
  TextStyle ts = TextStyle::Body();
  ts.align = TextAlign::MiddleLeft;
  ts.wrap = false;
  ts.bestFit = true;
  t.label = &MakeText(g, "Label", Place::Fill(box + 22, 0, 0, 0), label, ts);
  // Comes after checkGraphic is set, and without notifying, because a starting value is not a
  // change made by the player.
  t.SetIsOnWithoutNotify(isOn);
  return t;
}

InputField& MakeInputField(Parent parent, std::string name, const Place& place,
                           const Label& placeholder, int characterLimit) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  Image& bg = g.AddComponent<Image>();
  bg.SetSliced(Theme::kInputField, {32, 32, 32, 32});
  InputField& field = g.AddComponent<InputField>();
  field.targetGraphic = &bg;
  // Overrides the default pressed tint, so the field keeps its colour while held.
  field.pressedTint = Color::White();
  field.characterLimit = characterLimit;
  // Negative margins let the rim reach 6 units beyond the field on each side. It starts hidden.
  Image& rim = MakeImage(g, "Focus", Place::Fill(-6, -6, -6, -6));
  rim.SetSliced("art/ui/extra/field_focus.png", {40, 40, 40, 40});
  rim.raycastTarget = false;
  rim.SetEnabled(false);
  field.focusRim = &rim;
  GameObject& area = MakeObject(g, "Text Area", Place::Fill(34, 8, 34, 8));
  // Clips long text, which an input field scrolls through drawOffset, at the edges of this area.
  area.AddComponent<RectMask>();
  // 38% of the height, kept between 24 and 48: a field 100 high gets 38. The hint, the typed text
  // and the caret all use it.
  float size = std::clamp(SizeOf(g).y * 0.38f, 24.0f, 48.0f);
  TextStyle hint = TextStyle::Body();
  hint.size = size;
  hint.color = Theme::kTextMuted;
  hint.align = TextAlign::MiddleLeft;
  hint.wrap = false;
  field.placeholder = &MakeText(area, "Placeholder", Place::Fill(), placeholder, hint);
  // Copied from the hint so that typed text appears at the same size and position as the
  // placeholder.
  TextStyle body = hint;
  body.color = Theme::kTextLight;
  Text& text = MakeText(area, "Text", Place::Fill(), Label{}, body);
  field.textComponent = &text;
  // A child of the text, 5 units wide and slightly taller than the font size: 46 for a size of 40.
  // It starts hidden.
  Image& caret = MakeImage(text, "Caret", Place::At(Anchor::Left, {0, 0}, {5, size * 1.15f}), {},
                           Theme::kCyan);
  caret.raycastTarget = false;
  caret.SetEnabled(false);
  field.caret = &caret;
  return field;
}

// No row is built here: the two callbacks are only stored in the list, and whatever they capture
// must live as long as the list may call them.
ScrollList& MakeScrollList(Parent parent, std::string name, const Place& place, float rowHeight,
                           std::function<void(GameObject&)> rowTemplate,
                           std::function<void(GameObject&, int)> bindRow) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  g.AddComponent<Image>().color = Color::Clear();  // drags start between rows too
  g.AddComponent<RectMask>();
  ScrollList& list = g.AddComponent<ScrollList>();
  GameObject& content = MakeObject(g, "Content", Place::Top(0));
  // The list's own rectangle is the viewport, the same one the mask clips to.
  list.viewport = g.GetComponent<RectTransform>();
  list.content = content.GetComponent<RectTransform>();
  Image& bar = MakeImage(g, "Scrollbar", Place::At(Anchor::TopRight, {-8, -8}, {8, 40}));
  bar.SetSliced("art/ui/extra/rounded.png", {24, 24, 24, 24}, 0.17f);
  // Alpha 0 makes the bar start out invisible although it is enabled.
  bar.color = {Theme::kTextSoft.r, Theme::kTextSoft.g, Theme::kTextSoft.b, 0};
  bar.raycastTarget = false;
  list.scrollbar = &bar;
  list.rowHeight = rowHeight;
  list.rowTemplate = std::move(rowTemplate);
  list.bindRow = std::move(bindRow);
  return list;
}

Dropdown& MakeDropdown(Parent parent, std::string name, const Place& place,
                       std::vector<std::string> options, bool optionsAreTerms) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  Image& bg = g.AddComponent<Image>();
  bg.SetSliced(Theme::kInputField, {32, 32, 32, 32});
  Dropdown& d = g.AddComponent<Dropdown>();
  d.targetGraphic = &bg;
  d.optionsAreTerms = optionsAreTerms;
  TextStyle ts = TextStyle::Body();
  ts.size = std::clamp(SizeOf(g).y * 0.38f, 24.0f, 46.0f);
  ts.align = TextAlign::MiddleLeft;
  ts.wrap = false;
  ts.bestFit = true;
  // The right margin of 96 keeps the caption clear of the arrow, which takes up at most 30 + 56 =
  // 86.
  d.caption = &MakeText(g, "Caption", Place::Fill(34, 0, 96, 0), Label{}, ts);
  float arrow = std::min(56.0f, SizeOf(g).y * 0.5f);
  MakeImage(g, "Arrow", Place::At(Anchor::Right, {-30, -2}, {arrow, arrow}), Theme::kDropdownArrow)
      .raycastTarget = false;
  // Comes last, so that the caption and optionsAreTerms are already in place when the options
  // arrive.
  d.SetOptions(std::move(options));
  return d;
}

ProgressBar& MakeProgressBar(Parent parent, std::string name, const Place& place, float value) {
  GameObject& g = MakeObject(parent, std::move(name), place);
  Image& back = g.AddComponent<Image>();
  back.SetSliced(Theme::kProgressBack, {16, 15, 16, 15});
  back.raycastTarget = false;
  ProgressBar& bar = g.AddComponent<ProgressBar>();
  Image& fill = MakeImage(g, "Fill", Place::Fill());
  fill.SetSliced(Theme::kProgressFill, {16, 15, 16, 15});
  fill.raycastTarget = false;
  bar.fill = &fill;
  TextStyle ts = TextStyle::Number();
  // A bar 50 high gives 27.5; the result stays between 20 and 44.
  ts.size = std::clamp(SizeOf(g).y * 0.55f, 20.0f, 44.0f);
  ts.outline = 3;
  bar.label = &MakeText(g, "Label", Place::Fill(), Label{}, ts);
  // Called once fill and label are connected, so the first value has both parts to show itself on.
  bar.SetValueImmediate(value);
  return bar;
}

BlockingOverlay& MakeOverlay(Parent parent, std::string name, Color dim, bool spinner) {
  Image& shade = MakeImage(parent, std::move(name), Place::Fill(), {}, dim);
  GameObject& g = shade.gameObject();
  BlockingOverlay& overlay = g.AddComponent<BlockingOverlay>();
  if (spinner) {
    Image& s = MakeImage(g, "Spinner", Place::Center({168, 168}), Theme::kSpinner);
    s.raycastTarget = false;
    s.gameObject().AddComponent<Spinner>();
  }
  // Starts inactive, so the caller must activate the object to show the overlay.
  g.SetActive(false);
  return overlay;
}

}  // namespace engine::ui
