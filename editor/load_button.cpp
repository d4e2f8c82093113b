/*
 * Fills one row of the level list and passes its buttons on to the LevelEditor. SetButton stores
 * the level, its index, its world and its kind, and the button methods later send these back as
 * arguments. The row changes no level itself; without an editor its buttons do nothing.
 */
#include "editor/load_button.hpp"

#include "core/game_manager_god.hpp"
#include "core/level_editor_file_data.hpp"
#include "editor/level_editor.hpp"
#include "editor/popup_simple.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "menus/thumbnail_image.hpp"

namespace golf {

void LoadButton::ShowTexts() {
  if (idText != nullptr) idText->SetText(std::to_string(index_ + 1));
  if (levelName != nullptr) levelName->SetText(levelData.name);
  if (moveButtons != nullptr) moveButtons->SetActive(!isCustomLevel);
}

void LoadButton::SetButton(const LevelData& level, int32_t index, bool cloud, bool custom) {
  isCloudLevel = cloud;
  isCustomLevel = custom;
  levelData = level;
  index_ = index;
  // A row may be bound again to another level, and a path left from the previous one would make
  // Delete remove the wrong file.
  levelFile.clear();
  GameManagerGod* gm = GameManagerGod::Instance;
  worldID = gm != nullptr ? gm->CurrentWorldIndex() : 0;
  if (levelThumbnail != nullptr) levelThumbnail->Clear();
  ShowTexts();
}

void LoadButton::SetButton(const LevelEditorFileData& file, int32_t index, bool cloud,
                           bool custom) {
  isCloudLevel = cloud;
  isCustomLevel = custom;
  index_ = index;
  levelFile.clear();  // set by the list that read the file
  auto level = file.GetLevelData();
  // A level that cannot be parsed leaves a default LevelData, so the row still appears. The world
  // comes from the record, not from the current selection as in the other overload.
  levelData = level ? std::move(*level.value) : LevelData();
  worldID = file.worldID;
  if (levelThumbnail != nullptr) {
    auto bytes = file.GetThumbnailTexture();
    if (bytes)
      levelThumbnail->SetPng(*bytes);
    else
      levelThumbnail->Clear();
  }
  ShowTexts();
}

void LoadButton::LoadThisLevel() {
  if (LevelEditor* editor = LevelEditor::Instance)
    editor->LoadSavedState(index_, levelData, isCloudLevel, isCustomLevel, worldID);
}

void LoadButton::Delete() {
  LevelEditor* editor = LevelEditor::Instance;
  if (editor == nullptr) return;
  // The popup may be answered after the row is gone or shows another level. The weak reference
  // then yields null, which DeleteState accepts, and the copies below keep the level the player
  // chose.
  engine::Weak<engine::GameObject> row(&gameObject());
  const int32_t index = index_;
  const LevelData level = levelData;
  const int32_t world = worldID;
  const bool cloud = isCloudLevel;
  const bool custom = isCustomLevel;
  const std::filesystem::path file = levelFile;
  auto confirm = [row, index, level, world, cloud, custom, file] {
    if (LevelEditor* e = LevelEditor::Instance)
      e->DeleteState(index, level, row.get(), world, cloud, custom, file);
  };
  if (editor->popup != nullptr)
    editor->popup->ShowTerm("popupEditorDeleteLevel", confirm);
  else
    confirm();
}

void LoadButton::MoveUp() {
  // For a custom row index_ counts level files or uploads, while MoveStateUp would use it on the
  // built-in levels.
  if (isCustomLevel) return;
  if (LevelEditor* editor = LevelEditor::Instance) editor->MoveStateUp(index_);
}

void LoadButton::MoveDown() {
  if (isCustomLevel) return;
  if (LevelEditor* editor = LevelEditor::Instance) editor->MoveStateDown(index_);
}

}  // namespace golf
