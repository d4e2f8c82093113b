#pragma once

namespace engine {
class App;
}

namespace golf {

// Lets the in-game scene's editor mode run the level editor on this thread's game: the editor
// and its canvas, the placeholders that stand in for objects, the empty map, the level under
// edit. Safe to call again.
void InstallEditorSeams();

// Opens the level editor: the in-game scene in the editor mode, on the level under edit.
// `authoringHost` is a run of `golf --authoring`. `immediate` loads the scene now (at start-up,
// outside the frame loop); otherwise it loads at the end of the frame (from a menu).
void OpenLevelEditor(engine::App& app, bool authoringHost, bool immediate);

}  // namespace golf
