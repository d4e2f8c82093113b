#include "online/records.hpp"

#include <limits>

#include "online/db/error.hpp"

namespace golf {

DateTime ToDateTime(db::Timestamp t) {
  return DateTime(std::chrono::duration_cast<Ticks>(t.time_since_epoch()));
}

db::Timestamp ToTimestamp(DateTime t) {
  return db::Timestamp(std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()));
}

int32_t Int32Field(const db::Snapshot& doc, std::string_view field) {
  const int64_t v = doc.Integer(field);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw db::DbException(db::InvalidArgument("the field \"" + std::string(field) + "\" of " +
                                              doc.path + " holds " + std::to_string(v) +
                                              ", beyond a 32-bit integer"));
  return static_cast<int32_t>(v);
}

namespace {

// MatchRef as stored: the date as packed date text.
struct MatchRefText {
  std::string matchID;
  std::string userID;
  int32_t strokes = 0;
  std::string createdAt;

  static constexpr auto Fields() {
    using R = MatchRefText;
    using json_io::Field;
    return std::tuple{Field{"matchID", &R::matchID}, Field{"userID", &R::userID},
                      Field{"strokes", &R::strokes}, Field{"createdAt", &R::createdAt}};
  }
};

}  // namespace

std::string MatchRef::ToJson() const {
  // Strings and integers only: writing cannot fail.
  return *json_io::WriteText(MatchRefText{matchID, userID, strokes, PackDateText(createdAt)}).value;
}

ParseResult<MatchRef> MatchRef::FromJson(std::string_view text) {
  auto read = json_io::ReadText<MatchRefText>(text);
  if (!read) return ParseResult<MatchRef>::Fail(std::move(read.error));
  MatchRef r{read.value->matchID, read.value->userID, read.value->strokes, {}};
  if (!read.value->createdAt.empty()) {
    auto date = UnpackDateText(read.value->createdAt);
    if (!date) return ParseResult<MatchRef>::Fail("createdAt: expected packed date text");
    r.createdAt = *date;
  }
  return ParseResult<MatchRef>::Ok(std::move(r));
}

MatchRef MatchRef::FromDocument(const db::Snapshot& doc) {
  MatchRef r;
  r.matchID = doc.Text("MatchID");
  r.userID = doc.Text("UserID");
  r.strokes = Int32Field(doc, "Strokes");
  r.createdAt = ToDateTime(doc.TimestampField("CreatedAt"));
  return r;
}

std::string UserPointsRequest::ToJson() const { return *json_io::WriteText(*this).value; }

ParseResult<UserPointsRequest> UserPointsRequest::FromJson(std::string_view text) {
  return json_io::ReadText<UserPointsRequest>(text);
}

UserPointsRequest UserPointsRequest::FromDocument(const db::Snapshot& doc,
                                                  std::string_view localUserId, int32_t placing) {
  UserPointsRequest r;
  r.name = doc.Text("UserName");
  r.medals = Int32Field(doc, "Medals");
  r.avatar = Int32Field(doc, "Avatar");
  r.club = Int32Field(doc, "Club");
  r.isLocalPlayer = doc.id() == localUserId;
  r.placing = placing;
  return r;
}

}  // namespace golf
