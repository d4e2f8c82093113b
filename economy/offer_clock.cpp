/*
 * Finds the next day boundary, turns a wait into a single display unit and tells when a timed
 * reward is due.
 */
#include "economy/offer_clock.hpp"

#include <algorithm>

namespace golf {

using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

DateTime NextMidnight(DateTime now) {
  return std::chrono::time_point_cast<Ticks>(floor<days>(now) + days(1));
}

TimeLeft TimeLeftIn(Ticks span) {
  // The casts drop the remainder: 90 minutes show as 1 hour, 59 seconds as 59 seconds, and a span
  // already past as 0 seconds.
  if (const auto h = duration_cast<hours>(span).count(); h > 0) return {h, "hours", false};
  if (const auto m = duration_cast<minutes>(span).count(); m > 0) return {m, "minutes", false};
  return {std::max<int64_t>(0, duration_cast<seconds>(span).count()), "seconds", true};
}

bool TimedRewardReady(DateTime lastTime, int32_t hours, DateTime now) {
  // A wait of exactly zero already counts as ready.
  return TimedRewardWait(lastTime, hours, now) <= Ticks::zero();
}

Ticks TimedRewardWait(DateTime lastTime, int32_t hours, DateTime now) {
  return lastTime + std::chrono::hours(hours) - now;
}

}  // namespace golf
