/*
 * Tests dates stored as a decimal number that holds both a tick count and a kind. PackDateText and
 * UnpackDateText convert whole dates, while ParsePackedDate exposes the two parts.
 */
#include "core/packed_date.hpp"

#include <gtest/gtest.h>

namespace golf {
namespace {

using namespace std::chrono;

// The parameter hides the chrono type of the same name, hence the qualified std::chrono::hours.
DateTime Utc(int y, unsigned m, unsigned d, int hours = 0) {
  return time_point_cast<Ticks>(sys_days{year{y} / month{m} / day{d}} + std::chrono::hours{hours});
}

TEST(PackedDate, WorkedExampleBothWays) {
  const DateTime date = Utc(2024, 1, 7);
  EXPECT_EQ(date.time_since_epoch().count() + kUnixEpochTicks, 638401824000000000);
  // The UTC kind adds 2^62 to the ticks: 638401824000000000 + 4611686018427387904 =
  // 5250087842427387904.
  EXPECT_EQ(PackDateText(date), "5250087842427387904");
  EXPECT_EQ(UnpackDateText("5250087842427387904"), date);
  auto packed = ParsePackedDate("5250087842427387904");
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->kind, DateKind::kUtc);
  EXPECT_EQ(packed->ticks, 638401824000000000);
}

TEST(PackedDate, UnspecifiedKindReadsAsUtcTicks) {
  auto date = UnpackDateText("638401824000000000");
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, Utc(2024, 1, 7));
  EXPECT_EQ(ParsePackedDate("638401824000000000")->kind, DateKind::kUnspecified);
}

TEST(PackedDate, LocalKindIsDecodedAsLocal) {
  PackedDate local{638401824000000000, DateKind::kLocal};
  auto packed = ParsePackedDate(std::to_string(local.ToBinary()));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->kind, DateKind::kLocal);
  EXPECT_EQ(packed->ticks, local.ticks);
}

TEST(PackedDate, RoundTripKeepsTickPrecision) {
  // A tick is 100 ns, so this adds 0.1234567 s, which milliseconds could not hold.
  const DateTime date = Utc(2031, 12, 31, 23) + Ticks{1234567};
  EXPECT_EQ(UnpackDateText(PackDateText(date)), date);
}

TEST(PackedDate, RejectsTextThatIsNotADate) {
  // 99999999999999999999 overflows 64 bits. 4611686018427387903 is 2^62 - 1, the largest tick
  // count below the kind bits.
  for (const char* text : {"", "-", "abc", "12x", " 5250087842427387904", "99999999999999999999",
                           // ticks past the year 9999
                           "4611686018427387903"}) {
    EXPECT_FALSE(UnpackDateText(text)) << text;
  }
}

TEST(PackedDate, FormatsForLogs) {
  EXPECT_EQ(FormatDate(Utc(2024, 1, 7, 5) + minutes{4} + seconds{3}), "2024-01-07T05:04:03Z");
}

}  // namespace
}  // namespace golf
