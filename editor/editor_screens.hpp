#pragma once

#include "engine/core/object.hpp"

namespace golf {

class LevelEditor;

// The level list with its world selector, the save form, and the message box of the editor,
// on the editor's canvas.
void BuildStorageScreens(engine::GameObject& canvas, LevelEditor& editor);
void BuildPopup(engine::GameObject& canvas, LevelEditor& editor);

// One row of the level list (built into each pooled row).
void BuildLevelRow(engine::GameObject& row);

}  // namespace golf
