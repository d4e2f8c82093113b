/*
 * Turns database documents into the game's records and converts timestamps both ways. The record
 * builders fetch fields by name and let a getter's DbException pass to the caller, so a bad
 * document yields no half-filled record.
 */
#include "online/records.hpp"

#include <limits>

#include "online/db/error.hpp"

namespace golf {

DateTime ToDateTime(db::Timestamp t) {
  return DateTime(std::chrono::duration_cast<Ticks>(t.time_since_epoch()));
}

db::Timestamp ToTimestamp(DateTime t) {
  // Ticks are finer than microseconds, so a round trip can lose up to 9 ticks. Floor rounds toward
  // the past on both sides of the epoch: 15 ticks give 1 us, -15 give -2 us.
  return db::Timestamp(std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()));
}

int32_t Int32Field(const db::Snapshot& doc, std::string_view field) {
  const int64_t v = doc.Integer(field);
  // Tested while still 64-bit: 2147483648 throws here, where the cast alone would give
  // -2147483648.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw db::DbException(db::InvalidArgument("the field \"" + std::string(field) + "\" of " +
                                              doc.path + " holds " + std::to_string(v) +
                                              ", beyond a 32-bit integer"));
  return static_cast<int32_t>(v);
}

MatchRef MatchRefFromDocument(const db::Snapshot& doc) {
  MatchRef r;
  r.matchID = doc.Text("MatchID");
  r.userID = doc.Text("UserID");
  r.strokes = Int32Field(doc, "Strokes");
  r.createdAt = ToDateTime(doc.TimestampField("CreatedAt"));
  return r;
}

MatchRequest MatchRequestFromDocuments(const db::Snapshot& match, const db::Snapshot& user) {
  MatchRequest r;
  const db::Value& name = user.Field("Name");
  // Text would reject a null, so a null name is skipped and userName keeps its default.
  if (!name.is(db::Value::Kind::kNull)) r.userName = user.Text("Name");
  auto record = MatchTrackingData::FromJson(match.Text("MatchData"));
  if (!record)
    throw db::DbException(
        db::InvalidArgument("the field \"MatchData\" of " + match.path + " is " + record.error));
  r.matchData = std::move(*record.value);
  return r;
}

UserPointsRequest UserPointsFromDocument(const db::Snapshot& doc, std::string_view localUserId,
                                         int32_t placing) {
  UserPointsRequest r;
  r.name = doc.Text("UserName");
  r.medals = Int32Field(doc, "Medals");
  r.avatar = Int32Field(doc, "Avatar");
  r.club = Int32Field(doc, "Club");
  // The entry's document id is the player's user id.
  r.isLocalPlayer = doc.id() == localUserId;
  r.placing = placing;
  return r;
}

}  // namespace golf
