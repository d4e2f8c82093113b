/*
 * Turns a level file into a share code and a share code back into a level file. Both ways pass
 * through ReadLevel, so text that does not read as a level is neither encoded nor written. What
 * travels is the level's own text, not a level written out afresh.
 */
#include "tools/level_share.hpp"

#include <fstream>
#include <ostream>
#include <sstream>

#include "core/level_check.hpp"
#include "core/level_editor_file_data.hpp"
#include "editor/share_code.hpp"

namespace golf::level_share {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int Export(const fs::path& file, std::ostream& out, std::ostream& err) {
  const auto text = ReadText(file);
  if (!text) {
    err << "golf level export: cannot read " << file.string() << "\n";
    return 2;
  }
  std::string levelText = *text;
  // A failed parse is no error here: the file is then taken as a plain level and its text used
  // unchanged.
  if (auto saved = LevelEditorFileData::FromJson(*text)) levelText = saved.value->levelDataJson;
  if (auto level = ReadLevel(levelText); !level) {
    err << "golf level export: " << file.string() << " is not a level: " << level.error << "\n";
    return 2;
  }
  out << share_code::Encode(levelText) << "\n";
  return 0;
}

int Import(const std::string& code, const fs::path& outFile, std::ostream& out, std::ostream& err) {
  auto text = share_code::Decode(code);
  if (!text) {
    err << "golf level import: " << text.error << "\n";
    return 2;
  }
  auto level = ReadLevel(*text.value);
  if (!level) {
    err << "golf level import: the code holds no valid level: " << level.error << "\n";
    return 2;
  }
  const fs::path target = outFile.empty() ? fs::path(level.value->id + ".json") : outFile;
  if (fs::exists(target)) {
    // Importing the same code twice succeeds without writing. A target that cannot be read gives
    // nullopt, which never equals a text, so it is refused too.
    if (ReadText(target) == *text.value) {
      out << target.string() << "\n";
      return 0;
    }
    err << "golf level import: " << target.string()
        << " exists and holds something else; give another --out\n";
    return 2;
  }
  std::ofstream file(target, std::ios::binary);
  file << *text.value;
  // Closing first flushes the buffer, so a write that fails only then is still caught by the test
  // below.
  file.close();
  if (!file) {
    err << "golf level import: cannot write " << target.string() << "\n";
    return 2;
  }
  out << target.string() << "\n";
  return 0;
}

}  // namespace golf::level_share
