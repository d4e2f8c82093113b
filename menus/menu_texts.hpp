#pragma once

#include <cstdint>
#include <string>

namespace golf {

struct LevelData;

// The text of `term` in the current language with "{0}" standing for `value` ("Level {0}").
std::string TermWith(const std::string& term, int64_t value);

// A shipped level's name is the term "level_name_" + its id, so every language has its own; a
// level without one (a player's own, from the editor) shows the name it was given.
std::string LevelNameTerm(const LevelData& level);
std::string LevelName(const LevelData& level);

}  // namespace golf
