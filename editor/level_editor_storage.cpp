// The level editor's storage screens: the level list, the save form, opening, deleting and
// reordering levels.
#include <charconv>

#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "editor/editor_host.hpp"
#include "editor/editor_world_chooser.hpp"
#include "editor/level_editor.hpp"
#include "editor/load_button.hpp"
#include "editor/popup_simple.hpp"
#include "editor/save_load_manager.hpp"
#include "editor/share_code.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/scroll_list.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

namespace {
constexpr double kSavingPause = 0.25;

GameManagerGod* Manager() { return GameManagerGod::Instance; }
}  // namespace

// Returns the current world's own list, not a copy, so changes through the pointer alter the
// levels of this run. Null means there is no manager or no world at the index; a negative index
// turns into a huge size_t and fails the same bound check.
std::vector<LevelData>* LevelEditor::BuiltInLevels() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return nullptr;
  auto worlds = gm->Worlds();
  gm->CurrentWorld();  // brings a stale index back into range
  const auto index = static_cast<size_t>(gm->CurrentWorldIndex());
  return index < worlds.size() ? &worlds[index]->Levels : nullptr;
}

void LevelEditor::SetLoadMode() {
  // A call while the screen is already open skips this block and only reads the list again,
  // leaving the other screens and the world chooser as they are.
  if (_editorMode != EditorMode::Load || loadGroup == nullptr || !loadGroup->activeSelf()) {
    _editorMode = EditorMode::Load;
    CloseAllScreens();
    if (worldChooser != nullptr) {
      worldChooser->gameObject().SetActive(true);
      worldChooser->SetUp();
    }
    if (loadGroup != nullptr) loadGroup->SetActive(true);
  }
  // The authoring host lists the built-in levels, other hosts the level files. These two flags
  // decide which list listedCount and BindRow use, so they must be set before FillLevelList.
  listingFiles_ = !IsAuthoringHost();
  listingCloud_ = false;
  listedLevels_.clear();
  listedFiles_.clear();
  if (listingFiles_) {
    listedFiles_ = SaveLoadManager::Ensure().ListLevelFiles();
  } else if (std::vector<LevelData>* levels = BuiltInLevels()) {
    listedLevels_ = *levels;
  }
  FillLevelList();
}

// Rows are filled by index from the listed vectors at the time they are bound, so those vectors
// must be up to date before this is called.
void LevelEditor::FillLevelList() {
  if (emptyListText != nullptr) emptyListText->SetActive(listedCount() == 0);
  if (loadlevelsContentTransform == nullptr) return;
  loadlevelsContentTransform->bindRow = [this](engine::GameObject& row, int index) {
    BindRow(row, index);
  };
  loadlevelsContentTransform->SetCount(listedCount());
}

void LevelEditor::BindRow(engine::GameObject& row, int index) {
  auto* button = row.GetComponent<LoadButton>();
  if (button == nullptr || index < 0 || index >= listedCount()) return;
  const auto i = static_cast<size_t>(index);
  if (listingCloud_) {
    button->SetButton(listedCloud_[i].levelData, index, true, true);
    button->levelFile.clear();
  } else if (listingFiles_) {
    button->SetButton(listedFiles_[i].record, index, false, true);
    // Must come after SetButton, which clears levelFile. With an empty path DeleteState would pick
    // the file from the level itself, not the one this row was listed from.
    button->levelFile = listedFiles_[i].file;
  } else {
    button->SetButton(listedLevels_[i], index, false, false);
  }
}

// Opens a level by leaving it in the SaveLoadManager and restarting the scene. Cloud and custom
// levels arrive as data and are checked first; a built-in one is loaded by its index, for which
// the world has to be selected beforehand.
void LevelEditor::LoadSavedState(int32_t l, const LevelData& level, bool isCloudLevel,
                                 bool isCutomLevel, int32_t worldID) {
  GameManagerGod* gm = Manager();
  SaveLoadManager& files = SaveLoadManager::Ensure();
  if (gm != nullptr) {
    gm->CurrentWorldIndex(worldID);
    gm->isCloudLevel = isCloudLevel;
  }
  if (isCloudLevel || isCutomLevel) {
    // An unusable level stops here, before levelTestData is replaced and before the restart, so
    // the level being edited stays in place.
    if (auto problems = LevelProblems(level); !problems.empty()) {
      engine::Log::Error("Level \"{}\" cannot be opened: {}", level.name, JoinProblems(problems));
      if (popup != nullptr) popup->ShowPopup(engine::Loc::Get("editor_level_unusable"));
      return;
    }
    files.levelTestData = level;
  } else {
    if (gm != nullptr) gm->currentLevelInSequence() = l;
    files.LoadLevelOfLevelArray(l);
  }
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->RestartScene();
}

void LevelEditor::DeleteState(int32_t id, const LevelData& level, engine::GameObject* g,
                              int32_t worldID, bool isCloudLevel, bool isCutomLevel,
                              const std::filesystem::path& file) {
  if (isCloudLevel) {
    StartRoutine(CloudDeleteRoutine(level, worldID, g), "CloudDelete");
    return;
  }
  // The cloud branch has returned by now: its row is handed to the routine and is not destroyed
  // here.
  if (g != nullptr) engine::Destroy(*g);
  if (isCutomLevel) {
    SaveLoadManager& files = SaveLoadManager::Ensure();
    const bool deleted =
        !file.empty() ? files.DeleteListedLevelFile(file) : files.DeleteLevelToFile(level);
    if (!deleted && popup != nullptr) popup->ShowTerm("popupEditorDeleteFailed");
    // The folder is listed again even when the deletion failed, so a file that is still there gets
    // its row back.
    listedFiles_ = files.ListLevelFiles();
  } else {
    SaveLoadManager::Ensure().RemoveLevelInSequence(id);
    // The list of this run follows the removal, as it follows a reorder.
    if (std::vector<LevelData>* levels = BuiltInLevels();
        levels != nullptr && id >= 0 && id < static_cast<int32_t>(levels->size()))
      levels->erase(levels->begin() + id);
    // Removing an entry shifts the later ones: with id 2 gone, the old 3 becomes 2. Copying the
    // list and filling it again gives the rows their new indices, which later moves and deletions
    // rely on.
    if (std::vector<LevelData>* levels = BuiltInLevels()) listedLevels_ = *levels;
  }
  FillLevelList();
}

void LevelEditor::MoveStateUp(int32_t id) {
  std::vector<LevelData>* levels = BuiltInLevels();
  if (levels == nullptr || id <= 0 || id >= static_cast<int32_t>(levels->size())) return;
  LevelData& upper = (*levels)[static_cast<size_t>(id - 1)];
  LevelData& lower = (*levels)[static_cast<size_t>(id)];
  // The references name slots, not levels. With A (order 4) above B (order 7), the first swap puts
  // B on top with its 7, and the second gives B the 4 and A the 7. The order values thus stay with
  // their slots and keep matching the list.
  std::swap(upper, lower);
  std::swap(upper.order, lower.order);
  SaveLoadManager::Ensure().UpdateLevelsInWorld({lower, upper}, {});
  listedLevels_ = *levels;
  // The number of rows is unchanged, so binding them again is enough.
  if (loadlevelsContentTransform != nullptr) loadlevelsContentTransform->Refresh();
}

void LevelEditor::MoveStateDown(int32_t id) {
  std::vector<LevelData>* levels = BuiltInLevels();
  if (levels == nullptr || id < 0 || id + 1 >= static_cast<int32_t>(levels->size())) return;
  // Moving a level down is moving the one below it up: id 1 calls MoveStateUp(2), which swaps
  // slots 1 and 2. The last level was turned away above, as it has nothing below it.
  MoveStateUp(id + 1);
}

void LevelEditor::SetSaveMode() {
  CloseAllScreens();
  _editorMode = EditorMode::Save;
  if (saveGroup != nullptr) saveGroup->SetActive(true);
  // The form starts from the level held in levelTestData; what is typed reaches that level only
  // when SavingRoutine converts it.
  const LevelData& level = SaveLoadManager::Ensure().levelTestData;
  if (levelNameInputField != nullptr) levelNameInputField->SetTextWithoutNotify(level.name);
  if (levelDifficultyInputField != nullptr)
    levelDifficultyInputField->SetTextWithoutNotify(std::to_string(level.difficulty));
  ShowShareCode();
}

void LevelEditor::ShowShareCode() {
  if (shareCodeField == nullptr) return;
  SaveLoadManager& files = SaveLoadManager::Ensure();
  const int32_t world = Manager() != nullptr ? Manager()->CurrentWorldIndex() : 0;
  // Only a saved level has a code: an unsaved one would not open the same on another device.
  auto text = files.levelTestData.ToJson();
  // If ToJson fails or the level has no file, the field is emptied, which also removes a code
  // shown for an earlier level.
  const bool saved = text && files.LevelEditorFileExist(files.levelTestData, world);
  shareCodeField->SetTextWithoutNotify(saved ? share_code::Encode(*text.value) : "");
}

std::string LevelEditor::NameFromField() const {
  return levelNameInputField != nullptr ? levelNameInputField->text()
                                        : SaveLoadManager::Ensure().levelTestData.name;
}

int32_t LevelEditor::DifficultyFromField() const {
  if (levelDifficultyInputField == nullptr)
    return SaveLoadManager::Ensure().levelTestData.difficulty;
  const std::string& text = levelDifficultyInputField->text();
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits: "12" gives 12, while "", "12a" and "99999999999"
  // all give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Nothing is saved unless CheckObjects passes. If the level already has a file, the routine starts
// only from the popup's confirmation; without a popup it overwrites without asking.
void LevelEditor::SaveCurrentLevel() {
  if (!CheckObjects()) return;
  GameManagerGod* gm = Manager();
  SaveLoadManager& files = SaveLoadManager::Ensure();
  const int32_t world = gm != nullptr ? gm->CurrentWorldIndex() : 0;
  if (files.LevelEditorFileExist(files.levelTestData, world) && popup != nullptr) {
    popup->ShowTerm("popupEditorOverwriteLevel",
                    [this] { StartRoutine(SavingRoutine(), "Saving"); });
    return;
  }
  StartRoutine(SavingRoutine(), "Saving");
}

// The save button stays hidden until the routine ends, so it cannot start a second save meanwhile.
// The first pause gives the feedback text time to appear before the level is converted and
// written.
engine::Routine LevelEditor::SavingRoutine() {
  if (saveButton != nullptr) saveButton->SetActive(false);
  if (textfeedback != nullptr) textfeedback->SetActive(true);
  co_await engine::Seconds(kSavingPause);

  SaveLoadManager& files = SaveLoadManager::Ensure();
  bool saved = false;
  if (tilemap != nullptr) {
    // Conversion has to come first: the save call takes no arguments and works on what the manager
    // holds. Without a tilemap both are skipped, saved stays false and the failure popup is shown.
    files.ConvertLevelToLevelData(*tilemap, currentTileSet, mapHeight, mapWidth, par, maxStrokes,
                                  NameFromField(), DifficultyFromField());
    saved = files.SaveCurrentLevelToLevelSequence();
  }
  if (GameManagerGod* gm = Manager()) gm->isCloudLevel = false;
  co_await engine::Seconds(kSavingPause);

  if (textfeedback != nullptr) textfeedback->SetActive(false);
  if (saveButton != nullptr) saveButton->SetActive(true);
  if (!saved && popup != nullptr) popup->ShowTerm("popupEditorSaveFailed");
  // Runs after the save because ShowShareCode looks for the level's file, which a new level did
  // not have before.
  if (saved) ShowShareCode();
}

}  // namespace golf
