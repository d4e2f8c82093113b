#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/packed_date.hpp"

namespace golf {

// The preference that holds when the daily offers change next (the same for every group).
inline constexpr std::string_view kPromotionGroupKey = "promtional_button_group_key";

// Midnight (00:00:00) of the server date of `now`, plus one day. Server dates are UTC.
DateTime NextMidnight(DateTime now);

// How long until a moment, in the largest whole unit that is not zero.
struct TimeLeft {
  int64_t amount = 0;
  std::string_view unitTerm;  // "hours", "minutes" or "seconds"
  bool refreshSoon = false;   // under a minute: shown again every half second
};
TimeLeft TimeLeftIn(Ticks span);

// The gift button gives again `hours` after it last gave; the first time the player sees it
// counts as the last.
bool TimedRewardReady(DateTime lastTime, int32_t hours, DateTime now);
Ticks TimedRewardWait(DateTime lastTime, int32_t hours, DateTime now);

}  // namespace golf
