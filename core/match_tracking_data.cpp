/*
 * Writes match events as fixed-point text, moves whole records to and from JSON, and reads the
 * text back into numbers. Position, Hit and Cannon format through FormatFixed; ReadMatchEvent and
 * MatchProblems both parse through ParseInvariant. Those two also share KnownType and UsesVelocity
 * to decide which fields an event needs, but the first gives up at the first bad number while the
 * second collects every reason.
 */
#include "core/match_tracking_data.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/identifier.hpp"
#include "core/packed_date.hpp"

namespace golf {

namespace json_io {

// Any integer is taken, even one that names no enumerator, so an unknown type does not fail the
// read; MatchProblems reports it later.
void ReadValue(Reader& in, const Path& path, MatchChangeType& out) {
  int32_t value = 0;
  ReadValue(in, path, value);
  out = static_cast<MatchChangeType>(value);
}

OrderedJson WriteValue(MatchChangeType value, const Path& path) {
  return WriteValue(static_cast<int32_t>(value), path);
}

}  // namespace json_io

namespace {

std::string F2(float v) { return FormatFixed(v, 2); }
std::string F3(double v) { return FormatFixed(v, 3); }

// A new event type must be added here too, or MatchProblems rejects it and ReadMatchEvent skips
// its position.
bool KnownType(MatchChangeType t) {
  return t == MatchChangeType::BallPosition || t == MatchChangeType::BallHit ||
         t == MatchChangeType::ObjectChange || t == MatchChangeType::CannonShoot;
}

bool UsesVelocity(MatchChangeType t) {
  return t == MatchChangeType::BallHit || t == MatchChangeType::CannonShoot;
}

}  // namespace

// velX and velY stay empty, which is fine because the readers do not parse them for this type.
MatchChangeData MatchChangeData::Position(engine::Vector2 at, bool stopBall, double playTime) {
  MatchChangeData d;
  d.posiX = F2(at.x);
  d.posiY = F2(at.y);
  d.playTime = F3(playTime);
  d.stopBall = stopBall;
  d.changeType = MatchChangeType::BallPosition;
  return d;
}

MatchChangeData MatchChangeData::Hit(engine::Vector2 at, engine::Vector2 velocity,
                                     double playTime) {
  MatchChangeData d;
  d.posiX = F2(at.x);
  d.posiY = F2(at.y);
  d.velX = F2(velocity.x);
  d.velY = F2(velocity.y);
  d.playTime = F3(playTime);
  d.changeType = MatchChangeType::BallHit;
  return d;
}

MatchChangeData MatchChangeData::Cannon(engine::Vector2 at, engine::Vector2 velocity,
                                        double playTime) {
  // Carries the same numbers as a stroke; only the type differs, and that keeps it out of
  // CountHits.
  MatchChangeData d = Hit(at, velocity, playTime);
  d.changeType = MatchChangeType::CannonShoot;
  return d;
}

std::string MatchTrackingData::ToJson() const { return *json_io::WriteText(*this).value; }

ParseResult<MatchTrackingData> MatchTrackingData::FromJson(std::string_view text) {
  auto read = json_io::ReadText<MatchTrackingData>(text);
  if (!read) read.error = "not a match record: " + read.error;
  return read;
}

std::string NewMatchId() { return NewIdentifier(); }

int64_t LocalTicksNow() {
  const DateTime utc = Now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(utc));
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset is the one in force at this instant, daylight saving included; two hours east of
  // UTC is 7200 s, or 72,000,000,000 ticks.
  const int64_t offsetTicks = static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;
  return utc.time_since_epoch().count() + kUnixEpochTicks + offsetTicks;
}

std::string FormatFixed(double value, int decimals) {
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // A sign before nothing but zeros is dropped: -0.004 at 2 decimals prints as "-0.00" and becomes
  // "0.00", while "-0.01" keeps its sign.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::optional<double> ParseInvariant(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars takes no '+' and no spaces; the digits must start at once.
  const char first = text.front();
  // This also turns away "inf" and "nan", which from_chars would accept; "-inf" gets past and is
  // caught by isfinite below.
  if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // The whole text must be consumed: "1,5" stops at the comma and is refused, as is "1e999", which
  // is out of range.
  if (error != std::errc{} || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<MatchEvent> ReadMatchEvent(const MatchChangeData& data) {
  MatchEvent event;
  event.type = data.changeType;
  event.stopBall = data.stopBall;
  const auto time = ParseInvariant(data.playTime);
  // The time is required for every type, even those whose other numbers are ignored.
  if (!time) return std::nullopt;
  event.time = std::max(0.0, *time);
  // These events return with zero position and velocity, and whatever their other number fields
  // hold cannot make them fail.
  if (data.changeType == MatchChangeType::ObjectChange || !KnownType(data.changeType)) return event;
  const auto x = ParseInvariant(data.posiX);
  const auto y = ParseInvariant(data.posiY);
  if (!x || !y) return std::nullopt;
  event.position = {static_cast<float>(*x), static_cast<float>(*y)};
  if (UsesVelocity(data.changeType)) {
    const auto vx = ParseInvariant(data.velX);
    const auto vy = ParseInvariant(data.velY);
    if (!vx || !vy) return std::nullopt;
    event.velocity = {static_cast<float>(*vx), static_cast<float>(*vy)};
  }
  return event;
}

std::vector<std::string> MatchProblems(const MatchTrackingData& match) {
  std::vector<std::string> problems;
  auto number = [&](size_t i, const char* field, const std::string& text) {
    if (!ParseInvariant(text))
      problems.push_back(fmt::format("states[{}].{} is not a number ('{}')", i, field, text));
  };
  for (size_t i = 0; i < match.states.size(); ++i) {
    const MatchChangeData& e = match.states[i];
    if (!KnownType(e.changeType)) {
      problems.push_back(fmt::format("states[{}].changeType {} is not a kind of event", i,
                                     static_cast<int32_t>(e.changeType)));
      // With an unknown type there is no telling which numbers it needs, so one message is enough.
      continue;
    }
    number(i, "playTime", e.playTime);
    if (e.changeType == MatchChangeType::ObjectChange) continue;
    number(i, "posiX", e.posiX);
    number(i, "posiY", e.posiY);
    if (UsesVelocity(e.changeType)) {
      number(i, "velX", e.velX);
      number(i, "velY", e.velY);
    }
  }
  // Empty is let through first, since ParseInvariant refuses it but an unfinished match has no
  // duration.
  if (!match.duration.empty() && !ParseInvariant(match.duration))
    problems.push_back(fmt::format("duration is not a number ('{}')", match.duration));
  return problems;
}

int32_t CountHits(const MatchTrackingData& match) {
  int32_t hits = 0;
  // Counted from the events themselves; the record's own strokes field is not consulted.
  for (const MatchChangeData& e : match.states) hits += e.changeType == MatchChangeType::BallHit;
  return hits;
}

}  // namespace golf
