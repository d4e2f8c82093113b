#include "editor/custom_level_files.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/platform/files.hpp"

namespace fs = std::filesystem;

namespace golf {

namespace {
bool IsUrlSafeBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
}  // namespace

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
  return WorldFolder(worldID) / (std::string(id) + ".json");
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
  if (!engine::Files::WriteTextAtomic(*file, record.ToJson())) {
    SetError(error, fmt::format("cannot write {}", file->string()));
    return false;
  }
  return true;
}

bool CustomLevelFiles::Exists(std::string_view id, int32_t worldID) const {
  auto file = FileOf(id, worldID);
  std::error_code ec;
  return file && fs::is_regular_file(*file, ec);
}

bool CustomLevelFiles::Delete(std::string_view id, int32_t worldID, std::string* error) const {
  auto file = FileOf(id, worldID, error);
  if (!file) return false;
  std::error_code ec;
  fs::remove(*file, ec);
  if (ec) {
    SetError(error, fmt::format("cannot delete {}: {}", file->string(), ec.message()));
    return false;
  }
  return true;
}

CustomLevelFiles::Listing CustomLevelFiles::List(int32_t worldID) const {
  Listing listing;
  const fs::path folder = WorldFolder(worldID);
  std::error_code ec;
  if (worldID < 0 || !fs::is_directory(folder, ec)) return listing;

  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec)
    listing.skipped.push_back(fmt::format("{}: cannot list: {}", folder.string(), ec.message()));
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
    listing.records.push_back(std::move(*record.value));
  }
  return listing;
}

}  // namespace golf
