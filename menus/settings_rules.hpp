#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace golf {

// Longest player name, in characters (code points): it fits the name plates of the battle
// screen and the leaderboard rows.
constexpr size_t kPlayerNameLimit = 16;

// The name as it is kept: invalid UTF-8 and control characters dropped, spaces at both ends
// trimmed, runs of spaces made one, and cut to kPlayerNameLimit characters. Empty when nothing
// is left, which callers refuse.
std::string CleanPlayerName(std::string_view typed);

}  // namespace golf
