#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_editor_file_data.hpp"

namespace golf {

// The editor's level files under a data folder: <data>/CustomLevels/world_<n>/<level id>.json.
// File names come from level ids, so every id is checked before it becomes a path: only the
// 22 URL-safe Base64 characters of a real id pass, and nothing can name a file outside the
// world's folder.
class CustomLevelFiles {
 public:
  static constexpr std::string_view kFolder = "CustomLevels";
  static constexpr std::string_view kExtension = ".json";
  // What a write in progress is called next to its file: <id>.json.tmp-<unique>.
  static constexpr std::string_view kTemporaryMark = ".json.tmp-";
  static constexpr size_t kIdLength = 22;

  explicit CustomLevelFiles(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

  // Empty when `id` can name a level file, else why not.
  static std::string CheckLevelId(std::string_view id);

  std::filesystem::path WorldFolder(int32_t worldID) const;
  // The file of level `id` in world `worldID`; none (and `error` set) for an id or world that
  // cannot name one.
  std::optional<std::filesystem::path> FileOf(std::string_view id, int32_t worldID,
                                              std::string* error = nullptr) const;

  // Writes `record` as the file of level `id` in world record.worldID, replacing an earlier
  // one in one step: the text goes to a temporary file of its own, which reaches the disk
  // before it is renamed over the old file, and the folder reaches the disk after. False with
  // `error` set when it could not; the old file is then as it was.
  bool Write(const LevelEditorFileData& record, std::string_view id,
             std::string* error = nullptr) const;
  bool Exists(std::string_view id, int32_t worldID) const;
  // Removes the file of level `id` if there is one; false only when a file stayed.
  bool Delete(std::string_view id, int32_t worldID, std::string* error = nullptr) const;
  // Removes a file that a listing returned, whatever the level inside it says its id is.
  // Refuses anything but a ".json" file directly inside a world folder of this data folder.
  bool DeleteListed(const std::filesystem::path& file, std::string* error = nullptr) const;

  // Removes what writes cut short (a crash or a kill mid-save) left beside the level files.
  // The number of files removed.
  int RemoveStaleTemporaries() const;

  struct ListedLevel {
    std::filesystem::path file;
    LevelEditorFileData record;
  };
  struct Listing {
    std::vector<ListedLevel> levels;
    // One line per file that was left out, naming it and saying why.
    std::vector<std::string> skipped;
  };
  // Every valid ".json" file record of the world, ordered by file name, so the list reads the
  // same on every run. Other files are not level files and are passed over in silence. A world
  // with no folder lists nothing.
  Listing List(int32_t worldID) const;

 private:
  std::filesystem::path dataDir_;
};

}  // namespace golf
