#pragma once

#include "engine/core/object.hpp"

namespace golf {

class LevelEditor;

// Builds the level editor in the active scene: the controller, its canvas (mode bar, par and
// chances, tile and object palettes, properties panel, level list, save form, message box)
// and the selection marker, with every control bound to the controller.
LevelEditor& BuildLevelEditor();

// Layout of the editor's screen, in canvas units of the 1080 x 1920 reference. The course is
// framed by the in-game camera between the two bands.
namespace editor_layout {
inline constexpr float kTopBand = 292;
inline constexpr float kBottomBand = 300;
inline constexpr float kPaletteIcon = 92;
inline constexpr int kPaletteColumns = 10;
}  // namespace editor_layout

}  // namespace golf
