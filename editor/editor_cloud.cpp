// The editor's cloud screens: the list of the player's uploads (opening and deleting them) and
// the upload of the level under edit.
#include "editor/editor_cloud.hpp"

#include "core/game_manager_god.hpp"
#include "editor/editor_world_chooser.hpp"
#include "editor/level_editor.hpp"
#include "editor/popup_simple.hpp"
#include "editor/save_load_manager.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"
#include "online/custom_levels.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;

// Asks for the state on each update but touches the button only when it changes. shown_ starts at
// -1, which matches neither state, so the first update applies one in any case.
void CloudButtonGate::Update() {
  const int ready = LevelEditor::CloudReady() ? 1 : 0;
  if (ready == shown_) return;
  shown_ = ready;
  if (auto* button = GetComponent<engine::ui::Button>()) button->SetInteractable(ready == 1);
}

bool LevelEditor::CloudReady() {
  return FirestoreManager::Initialized() && FirestoreManager::VersionChecked();
}

// Opens the list empty and starts the download that fills it. Pressing the button again while the
// list is open returns early, so it does not start a second request.
void LevelEditor::SetCloudLoadMode() {
  if (_editorMode == EditorMode::CloudLoad && loadGroup != nullptr && loadGroup->activeSelf())
    return;
  _editorMode = EditorMode::CloudLoad;
  CloseAllScreens();
  if (worldChooser != nullptr) worldChooser->gameObject().SetActive(false);
  if (loadGroup != nullptr) loadGroup->SetActive(true);
  listingCloud_ = true;
  // Old results are dropped and the list is redrawn before the request starts, so rows from an
  // earlier visit do not stand there meanwhile.
  listedCloud_.clear();
  FillLevelList();
  StartRoutine(CloudListRoutine(), "CloudList");
}

// Settles whose uploads to ask for, then waits for them frame by frame. A development build uses a
// fixed user and skips the checks; otherwise the version must be checked and a user id stored.
// Each refusal shows its message and ends before cloudLoading_ is set.
engine::Routine LevelEditor::CloudListRoutine() {
  GameManagerGod* gm = GameManagerGod::Instance;
  std::string user;
  if (gm != nullptr && gm->developmentBuild) {
    user = custom_levels::kDevUser;
  } else if (!FirestoreManager::VersionChecked()) {
    if (popup != nullptr) popup->ShowTerm("editor_cloud_version");
    co_return;
  } else if (!Prefs::HasKey(FirestoreManager::kUserIdKey)) {
    if (popup != nullptr) popup->ShowTerm("editor_cloud_no_user");
    co_return;
  } else {
    user = Prefs::GetString(FirestoreManager::kUserIdKey);
  }
  if (FirestoreManager::Instance == nullptr) {
    if (popup != nullptr) popup->ShowTerm("editor_cloud_unavailable");
    co_return;
  }
  cloudLoading_ = true;
  auto request = FirestoreManager::Instance->LoadUserLevels(user);
  while (!request.IsDone()) co_await engine::NextFrame();
  cloudLoading_ = false;
  if (!listingCloud_) co_return;  // another list was opened meanwhile
  // A request that failed lists nothing, just like a player without uploads.
  listedCloud_ = request.IsCompleted() ? request.Result() : std::vector<CustomLevelRequest>{};
  FillLevelList();
}

// Stops if CheckObjects refuses the level. The upload starts from the message box's callback, or
// at once when there is no box to ask with.
void LevelEditor::UploadLevel() {
  if (!CheckObjects()) return;
  if (popup == nullptr) {
    StartRoutine(UploadRoutine(), "Upload");
    return;
  }
  popup->ShowTerm("editor_upload_confirm", [this] { StartRoutine(UploadRoutine(), "Upload"); });
}

// `uploaded` turns true only at the last step, so one message at the end covers a missing map or
// database, a level that SetLevelData refuses and a failed request.
engine::Routine LevelEditor::UploadRoutine() {
  SaveLoadManager& files = SaveLoadManager::Ensure();
  GameManagerGod* gm = GameManagerGod::Instance;
  bool uploaded = false;
  if (tilemap != nullptr && FirestoreManager::Instance != nullptr) {
    const LevelData& level =
        files.ConvertLevelToLevelData(*tilemap, currentTileSet, mapHeight, mapWidth, par,
                                      maxStrokes, NameFromField(), DifficultyFromField());
    LevelEditorFileData file;
    if (file.SetLevelData(level)) {
      file.SetThumbnail(files.GenerateStageThumbnail());
      file.worldID = gm != nullptr ? gm->CurrentWorldIndex() : 0;
      auto request = FirestoreManager::Instance->UploadCustomLevel(file);
      while (!request.IsDone()) co_await engine::NextFrame();
      uploaded = request.IsCompleted() && request.Result();
    }
  }
  if (popup != nullptr) popup->ShowTerm(uploaded ? "editor_upload_done" : "editor_upload_failed");
}

// The level is taken by value because the routine outlives its caller's statement: the copy stays
// in the routine across the waits, and its id is needed again after the request.
engine::Routine LevelEditor::CloudDeleteRoutine(LevelData level, int32_t worldID,
                                                engine::GameObject* row) {
  if (FirestoreManager::Instance == nullptr) co_return;
  auto request = FirestoreManager::Instance->RemoveUserLevel(level, worldID);
  while (!request.IsDone()) co_await engine::NextFrame();
  const bool deleted = request.IsCompleted() && request.Result();
  if (popup != nullptr)
    popup->ShowTerm(deleted ? "editor_cloud_deleted" : "editor_cloud_delete_failed");
  if (!deleted) co_return;
  if (row != nullptr) engine::Destroy(*row);
  // Drops the deleted level by id; an entry whose level data cannot be read stays in the list.
  std::erase_if(listedCloud_, [&](const CustomLevelRequest& r) {
    auto l = r.levelData.GetLevelData();
    return l && l.value->id == level.id;
  });
  FillLevelList();
  // Returns at once while the cloud list is still open; if the player has moved to another screen,
  // it opens the list again and reloads it.
  SetCloudLoadMode();
}

}  // namespace golf
