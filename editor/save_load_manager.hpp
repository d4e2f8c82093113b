#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/level_data.hpp"
#include "core/level_editor_file_data.hpp"
#include "editor/custom_level_files.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Tilemap;
}

namespace golf {

// Owns the level under edit or test (kept across scene loads, so test play comes back to it),
// turns the editor's scene into a level record, renders thumbnails and reads, writes and
// deletes the editor's level files of the current world.
class SaveLoadManager : public engine::Component, public engine::SingleInstance<SaveLoadManager> {
 public:
  // The camera is drawn into a 124 x 220 target; the thumbnail is its centred 99 x 176 part
  // (80 % of the height at the 9:16 of a phone).
  static constexpr int kRenderWidth = 124;
  static constexpr int kRenderHeight = 220;
  static constexpr int kThumbnailHeight = static_cast<int>(kRenderHeight * 0.8);       // 176
  static constexpr int kThumbnailWidth = static_cast<int>(kThumbnailHeight * 0.5625);  // 99

  LevelData levelTestData;

  SaveLoadManager();
  void Awake() override;
  void OnDestroy() override;

  // The running manager; one is made (kept across scene loads) when there is none.
  static SaveLoadManager& Ensure();

  void SetLevelToTest(const LevelData& levelData) { levelTestData = levelData; }
  // Level `id` of the current world becomes the level under edit.
  void LoadLevelOfLevelArray(int32_t id);

  // The level under edit, updated in place from the tilemap (column by column) and the records
  // of the editor's placeholders; id, order and bot paths stay as they were.
  LevelData& ConvertLevelToLevelData(const engine::Tilemap& tileMap, int32_t tileSetType,
                                     int32_t mapHeight, int32_t mapWidth, int32_t par,
                                     int32_t chances, const std::string& name, int32_t difficulty);
  // The same with the container of the placeholders given.
  LevelData& ConvertLevelToLevelData(const engine::Tilemap& tileMap,
                                     const engine::GameObject* placeholdersFather,
                                     int32_t tileSetType, int32_t mapHeight, int32_t mapWidth,
                                     int32_t par, int32_t chances, const std::string& name,
                                     int32_t difficulty);

  bool SaveCurrentLevelToLevelSequence() { return SaveLevelToFile(levelTestData); }
  // Writes the level's file in the current world's folder, replacing an earlier one. False
  // (with the reason logged) when the level's id cannot name a file or the write failed.
  bool SaveLevelToFile(const LevelData& level);
  // PNG bytes of what the main camera sees now, 99 x 176 RGB; works in headless runs too.
  std::vector<uint8_t> GenerateStageThumbnail();
  bool LevelEditorFileExist(const LevelData& level, int32_t worldID) const;
  // The current world's valid level files with their records; each file left out is named in
  // a warning.
  std::vector<CustomLevelFiles::ListedLevel> ListLevelFiles();
  // The same records alone.
  std::vector<LevelEditorFileData> LoadLevelsFromFiles();
  // Deletes the file named by the level's id in the current world; false (logged) when a file
  // stayed.
  bool DeleteLevelToFile(const LevelData& level);
  // Deletes a file that ListLevelFiles returned: the file that was listed, also when the
  // level inside it is a copy of another or carries an id that names no file.
  bool DeleteListedLevelFile(const std::filesystem::path& file);

  // Authoring-host tools for the shipped worlds. The shipped content is read-only in the game:
  // they log what was asked and change nothing.
  void AddLevelInWorld(const LevelData& level, const std::vector<uint8_t>& thumbnail);
  void UpdateLevelInWorld(const LevelData& level, const std::vector<uint8_t>& thumbnail);
  void UpdateAllAssetsInWorld();
  void UpdateLevelsInWorld(const std::vector<LevelData>& levels,
                           const std::vector<std::vector<uint8_t>>& thumbnails);
  void RemoveLevelInSequence(int32_t id);
  void RemoveLevelBots(const LevelData& level);

  // The level files of this game's data folder.
  CustomLevelFiles Files() const;

 private:
  // The centred 99 x 176 of a 124 x 220 RGB view.
  static void CropThumbnail(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& out);

  bool primary_ = false;
};

}  // namespace golf
