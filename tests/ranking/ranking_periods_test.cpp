/*
 * Checks the date rules of the rankings alone, without a store or a game: which period follows a
 * finished one, and from when a period counts as finished. The roll-over tables give a last period
 * and a clock time and compare both edges of the answer as formatted text, so a failure prints
 * readable dates.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "online/rankings.hpp"

namespace golf {
namespace {

using namespace std::chrono;

DateTime At(int y, unsigned m, unsigned d, int h, int min = 0) {
  return DateTime(sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min));
}

RankingInfo Ending(DateTime end) {
  RankingInfo info;
  info.id = "p";
  info.startedAt = PackDateText(end - days(1));
  info.endAt = PackDateText(end);
  return info;
}

TEST(RankingPeriods, GlobalRollOverKeepsTheWeekdays) {
  const Period week{At(2024, 1, 7, 3), At(2024, 1, 14, 3)};  // Sunday to Sunday
  struct Case {
    const char* what;
    Period last;
    DateTime now;
    Period next;
  };
  // Each edge moves by whole weeks on its own, so the length may change. Found on 16 January, the
  // start goes from the 7th to the 14th and the end from the 14th to the 21st; in the Monday to
  // Friday row the start stays and only the end moves, from 5 to 12 April.
  const Case cases[] = {
      {"found within the early end",
       week,
       At(2024, 1, 14, 1),
       {At(2024, 1, 14, 3), At(2024, 1, 21, 3)}},
      {"found two days late", week, At(2024, 1, 16, 10), {At(2024, 1, 14, 3), At(2024, 1, 21, 3)}},
      // A whole period late: the new period starts and ends at once...
      {"found a period late", week, At(2024, 1, 21, 2), {At(2024, 1, 21, 3), At(2024, 1, 21, 3)}},
      // ...and the next check moves on from it to a full week.
      {"after the empty period",
       {At(2024, 1, 21, 3), At(2024, 1, 21, 3)},
       At(2024, 1, 21, 2),
       {At(2024, 1, 21, 3), At(2024, 1, 28, 3)}},
      {"across a month end",
       {At(2024, 1, 21, 3), At(2024, 1, 28, 3)},
       At(2024, 1, 31, 12),
       {At(2024, 1, 28, 3), At(2024, 2, 4, 3)}},
      {"across a leap day",
       {At(2024, 2, 18, 3), At(2024, 2, 25, 3)},
       At(2024, 2, 29, 23, 59),
       {At(2024, 2, 25, 3), At(2024, 3, 3, 3)}},
      {"across a year end",
       {At(2023, 12, 24, 3), At(2023, 12, 31, 3)},
       At(2024, 1, 1, 0),
       {At(2023, 12, 31, 3), At(2024, 1, 7, 3)}},
      // Start and end on different weekdays and times: each keeps its own.
      {"Monday 09:00 to Friday 18:00",
       {At(2024, 4, 1, 9), At(2024, 4, 5, 18)},
       At(2024, 4, 5, 16),
       {At(2024, 4, 1, 9), At(2024, 4, 12, 18)}},
  };
  for (const Case& c : cases) {
    const Period next = NextGlobalPeriod(c.last, c.now);
    EXPECT_EQ(FormatDate(next.start), FormatDate(c.next.start)) << c.what;
    EXPECT_EQ(FormatDate(next.end), FormatDate(c.next.end)) << c.what;
  }
}

TEST(RankingPeriods, DailyRollOverStartsToday) {
  const Period day{At(2024, 1, 10, 3), At(2024, 1, 11, 3)};
  struct Case {
    DateTime now;
    Period next;
  };
  // The hours of the old period are kept and the date comes from the clock, so missed days are
  // skipped: found on the 13th, the new period starts on the 13th, not the 11th. In the first row
  // it starts an hour ahead, as the old one ended early.
  const Case cases[] = {
      {At(2024, 1, 11, 2), {At(2024, 1, 11, 3), At(2024, 1, 12, 3)}},
      {At(2024, 1, 13, 15), {At(2024, 1, 13, 3), At(2024, 1, 14, 3)}},
      {At(2024, 1, 31, 23), {At(2024, 1, 31, 3), At(2024, 2, 1, 3)}},
  };
  for (const Case& c : cases) {
    const Period next = NextDailyPeriod(day, c.now);
    EXPECT_EQ(FormatDate(next.start), FormatDate(c.next.start)) << FormatDate(c.now);
    EXPECT_EQ(FormatDate(next.end), FormatDate(c.next.end)) << FormatDate(c.now);
  }
}

TEST(RankingPeriods, APeriodEndsThreeHoursEarly) {
  const DateTime end = At(2024, 1, 14, 3);
  const RankingInfo info = Ending(end);
  // The end is 03:00, so the period is finished from 00:00 on, that moment included.
  EXPECT_FALSE(RankingFinished(info, end - hours(3) - seconds(1)));
  EXPECT_TRUE(RankingFinished(info, end - hours(3)));
  EXPECT_TRUE(RankingFinished(info, end - hours(2) - minutes(59)));
  // The early end is taken off here too: 5 - 3 = 2 hours.
  EXPECT_EQ(RankingTimeLeft(info, end - hours(5)), duration_cast<Ticks>(hours(2)));
  RankingInfo broken = info;
  broken.endAt = "not a date";
  // An unreadable end is an error, not a period that has finished or still runs.
  EXPECT_THROW(RankingFinished(broken, end), db::DbException);
}

}  // namespace
}  // namespace golf
