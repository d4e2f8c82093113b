/*
 * Raises the editor's holeCreated flag on first activation and lowers it on destruction; with no
 * editor instance, neither does anything.
 */
#include "editor/placeholders/hole_placeholder.hpp"

#include "editor/level_editor.hpp"

namespace golf {

void HolePlaceholder::FirstActivation() {
  ObjectPlaceholder::FirstActivation();
  if (LevelEditor* editor = LevelEditor::Instance) editor->holeCreated = true;
}

void HolePlaceholder::OnDestroy() {
  if (LevelEditor* editor = LevelEditor::Instance) editor->holeCreated = false;
}

}  // namespace golf
