#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace golf::level_share {

// golf level export FILE: prints the share code of the level in FILE (a level file, or an
// editor save, whose level is taken; its thumbnail is not carried). 0, or 2 with the reason.
int Export(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// golf level import CODE [--out FILE]: writes the level the code carries to FILE (default:
// "<level id>.json" in the current folder), refusing to overwrite a different file. 0, or 2.
int Import(const std::string& code, const std::filesystem::path& outFile, std::ostream& out,
           std::ostream& err);

}  // namespace golf::level_share
