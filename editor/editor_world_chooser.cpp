/*
 * Fills the level list's dropdown with the worlds that may be built in, and turns a choice into a
 * change of world in the editor. The options are made from `worlds` in the same order, so an
 * option's index is also the index ChooseWorld uses.
 */
#include "editor/editor_world_chooser.hpp"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/game_manager_god.hpp"
#include "editor/editor_host.hpp"
#include "editor/level_editor.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/dropdown.hpp"

namespace golf {

std::string WorldNameTerm(const WorldData& world) {
  // A worldModel ending in "versus_0" gives "world_name_versus_0"; a path ending in a slash has no
  // last part, so uId is used.
  const std::string folder = std::filesystem::path(world.worldModel).filename().string();
  std::string term = "world_name_" + (folder.empty() ? world.uId : folder);
  if (engine::App* app = engine::App::Current()) {
    engine::Localization& loc = app->localization();
    if (!loc.Has(term)) loc.AddTerms("en", {{term, world.worldName}});
  }
  return term;
}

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
  for (const WorldData* world : worlds) names.push_back(WorldNameTerm(*world));
  dropdown->optionsAreTerms = true;
  dropdown->SetOptions(std::move(names));
  const WorldData* current = &gm->CurrentWorld();
  auto it = std::find(worlds.begin(), worlds.end(), current);
  // A current world that was filtered out selects entry 0. The listener must not hear of it,
  // because choosing a world discards the level being edited.
  dropdown->SetValueWithoutNotify(it == worlds.end() ? 0 : static_cast<int>(it - worlds.begin()));
  dropdown->onValueChanged.SetListener([this](int index) { ChooseWorld(index); });
}

void EditorWorldChooser::ChooseWorld(int index) {
  if (index < 0 || index >= static_cast<int>(worlds.size())) return;
  if (GameManagerGod* gm = GameManagerGod::Instance) gm->isCloudLevel = false;
  // `true` starts an empty level and opens the level list.
  if (LevelEditor* editor = LevelEditor::Instance)
    editor->ChangeCurrentWorld(*worlds[static_cast<size_t>(index)], true);
}

}  // namespace golf
