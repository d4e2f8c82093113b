#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_data.hpp"

namespace golf::level_check {

// What a designer's level file must be beyond what the game needs to load it: one ball and
// one hole, both on open floor, and every coloured object with the partners it works with.
// One reason per problem, naming the object ("objectsData[4] (Portal, colour 1) ...").
std::vector<std::string> CourseProblems(const LevelData& level);

// Every problem of a level's text: its format and limits (the game's own check), then the
// course. Empty when the level passes.
std::vector<std::string> TextProblems(std::string_view text);

struct Options {
  bool solve = false;  // also prove the hole can be reached within the stroke limit
  int threads = 0;     // for --solve; 0: every core
};

// golf level check: one line "FILE: reason" per problem on `out`; 0 when every file passes,
// 1 otherwise.
int Main(const std::vector<std::filesystem::path>& files, const Options& options, std::ostream& out,
         std::ostream& err);

}  // namespace golf::level_check
