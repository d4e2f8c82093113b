#pragma once

#include <string>

#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

/// Drawing order of the game's canvases (Canvas::sortingOrder), kept together so that what
/// covers what is read in one place.
namespace Layer {
constexpr int kBackground = -100;
constexpr int kHud = 0;
constexpr int kScreen = 10;
constexpr int kPopup = 100;
constexpr int kTutorial = 200;
constexpr int kOverlay = 1000;
constexpr int kDebug = 10000;
}  // namespace Layer

enum class ButtonStyle { Green, Blue, Orange, Purple, Grey };
enum class PanelStyle {
  /// A raised window with a neon rim and a drop shadow.
  Window,
  /// A sunken area inside a window (lists, groups).
  Inset,
  /// A list row.
  Row,
  /// A dark pill for counters (coins, diamonds).
  Pill,
};

/// How a text looks; the presets are the game's type scale.
struct TextStyle {
  std::string font = "body";
  float size = 40;
  Color color = Color::White();
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = true;
  bool bestFit = false;
  float minSize = 18;
  float outline = 0;
  Color outlineColor = Color::FromBytes(20, 12, 56);
  Color shadow = Color::Clear();
  Vector2 shadowOffset{0, -4};

  static TextStyle Title();
  static TextStyle Heading();
  static TextStyle Body();
  static TextStyle Caption();
  static TextStyle ButtonLabel();
  static TextStyle Number();

  TextStyle& Size(float s) {
    size = s;
    return *this;
  }
  TextStyle& Tint(Color c) {
    color = c;
    return *this;
  }
  TextStyle& Align(TextAlign a) {
    align = a;
    return *this;
  }
  TextStyle& Fit(float smallest = 18) {
    bestFit = true;
    minSize = smallest;
    return *this;
  }
};

/// The game's palette and art, in one place.
namespace Theme {
constexpr Color kNavy = Color::FromBytes(13, 9, 48);
constexpr Color kDeepPurple = Color::FromBytes(34, 26, 90);
constexpr Color kRim = Color::FromBytes(107, 88, 224);
constexpr Color kTextLight = Color::FromBytes(236, 232, 255);
constexpr Color kTextSoft = Color::FromBytes(196, 188, 250);
constexpr Color kTextMuted = Color::FromBytes(146, 136, 214);
constexpr Color kCyan = Color::FromBytes(77, 232, 255);
constexpr Color kPink = Color::FromBytes(255, 95, 200);
constexpr Color kGold = Color::FromBytes(255, 210, 74);
constexpr Color kGreen = Color::FromBytes(63, 224, 122);
constexpr Color kDim = {0.02f, 0.01f, 0.09f, 0.66f};

constexpr Border kButtonBorder{34, 44, 34, 46};
constexpr float kButtonBorderScale = 1.15f;

SpriteLooks ButtonSprites(ButtonStyle style);
/// Outline colour of button labels, a dark shade of the button's colour.
Color ButtonInk(ButtonStyle style);
/// Sprite, slice border and border scale of a panel style.
void ApplyPanel(Image& image, PanelStyle style);

inline const std::string kInputField = "art/ui/input_field.png";
inline const std::string kProgressBack = "art/ui/progress_back.png";
inline const std::string kProgressFill = "art/ui/progress_fill.png";
inline const std::string kDropdownArrow = "art/ui/dropdown_arrow.png";
inline const std::string kCheckOn = "art/ui/checkbox_on.png";
inline const std::string kCheckOff = "art/ui/checkbox_off.png";
inline const std::string kSpinner = "art/ui/extra/spinner.png";
inline const std::string kGlow = "art/ui/extra/glow.png";
inline const std::string kRibbon = "art/ui/extra/ribbon.png";
inline const std::string kBadge = "art/ui/extra/badge.png";
inline const std::string kCheckMark = "art/ui/extra/check.png";
}  // namespace Theme

}  // namespace engine::ui
