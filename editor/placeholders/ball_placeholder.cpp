/*
 * Raises the editor's ballCreated flag on first activation and lowers it on destruction; with no
 * editor instance, neither does anything.
 */
#include "editor/placeholders/ball_placeholder.hpp"

#include "editor/level_editor.hpp"

namespace golf {

void BallPlaceholder::FirstActivation() {
  ObjectPlaceholder::FirstActivation();
  if (LevelEditor* editor = LevelEditor::Instance) editor->ballCreated = true;
}

void BallPlaceholder::OnDestroy() {
  if (LevelEditor* editor = LevelEditor::Instance) editor->ballCreated = false;
}

}  // namespace golf
