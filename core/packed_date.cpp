/*
 * Converts between UTC moments and the decimal text of one 64-bit integer that carries both ticks
 * and a date kind. Packing moves the time from the 1970 epoch to year 1, tags it as UTC and prints
 * the integer. Unpacking parses the integer, splits off the kind and moves back to 1970, sending
 * local-kind dates through the device's zone rules on the way. Text that does not parse and ticks
 * past the year 9999 come back as an empty optional.
 */
#include "core/packed_date.hpp"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

namespace golf {
namespace {

constexpr int64_t kTickMask = (int64_t{1} << 62) - 1;
constexpr int64_t kTicksPerSecond = 10'000'000;

// Local wall-clock seconds to UTC seconds with the device's zone rules.
int64_t LocalToUtcSeconds(int64_t localSeconds) {
  std::time_t wall = static_cast<std::time_t>(localSeconds);
  std::tm parts{};
  gmtime_r(&wall, &parts);  // breaks the wall-clock reading into fields, no zone applied
  // gmtime_r leaves this at 0, which would force standard time; -1 lets mktime work out whether
  // daylight saving applies on that date.
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

// Rounds down rather than towards zero, for moments before 1970: -1 tick over 10,000,000 gives
// second -1 and leaves a fraction of 9,999,999, never a negative one.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int64_t PackedDate::ToBinary() const {
  // A local date sets bit 63, so its text is a negative number.
  return static_cast<int64_t>(static_cast<uint64_t>(ticks & kTickMask) |
                              (static_cast<uint64_t>(kind) << 62));
}

std::optional<PackedDate> PackedDate::FromBinary(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  PackedDate date;
  date.ticks = static_cast<int64_t>(bits & static_cast<uint64_t>(kTickMask));
  const auto kindBits = static_cast<uint8_t>(bits >> 62);
  // Kind 3 marks a local time in a repeated daylight-saving hour; it is still local.
  date.kind =
      kindBits == 0 ? DateKind::kUnspecified : (kindBits == 1 ? DateKind::kUtc : DateKind::kLocal);
  // 62 bits can hold about 4.6e18, more than the latest date's 3.16e18, so masking alone does not
  // keep the range.
  if (date.ticks > kMaxDateTicks) return std::nullopt;
  return date;
}

DateTime Now() { return std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now()); }

std::string PackDateText(DateTime utc) {
  PackedDate date{utc.time_since_epoch().count() + kUnixEpochTicks, DateKind::kUtc};
  return std::to_string(date.ToBinary());
}

std::optional<PackedDate> ParsePackedDate(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must fill the whole text: "12x" is refused, and so is a leading space or plus sign.
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return PackedDate::FromBinary(value);
}

std::optional<DateTime> UnpackDateText(std::string_view text) {
  auto date = ParsePackedDate(text);
  if (!date) return std::nullopt;
  int64_t unixTicks = date->ticks - kUnixEpochTicks;
  if (date->kind == DateKind::kLocal) {
    const int64_t seconds = FloorDiv(unixTicks, kTicksPerSecond);
    const int64_t fraction = unixTicks - seconds * kTicksPerSecond;
    unixTicks = LocalToUtcSeconds(seconds) * kTicksPerSecond + fraction;
  }
  return DateTime{Ticks{unixTicks}};
}

std::string FormatDate(DateTime utc) {
  using namespace std::chrono;
  const auto day = floor<days>(utc);
  const year_month_day ymd{day};
  // The day was rounded down, so this remainder is not negative even before 1970.
  const hh_mm_ss<seconds> time{floor<seconds>(utc - day)};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     time.hours().count(), time.minutes().count(), time.seconds().count());
}

}  // namespace golf
