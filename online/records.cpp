#include "online/records.hpp"

#include <limits>

#include "online/db/error.hpp"

namespace golf {

using json_io::ReadField;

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

std::string MatchRef::ToJson() const {
  json_io::OrderedJson j = json_io::OrderedJson::object();
  j["matchID"] = matchID;
  j["userID"] = userID;
  j["strokes"] = strokes;
  j["createdAt"] = PackDateText(createdAt);
  return json_io::Dump(j);
}

void ReadJson(const json_io::Json& j, std::string_view path, MatchRef& out) {
  ReadField(j, path, "matchID", out.matchID);
  ReadField(j, path, "userID", out.userID);
  ReadField(j, path, "strokes", out.strokes);
  std::string created;
  ReadField(j, path, "createdAt", created);
  if (!created.empty()) {
    auto date = UnpackDateText(created);
    if (!date) json_io::Fail(json_io::Child(path, "createdAt"), "packed date text");
    out.createdAt = *date;
  }
}

ParseResult<MatchRef> MatchRef::FromJson(std::string_view text) {
  return json_io::ParseText<MatchRef>(text, [](const json_io::Json& j) {
    MatchRef r;
    ReadJson(j, "", r);
    return r;
  });
}

MatchRef MatchRef::FromDocument(const db::Snapshot& doc) {
  MatchRef r;
  r.matchID = doc.Text("MatchID");
  r.userID = doc.Text("UserID");
  r.strokes = Int32Field(doc, "Strokes");
  r.createdAt = ToDateTime(doc.TimestampField("CreatedAt"));
  return r;
}

std::string UserPointsRequest::ToJson() const {
  json_io::OrderedJson j = json_io::OrderedJson::object();
  j["name"] = name;
  j["medals"] = medals;
  j["avatar"] = avatar;
  j["isLocalPlayer"] = isLocalPlayer;
  j["placing"] = placing;
  j["club"] = club;
  return json_io::Dump(j);
}

void ReadJson(const json_io::Json& j, std::string_view path, UserPointsRequest& out) {
  ReadField(j, path, "name", out.name);
  ReadField(j, path, "medals", out.medals);
  ReadField(j, path, "avatar", out.avatar);
  ReadField(j, path, "isLocalPlayer", out.isLocalPlayer);
  ReadField(j, path, "placing", out.placing);
  ReadField(j, path, "club", out.club);
}

ParseResult<UserPointsRequest> UserPointsRequest::FromJson(std::string_view text) {
  return json_io::ParseText<UserPointsRequest>(text, [](const json_io::Json& j) {
    UserPointsRequest r;
    ReadJson(j, "", r);
    return r;
  });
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
