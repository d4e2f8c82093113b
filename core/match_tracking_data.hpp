#pragma once

// The match record: one versus attempt as time-stamped ball events, the form in which matches
// are stored on the server, replayed as the opponent's ghost and shipped as bot recordings.
// Numbers travel as fixed-point text ("f2" positions and velocities, "f3" times) with '.' as
// the separator, so every client reads them back alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"
#include "engine/core/math.hpp"

namespace golf {

enum class MatchChangeType : int32_t {
  BallPosition = 0,  // the ball put down: at the start and after a hazard sent it back
  BallHit = 1,       // a stroke, with its launch velocity
  ObjectChange = 2,  // never written; the replay ignores it
  CannonShoot = 3,   // a cannon fired the ball from its spawn point
};

namespace json_io {
// Stored as its number.
void ReadValue(Reader& in, const Path& path, MatchChangeType& out);
OrderedJson WriteValue(MatchChangeType value, const Path& path);
}  // namespace json_io

// One event of a match.
struct MatchChangeData {
  std::string posiX;  // "f2" world units
  std::string posiY;
  std::string velX;  // "f2" units per second; empty for BallPosition
  std::string velY;
  std::string playTime;  // "f3" seconds since the recording started
  bool stopBall = false;
  MatchChangeType changeType = MatchChangeType::BallPosition;

  static constexpr auto Fields() {
    using R = MatchChangeData;
    using json_io::Field;
    return std::tuple{Field{"posiX", &R::posiX},
                      Field{"posiY", &R::posiY},
                      Field{"velX", &R::velX},
                      Field{"velY", &R::velY},
                      Field{"playTime", &R::playTime},
                      Field{"stopBall", &R::stopBall},
                      Field{"changeType", &R::changeType}};
  }
  bool operator==(const MatchChangeData& o) const { return json_io::SameFields(*this, o); }

  static MatchChangeData Position(engine::Vector2 at, bool stopBall, double playTime);
  static MatchChangeData Hit(engine::Vector2 at, engine::Vector2 velocity, double playTime);
  static MatchChangeData Cannon(engine::Vector2 at, engine::Vector2 velocity, double playTime);
};

// One recorded match.
struct MatchTrackingData {
  std::string id;        // 22 characters: a random 128-bit id in URL-safe Base64
  std::string levelId;   // LevelData::id of the level played
  std::string duration;  // "f3" seconds from the start to the hole; empty until the end
  int32_t avatar = 0;    // the player's selected character
  int32_t clubId = 0;
  int64_t datePlayedTick = 0;  // local time at the start, 100 ns ticks since 0001-01-01
  std::vector<MatchChangeData> states;
  int32_t strokes = 0;

  static constexpr auto Fields() {
    using R = MatchTrackingData;
    using json_io::Field;
    return std::tuple{Field{"id", &R::id},
                      Field{"levelId", &R::levelId},
                      Field{"duration", &R::duration},
                      Field{"avatar", &R::avatar},
                      Field{"clubId", &R::clubId},
                      Field{"datePlayedTick", &R::datePlayedTick},
                      Field{"states", &R::states},
                      Field{"strokes", &R::strokes}};
  }
  bool operator==(const MatchTrackingData& o) const { return json_io::SameFields(*this, o); }

  // Appends one event.
  void RegisterPlay(MatchChangeData stateData) { states.push_back(std::move(stateData)); }

  // The text form: compact, keys in field order. Strings and integers only, so it cannot fail.
  std::string ToJson() const;
  static ParseResult<MatchTrackingData> FromJson(std::string_view text);
};

// A fresh match id.
std::string NewMatchId();
// The device's local date and time now, as 100 ns ticks since 0001-01-01.
int64_t LocalTicksNow();

// `value` with `decimals` digits after '.', correctly rounded; a value that rounds to zero is
// written without a sign ("0.00", never "-0.00").
std::string FormatFixed(double value, int decimals);
// A recorded number: an optional '-', digits, an optional '.' and digits, an optional exponent.
// None for anything else (empty text, grouping, a comma, infinities).
std::optional<double> ParseInvariant(std::string_view text);

// A recorded event's numbers, read back.
struct MatchEvent {
  MatchChangeType type = MatchChangeType::BallPosition;
  double time = 0;  // a negative time counts as 0
  engine::Vector2 position;
  engine::Vector2 velocity;  // zero for BallPosition
  bool stopBall = false;
};
// None when a number the event's kind uses cannot be read.
std::optional<MatchEvent> ReadMatchEvent(const MatchChangeData& data);

// Every reason a record cannot be replayed as it stands, naming the event and field:
// "states[3].velX is not a number ('1,5')". Empty when it can.
std::vector<std::string> MatchProblems(const MatchTrackingData& match);

// The strokes of a record: its BallHit events.
int32_t CountHits(const MatchTrackingData& match);

}  // namespace golf
