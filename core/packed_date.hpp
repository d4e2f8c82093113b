#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace golf {

// Dates travel as 100-nanosecond ticks since 0001-01-01T00:00:00; system_clock's own
// nanosecond points cannot reach that far back, so the game keeps dates at tick precision.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

enum class DateKind : uint8_t { kUnspecified = 0, kUtc = 1, kLocal = 2 };

// Ticks between 0001-01-01 and 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// Last tick of 9999-12-31, the latest date a packed value may hold.
inline constexpr int64_t kMaxDateTicks = 3'155'378'975'999'999'999;

struct PackedDate {
  int64_t ticks = 0;  // since 0001-01-01T00:00:00
  DateKind kind = DateKind::kUnspecified;

  // The 64-bit value: ticks in the low 62 bits, the kind in the top two.
  int64_t ToBinary() const;
  static std::optional<PackedDate> FromBinary(int64_t value);
};

DateTime Now();

// Packed date text of a UTC moment, e.g. "5250087842427387904" for 2024-01-07T00:00:00Z.
std::string PackDateText(DateTime utc);
// Reads packed date text and gives the moment in UTC; local-kind dates are converted with
// the device's time zone, unspecified ones are taken as UTC. None when the text is not a
// packed date.
std::optional<DateTime> UnpackDateText(std::string_view text);
std::optional<PackedDate> ParsePackedDate(std::string_view text);

// ISO 8601 form for logs: "2024-01-07T00:00:00Z" (fractions of a second are dropped).
std::string FormatDate(DateTime utc);

}  // namespace golf
