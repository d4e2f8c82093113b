#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Read-only content shipped with the game (the assets folder) and the app's data folder.
namespace Resources {
/// Text of the resource at `path` (relative to the assets folder; ".json" or ".txt" may be
/// left off). Empty when there is none. Paths that leave the assets folder are refused.
std::optional<std::string> LoadText(const std::string& path);
struct TextAsset {
  std::string path;  // relative to the assets folder, with extension
  std::string name;  // file name without extension
  std::string text;
};
/// Every text resource under the folder `path`, sorted by path.
std::vector<TextAsset> LoadAllText(const std::string& path);
/// Absolute path of an asset file; empty when it does not exist or leaves the folder.
std::filesystem::path Locate(const std::string& path);
}  // namespace Resources

namespace Files {
/// The app-private data folder (created on demand).
const std::filesystem::path& DataPath();
std::optional<std::string> ReadText(const std::filesystem::path& file);
/// Writes through a temporary file and a rename, so a crash never leaves half a file.
bool WriteTextAtomic(const std::filesystem::path& file, const std::string& text);
bool WriteBytesAtomic(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);
/// True when `relative` stays inside `base` (no "..", no absolute path).
bool IsSafeRelative(const std::filesystem::path& relative);
}  // namespace Files

/// Default data folder: $XDG_DATA_HOME/orbit-golf, else ~/.local/share/orbit-golf.
std::filesystem::path DefaultDataDir();
/// $GOLF_ASSETS, else the assets folder beside the running executable.
std::filesystem::path DefaultAssetsDir();

}  // namespace engine
