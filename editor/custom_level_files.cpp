/*
 * Stores custom levels as one file per level in a folder per world, and lists and deletes them.
 * Paths made from an id go through FileOf, which rejects a malformed id or a negative world before
 * the disk is touched. Writing goes to a temporary file beside the target, which is synced and
 * then renamed over it; leftovers of broken-off writes are cleared by RemoveStaleTemporaries. A
 * failed write or delete puts its reason in the optional `error`, while a listing collects
 * problems per file and goes on.
 */
#include "editor/custom_level_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/identifier.hpp"
#include "engine/platform/files.hpp"

namespace fs = std::filesystem;

namespace golf {

namespace {
// Neither '/' nor '.' is in the set, so an id made of these characters is a single path component.
bool IsUrlSafeBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string SystemError(int code) { return std::strerror(code); }

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A call may take only part of the text, so the loop continues from `done`; an interrupted
    // call is repeated. A result of 0 sets no error of its own, hence EIO for the caller's
    // message.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The folder's entry for a renamed file is on the disk only once the folder is synced.
bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// `text` into `file` in one step that survives a crash or a power cut at any point: the old
// file or the new one, never half of one. The temporary name is new for every write, so two
// writes at once (two games on one data folder) never share one.
bool WriteDurably(const fs::path& file, const std::string& text, std::string* error) {
  fs::path temporary = file;
  // The literal must contain CustomLevelFiles::kTemporaryMark, by which the cleanup and
  // DeleteListed recognise these names. Staying in the target's folder keeps the rename within one
  // file system.
  temporary += std::string(".tmp-") + NewIdentifier();
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, fmt::format("cannot write {}: {}", temporary.string(), SystemError(errno)));
    return false;
  }
  // The contents have to be on the disk before the rename, or a power cut could leave the final
  // name on an incomplete file.
  bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Saved at once, because close and unlink can overwrite errno.
  int failure = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    SetError(error, fmt::format("cannot write {}: {}", temporary.string(), SystemError(failure)));
    return false;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    SetError(error, fmt::format("cannot replace {}: {}", file.string(), SystemError(renameError)));
    return false;
  }
  // From here the new file is already in place, so false with this message does not mean that the
  // old one remains.
  if (!SyncFolder(file.parent_path())) {
    SetError(error, fmt::format("{} was written but its folder could not be synced: {}",
                                file.string(), SystemError(errno)));
    return false;
  }
  return true;
}

bool IsTemporaryName(const std::string& name) {
  return name.find(CustomLevelFiles::kTemporaryMark) != std::string::npos;
}
}  // namespace

// An empty result means that the id is well formed; otherwise it is the reason for the refusal.
std::string CustomLevelFiles::CheckLevelId(std::string_view id) {
  if (id.size() != kIdLength || !std::all_of(id.begin(), id.end(), IsUrlSafeBase64)) {
    return fmt::format(
        "level id \"{}\" is not a level identifier (22 characters of A-Z, a-z, 0-9, '-' "
        "and '_')",
        id);
  }
  return {};
}

fs::path CustomLevelFiles::WorldFolder(int32_t worldID) const {
  return dataDir_ / kFolder / ("world_" + std::to_string(worldID));
}

std::optional<fs::path> CustomLevelFiles::FileOf(std::string_view id, int32_t worldID,
                                                 std::string* error) const {
  if (std::string why = CheckLevelId(id); !why.empty()) {
    SetError(error, std::move(why));
    return std::nullopt;
  }
  if (worldID < 0) {
    SetError(error, fmt::format("world {} is not a world index", worldID));
    return std::nullopt;
  }
  return WorldFolder(worldID) / (std::string(id) + std::string(kExtension));
}

bool CustomLevelFiles::Write(const LevelEditorFileData& record, std::string_view id,
                             std::string* error) const {
  auto file = FileOf(id, record.worldID, error);
  if (!file) return false;
  std::error_code ec;
  fs::create_directories(file->parent_path(), ec);
  if (ec) {
    SetError(error,
             fmt::format("cannot create {}: {}", file->parent_path().string(), ec.message()));
    return false;
  }
  return WriteDurably(*file, record.ToJson(), error);
}

bool CustomLevelFiles::Exists(std::string_view id, int32_t worldID) const {
  auto file = FileOf(id, worldID);
  std::error_code ec;
  return file && fs::is_regular_file(*file, ec);
}

namespace {
bool RemoveFile(const fs::path& file, std::string* error) {
  std::error_code ec;
  // A file that is already gone sets no error code, so deleting it counts as success.
  fs::remove(file, ec);
  if (ec) {
    SetError(error, fmt::format("cannot delete {}: {}", file.string(), ec.message()));
    return false;
  }
  return true;
}
}  // namespace

bool CustomLevelFiles::Delete(std::string_view id, int32_t worldID, std::string* error) const {
  auto file = FileOf(id, worldID, error);
  return file && RemoveFile(*file, error);
}

bool CustomLevelFiles::DeleteListed(const fs::path& file, std::string* error) const {
  const fs::path folder = file.parent_path();
  const std::string folderName = folder.filename().string();
  // The path must have the form List returns, dataDir_ / kFolder / world_N / file; the comparison
  // is by spelling and looks nothing up on the disk. The size test asks for something after the
  // six characters of "world_".
  const bool inWorldFolder = folder.parent_path() == dataDir_ / kFolder &&
                             folderName.rfind("world_", 0) == 0 && folderName.size() > 6;
  const std::string name = file.filename().string();
  if (!inWorldFolder || file.extension() != kExtension || name == kExtension ||
      IsTemporaryName(name)) {
    SetError(error, fmt::format("{} is not a level file of {}", file.string(),
                                (dataDir_ / kFolder).string()));
    return false;
  }
  return RemoveFile(file, error);
}

// Goes by the name alone and not by age, so it belongs at a time when no write is running, whose
// temporary it would delete.
int CustomLevelFiles::RemoveStaleTemporaries() const {
  int removed = 0;
  std::error_code ec;
  const fs::path root = dataDir_ / kFolder;
  if (!fs::is_directory(root, ec)) return 0;
  for (fs::directory_iterator world(root, ec), end; !ec && world != end; world.increment(ec)) {
    if (!world->is_directory(ec)) continue;
    // A separate error code, so that a world folder that cannot be read does not end the walk over
    // the others.
    std::error_code inner;
    for (fs::directory_iterator it(world->path(), inner); !inner && it != end;
         it.increment(inner)) {
      if (!it->is_regular_file(inner) || !IsTemporaryName(it->path().filename().string())) continue;
      std::error_code gone;
      if (fs::remove(it->path(), gone)) ++removed;
    }
  }
  return removed;
}

CustomLevelFiles::Listing CustomLevelFiles::List(int32_t worldID) const {
  Listing listing;
  const fs::path folder = WorldFolder(worldID);
  std::error_code ec;
  // A world without a folder has no levels, which gives an empty listing and no message.
  if (worldID < 0 || !fs::is_directory(folder, ec)) return listing;

  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Writes in progress ("<id>.json.tmp-…") end in something else and stay out too.
    if (it->path().extension() == kExtension && it->is_regular_file(ec))
      files.push_back(it->path());
  }
  if (ec)
    listing.skipped.push_back(fmt::format("{}: cannot list: {}", folder.string(), ec.message()));
  // Directory order is unspecified; sorting gives the same files the same order each time.
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    auto text = engine::Files::ReadText(file);
    if (!text) {
      listing.skipped.push_back(fmt::format("{}: cannot be read", file.string()));
      continue;
    }
    auto record = LevelEditorFileData::FromJson(*text);
    if (!record) {
      listing.skipped.push_back(
          fmt::format("{}: not a level file: {}", file.string(), record.error));
      continue;
    }
    listing.levels.push_back({file, std::move(*record.value)});
  }
  return listing;
}

}  // namespace golf
