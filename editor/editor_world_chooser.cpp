#include "editor/editor_world_chooser.hpp"

#include <algorithm>
#include <string>

#include "core/game_manager_god.hpp"
#include "editor/editor_host.hpp"
#include "editor/level_editor.hpp"
#include "engine/ui/dropdown.hpp"

namespace golf {

void EditorWorldChooser::Start() { SetUp(); }

void EditorWorldChooser::SetUp() {
  worlds.clear();
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  const bool authoring = IsAuthoringHost();
  for (const WorldData* world : static_cast<const GameManagerGod*>(gm)->Worlds())
    if (authoring || world->isVersus) worlds.push_back(world);
  if (dropdown == nullptr) return;
  std::vector<std::string> names;
  for (const WorldData* world : worlds) names.push_back(world->worldName);
  dropdown->SetOptions(std::move(names));
  const WorldData* current = &gm->CurrentWorld();
  auto it = std::find(worlds.begin(), worlds.end(), current);
  dropdown->SetValueWithoutNotify(it == worlds.end() ? 0 : static_cast<int>(it - worlds.begin()));
  dropdown->onValueChanged.SetListener([this](int index) { ChooseWorld(index); });
}

void EditorWorldChooser::ChooseWorld(int index) {
  if (index < 0 || index >= static_cast<int>(worlds.size())) return;
  if (GameManagerGod* gm = GameManagerGod::Instance) gm->isCloudLevel = false;
  if (LevelEditor* editor = LevelEditor::Instance)
    editor->ChangeCurrentWorld(*worlds[static_cast<size_t>(index)], true);
}

}  // namespace golf
