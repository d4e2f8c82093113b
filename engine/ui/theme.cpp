/*
 * Supplies the concrete values behind the theme: text presets, button art and label outline
 * colours, and the sliced sprites of panels. The functions keep no state and return fresh values,
 * apart from the panel one, which changes the image it is given.
 */
#include "engine/ui/theme.hpp"

namespace engine::ui {

// Each preset sets only what differs from the TextStyle defaults. The returned copy can be
// adjusted, for example with Size or Tint, without touching the preset.
TextStyle TextStyle::Title() {
  TextStyle s;
  s.font = "display";
  s.size = 88;
  s.outline = 7;
  s.shadow = {0, 0, 0, 0.35f};
  s.shadowOffset = {0, -7};
  s.wrap = false;
  s.bestFit = true;
  // With wrapping off, a long title shrinks from 88 towards 40 instead of breaking.
  s.minSize = 40;
  return s;
}

TextStyle TextStyle::Heading() {
  TextStyle s;
  s.font = "display";
  s.size = 58;
  s.outline = 5;
  s.shadow = {0, 0, 0, 0.3f};
  s.shadowOffset = {0, -5};
  return s;
}

TextStyle TextStyle::Body() {
  TextStyle s;
  s.font = "body";
  s.size = 40;
  s.color = Theme::kTextLight;
  return s;
}

TextStyle TextStyle::Caption() {
  TextStyle s;
  s.font = "bodySemibold";
  s.size = 32;
  s.color = Theme::kTextMuted;
  return s;
}

TextStyle TextStyle::ButtonLabel() {
  TextStyle s;
  s.font = "display";
  s.size = 54;
  s.outline = 4;
  s.wrap = false;
  s.bestFit = true;
  s.minSize = 26;
  return s;
}

TextStyle TextStyle::Number() {
  TextStyle s;
  s.font = "display";
  s.size = 50;
  s.outline = 5;
  s.wrap = false;
  return s;
}

namespace Theme {

SpriteLooks ButtonSprites(ButtonStyle style) {
  // Relies on the file naming: the Green base gives button_green_normal.png,
  // button_green_pressed.png and button_green_disabled.png.
  auto looks = [](const std::string& base) {
    return SpriteLooks{base + "_normal.png", base + "_pressed.png", base + "_disabled.png"};
  };
  switch (style) {
    case ButtonStyle::Green: return looks("art/ui/buttons/button_green");
    case ButtonStyle::Blue: return looks("art/ui/buttons/button_blue");
    case ButtonStyle::Orange: return looks("art/ui/buttons/button_orange");
    case ButtonStyle::Grey: return looks("art/ui/buttons/button_grey");
    case ButtonStyle::Purple: return looks("art/ui/extra/button_purple");
  }
  // Reached only by a value outside the enumerators; the cases above all return.
  return looks("art/ui/buttons/button_green");
}

Color ButtonInk(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Green: return Color::FromBytes(18, 96, 48);
    case ButtonStyle::Blue: return Color::FromBytes(16, 64, 150);
    case ButtonStyle::Orange: return Color::FromBytes(150, 64, 10);
    case ButtonStyle::Purple: return Color::FromBytes(52, 26, 120);
    case ButtonStyle::Grey: return Color::FromBytes(60, 64, 92);
  }
  return kNavy;
}

// There is no default case, so a value outside the enumerators leaves the image as it was.
void ApplyPanel(Image& image, PanelStyle style) {
  switch (style) {
    case PanelStyle::Window: image.SetSliced("art/ui/panel.png", {36, 36, 36, 40}, 1.35f); break;
    case PanelStyle::Inset:
      image.SetSliced("art/ui/panel_inner.png", {32, 32, 32, 32}, 1.0f);
      break;
    case PanelStyle::Row: image.SetSliced("art/ui/extra/row.png", {30, 30, 30, 34}, 1.0f); break;
    case PanelStyle::Pill: image.SetSliced("art/ui/extra/pill.png", {34, 30, 34, 34}, 1.0f); break;
  }
}

}  // namespace Theme

}  // namespace engine::ui
