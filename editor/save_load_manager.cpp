/*
 * Keeps one level in memory for the editor and test play, and moves it between the tilemap, the
 * level files and the current world's list. Awake picks the one manager that owns Instance.
 * ConvertLevelToLevelData refills levelTestData from the scene, and SaveLevelToFile then packs a
 * level, a freshly rendered thumbnail and the world index into a record for CustomLevelFiles.
 * Listing, saving and deleting by id take the world from GameManagerGod at the moment of the call.
 * The methods for shipped worlds write a log line and nothing else.
 */
#include "editor/save_load_manager.hpp"

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "editor/level_editor.hpp"
#include "editor/placeholders/object_placeholder.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/png_image.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tilemap.hpp"

namespace golf {

namespace {
// Without a game manager this gives world 0, so saving, listing and deleting still work and use
// that world.
int32_t CurrentWorldIndex() {
  GameManagerGod* gm = GameManagerGod::Instance;
  return gm != nullptr ? gm->CurrentWorldIndex() : 0;
}
}  // namespace

SaveLoadManager::SaveLoadManager() { wantsUpdate = false; }

void SaveLoadManager::Awake() {
  if (Instance != nullptr && Instance != this) {
    // A second manager removes its whole game object and returns before primary_ is set, so the
    // level held by the first one is untouched.
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  primary_ = true;
  levelTestData = LevelData();
  // A save cut short by a crash or a kill leaves its temporary file; nothing else will.
  if (const int removed = Files().RemoveStaleTemporaries(); removed > 0)
    engine::Log::Message("Removed {} unfinished level file(s) of an earlier run", removed);
}

void SaveLoadManager::OnDestroy() {
  // Only the manager that claimed Instance gives it up. A duplicate being destroyed must not clear
  // it, or the next Ensure would make a new manager with an empty level.
  if (primary_ && Instance == this) Instance = nullptr;
}

SaveLoadManager& SaveLoadManager::Ensure() {
  if (Instance == nullptr) {
    engine::GameObject& object = engine::CreateObject("SaveLoadManager");
    object.AddComponent<SaveLoadManager>();
    engine::DontDestroyOnLoad(object);
  }
  // Instance is set by Awake, not here, so this relies on Awake having run by the time
  // AddComponent returns.
  return *Instance;
}

void SaveLoadManager::LoadLevelOfLevelArray(int32_t id) {
  GameManagerGod* gm = GameManagerGod::Instance;
  // Without a game manager, or with an id outside the list, the level under edit stays as it was.
  if (gm == nullptr) return;
  const auto& levels = gm->CurrentWorld().Levels;
  if (id < 0 || id >= static_cast<int32_t>(levels.size())) {
    engine::Log::Warning("The current world has no level {}", id);
    return;
  }
  // The whole level is replaced, its id included, so a later save goes to the file of the loaded
  // level.
  levelTestData = levels[static_cast<size_t>(id)];
}

LevelData& SaveLoadManager::ConvertLevelToLevelData(const engine::Tilemap& tileMap,
                                                    int32_t tileSetType, int32_t mapHeight,
                                                    int32_t mapWidth, int32_t par, int32_t chances,
                                                    const std::string& name, int32_t difficulty) {
  const LevelEditor* editor = LevelEditor::Instance;
  // Without a running editor the container is null, and the level then ends up with no objects
  // rather than its earlier ones.
  return ConvertLevelToLevelData(tileMap, editor != nullptr ? editor->placeholdersFather : nullptr,
                                 tileSetType, mapHeight, mapWidth, par, chances, name, difficulty);
}

LevelData& SaveLoadManager::ConvertLevelToLevelData(const engine::Tilemap& tileMap,
                                                    const engine::GameObject* placeholdersFather,
                                                    int32_t tileSetType, int32_t mapHeight,
                                                    int32_t mapWidth, int32_t par, int32_t chances,
                                                    const std::string& name, int32_t difficulty) {
  // The result is a reference to levelTestData itself, so the next conversion or load changes what
  // an earlier caller still holds.
  LevelData& level = levelTestData;
  level.levelTileMapData.clear();
  // A negative product is raised to 0, because cast to size_t it would ask for an enormous block.
  level.levelTileMapData.reserve(static_cast<size_t>(std::max(0, mapWidth * mapHeight)));
  // Tile (x, y) lands at index x * mapHeight + y: with a height of 10, tile (2, 3) is entry 23.
  // Readers of the data must use the same order.
  for (int32_t x = 0; x < mapWidth; ++x)
    for (int32_t y = 0; y < mapHeight; ++y)
      level.levelTileMapData.push_back(tileMap.GetTileWord(x, y));

  level.objectsData.clear();
  if (placeholdersFather != nullptr) {
    for (engine::Transform* child : placeholdersFather->transform().children()) {
      // A destroyed object may still be among the children, and its record must not come back with
      // the saved level.
      if (child->gameObject().destroyed()) continue;
      if (auto* placeholder = child->gameObject().GetComponent<ObjectPlaceholder>())
        level.objectsData.push_back(placeholder->_objectData);
    }
  }
  level.name = name;
  level.mapHeight = mapHeight;
  level.tileSet = tileSetType;
  level.difficulty = difficulty;
  level.strokes = chances;
  level.mapWidth = mapWidth;
  level.par = par;
  return level;
}

CustomLevelFiles SaveLoadManager::Files() const {
  return CustomLevelFiles(engine::Files::DataPath());
}

bool SaveLoadManager::SaveLevelToFile(const LevelData& level) {
  LevelEditorFileData record;
  std::string error;
  // The level is checked before the thumbnail is rendered, so a refused level costs no drawing and
  // touches no file.
  if (!record.SetLevelData(level, &error)) {
    engine::Log::Error("Level \"{}\" was not saved: {}", level.name, error);
    return false;
  }
  // A failed thumbnail does not stop the save: the record then carries a blank picture, or no
  // bytes when encoding failed.
  record.SetThumbnail(GenerateStageThumbnail());
  // Write is handed only the record and the level id, so the world has to be in the record by now.
  record.worldID = CurrentWorldIndex();
  if (!Files().Write(record, level.id, &error)) {
    engine::Log::Error("Level \"{}\" was not saved: {}", level.name, error);
    return false;
  }
  return true;
}

std::vector<uint8_t> SaveLoadManager::GenerateStageThumbnail() {
  engine::Log::Message("Generating thumbnail...");
  engine::PixelImage image;
  image.width = kThumbnailWidth;
  image.height = kThumbnailHeight;
  image.channels = 3;
  // 99 * 176 * 3 = 52272 zero bytes. They are the black picture used when nothing is drawn, and
  // the room CropThumbnail copies into.
  image.pixels.assign(static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight * 3, 0);

  engine::App* app = engine::App::Current();
  engine::Camera* camera = engine::Camera::main();
  std::vector<uint8_t> rgb;
  bool drawn = false;
  if (app != nullptr && camera != nullptr) {
    if (engine::Renderer* renderer = app->EnsureRenderer()) {
      auto& renders = app->GetSystem<engine::RenderSystem>();
      // The view is drawn at the larger render size; drawn stays false without an app, camera or
      // renderer, and rgb is then not read.
      drawn = renderer->RenderToPixels(
          kRenderWidth, kRenderHeight, [&] { renders.DrawWorld(*renderer, *camera); }, rgb);
    }
  }
  if (!drawn) {
    engine::Log::Warning("No camera view to make a thumbnail of; the thumbnail is blank");
  } else {
    CropThumbnail(rgb, image.pixels);
  }
  std::string error;
  std::vector<uint8_t> png = engine::Png::Encode(image, &error);
  if (png.empty()) engine::Log::Error("The thumbnail could not be made: {}", error);
  return png;
}

void SaveLoadManager::CropThumbnail(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& out) {
  // The 25 spare columns split into 12 on the left and 13 on the right, as the cast drops the
  // half; the 44 spare rows split evenly.
  const int left = static_cast<int>((kRenderWidth - kThumbnailWidth) * 0.5);   // 12
  const int top = static_cast<int>((kRenderHeight - kThumbnailHeight) * 0.5);  // 22
  for (int y = 0; y < kThumbnailHeight; ++y) {
    // Three bytes per pixel: row 0 starts at (22 * 124 + 12) * 3 = 8220. The view must hold all
    // 124 * 220 pixels, since no size is checked here.
    const uint8_t* from = &rgb[(static_cast<size_t>(top + y) * kRenderWidth + left) * 3];
    std::copy(from, from + kThumbnailWidth * 3,
              out.begin() + static_cast<std::ptrdiff_t>(y) * kThumbnailWidth * 3);
  }
}

bool SaveLoadManager::LevelEditorFileExist(const LevelData& level, int32_t worldID) const {
  return Files().Exists(level.id, worldID);
}

std::vector<CustomLevelFiles::ListedLevel> SaveLoadManager::ListLevelFiles() {
  auto listing = Files().List(CurrentWorldIndex());
  for (const std::string& skipped : listing.skipped)
    engine::Log::Warning("Level file skipped: {}", skipped);
  // A member of a local is not moved on return by itself; without the move the whole list would be
  // copied.
  return std::move(listing.levels);
}

std::vector<LevelEditorFileData> SaveLoadManager::LoadLevelsFromFiles() {
  std::vector<LevelEditorFileData> records;
  // The records are moved out of a list that dies with the loop, and the file paths go with it; a
  // caller that wants to delete by path needs ListLevelFiles.
  for (CustomLevelFiles::ListedLevel& listed : ListLevelFiles())
    records.push_back(std::move(listed.record));
  return records;
}

bool SaveLoadManager::DeleteLevelToFile(const LevelData& level) {
  std::string error;
  // The file is found by id and current world, so a level saved under another world is not reached
  // from here.
  if (Files().Delete(level.id, CurrentWorldIndex(), &error)) return true;
  engine::Log::Error("Level \"{}\" was not deleted: {}", level.name, error);
  return false;
}

bool SaveLoadManager::DeleteListedLevelFile(const std::filesystem::path& file) {
  std::string error;
  // The path alone picks the file, so neither the current world nor the id inside the level
  // matters.
  if (Files().DeleteListed(file, &error)) return true;
  engine::Log::Error("Level file was not deleted: {}", error);
  return false;
}

void SaveLoadManager::AddLevelInWorld(const LevelData& level,
                                      const std::vector<uint8_t>& /*thumbnail*/) {
  engine::Log::Message(
      "Shipped level {} was not added to the world: the world files are read-only in the game",
      level.id);
}

void SaveLoadManager::UpdateLevelInWorld(const LevelData& level,
                                         const std::vector<uint8_t>& /*thumbnail*/) {
  engine::Log::Message(
      "Shipped level {} was not rewritten: the world files are read-only in the game", level.id);
}

void SaveLoadManager::UpdateAllAssetsInWorld() {
  engine::Log::Message(
      "The shipped worlds' files stay as they are: they are read-only in the game");
}

// Nothing is reordered here: the list is only counted for the log, and a new order in memory is up
// to the caller.
void SaveLoadManager::UpdateLevelsInWorld(const std::vector<LevelData>& levels,
                                          const std::vector<std::vector<uint8_t>>& /*thumbnails*/) {
  engine::Log::Message(
      "{} shipped levels reordered for this run only; the world files stay as they are",
      levels.size());
}

void SaveLoadManager::RemoveLevelInSequence(int32_t id) {
  engine::Log::Message(
      "Shipped level {} removed from the list for this run only; the world files stay as they are",
      id);
}

void SaveLoadManager::RemoveLevelBots(const LevelData& level) {
  engine::Log::Message("The bot recordings of level {} are shipped content and stay as they are",
                       level.id);
}

}  // namespace golf
