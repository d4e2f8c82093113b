#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Keeps a second game off a data folder: two games writing the same preferences and saves
/// would overwrite each other's progress. The lock is the file "<folder>/game.lock", held
/// locked while the game runs; the system lets go of it when the process ends, however it ends.
class DataFolderLock {
 public:
  /// Takes the folder (creating it when missing). None, with a message for the player in
  /// `error`, when another game holds it or the lock file cannot be made.
  static std::optional<DataFolderLock> Acquire(const std::filesystem::path& folder,
                                               std::string* error = nullptr);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine
