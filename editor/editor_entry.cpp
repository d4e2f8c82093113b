/*
 * Connects the in-game scene to the editor through callbacks and opens that scene in editor mode.
 * The scene calls the seams and the seams reach the editor, so they have to be installed before it
 * loads. The editor itself is built when setEditorMode first runs.
 */
#include "editor/editor_entry.hpp"

#include "core/game_manager_god.hpp"
#include "editor/editor_canvas.hpp"
#include "editor/editor_host.hpp"
#include "editor/level_editor.hpp"
#include "editor/placeholders/object_placeholder.hpp"
#include "editor/placeholders/placeholder_table.hpp"
#include "editor/save_load_manager.hpp"
#include "engine/core/app.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/play_seams.hpp"

namespace golf {

void InstallEditorSeams() {
  // Its test play shows the game's own in-game canvas.
  InstallInGameCanvas();
  PlaySeams& seams = Seams();
  seams.setEditorMode = [] {
    LevelEditor* editor = LevelEditor::Instance;
    // Built on first use; a later call sets up the same editor again.
    if (editor == nullptr) editor = &BuildLevelEditor();
    editor->SetUp();
  };
  seams.editorPlaceholder = [](int32_t id) {
    auto templates = PlaceholderTemplates();
    // An id outside the table gives an empty prefab instead of reading past its end.
    return id >= 0 && id < static_cast<int32_t>(templates.size())
               ? templates[static_cast<size_t>(id)]
               : engine::Prefab{};
  };
  seams.setPlaceholderData = [](engine::GameObject& object, const ObjectData& data) {
    if (auto* placeholder = object.GetComponent<ObjectPlaceholder>())
      placeholder->SetObjectData(data);
  };
  seams.okClearMap = [] {
    if (LevelEditor* editor = LevelEditor::Instance) editor->OkClearMap();
  };
  seams.levelTestData = []() -> const LevelData* {
    // Points at the manager's own level, not a copy, so later changes to it are seen.
    return &SaveLoadManager::Ensure().levelTestData;
  };
}

void OpenLevelEditor(engine::App& app, bool authoringHost, bool immediate) {
  SetAuthoringHost(authoringHost);
  InstallEditorSeams();
  // Registered once, so opening the editor again does not add the scene twice.
  if (!app.HasScene(InGameSceneManager::kSceneName)) RegisterInGameScene(app);
  SaveLoadManager::Ensure();
  if (GameManagerGod* gm = EnsureGameManager()) {
    gm->gameMode = GameModes::EditorMode;
    gm->testingLevel = false;
    gm->playLevelSequnce = false;
  }
  if (immediate)
    app.LoadSceneImmediate(InGameSceneManager::kSceneName);
  else
    app.LoadScene(InGameSceneManager::kSceneName);
}

}  // namespace golf
