#pragma once

// The records that carry cloud documents between the database layer and the rest of the game.
// RankingInfo, shared with the save record, lives in the core.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_fields.hpp"
#include "core/packed_date.hpp"
#include "core/ranking_info.hpp"
#include "core/save_data.hpp"
#include "online/db/document.hpp"

namespace golf {

// Database timestamps (microseconds) and the game's dates (100 ns ticks), both UTC.
DateTime ToDateTime(db::Timestamp t);
db::Timestamp ToTimestamp(DateTime t);

// An integer field read as the game's 32-bit value; a stored value outside 32 bits fails the
// read (DbException) rather than wrapping into a wrong number.
int32_t Int32Field(const db::Snapshot& doc, std::string_view field);

// The result of loading or creating a user record.
struct SaveRequest {
  DateTime lastSync{};  // "LastSync" when loaded; the device's clock when just created
  SaveData saveData;
};

// One entry of a level's match index.
struct MatchRef {
  std::string matchID;
  std::string userID;
  int32_t strokes = 0;
  DateTime createdAt{};

  bool operator==(const MatchRef&) const = default;

  // {"matchID", "userID", "strokes", "createdAt" (packed date text)}.
  std::string ToJson() const;
  static ParseResult<MatchRef> FromJson(std::string_view text);
  // From an index document ("MatchID", "UserID", "Strokes", "CreatedAt"); a missing field or
  // one of another kind throws DbException.
  static MatchRef FromDocument(const db::Snapshot& doc);
};

// One ranked user.
struct UserPointsRequest {
  std::string name;
  int32_t medals = 0;
  int32_t avatar = 0;
  bool isLocalPlayer = false;
  int32_t placing = 0;  // 1-based position in the query's order
  int32_t club = 0;

  static constexpr auto Fields() {
    using R = UserPointsRequest;
    using json_io::Field;
    return std::tuple{Field{"name", &R::name},       Field{"medals", &R::medals},
                      Field{"avatar", &R::avatar},   Field{"isLocalPlayer", &R::isLocalPlayer},
                      Field{"placing", &R::placing}, Field{"club", &R::club}};
  }
  bool operator==(const UserPointsRequest& o) const { return json_io::SameFields(*this, o); }

  // {"name", "medals", "avatar", "isLocalPlayer", "placing", "club"}.
  std::string ToJson() const;
  static ParseResult<UserPointsRequest> FromJson(std::string_view text);
  // From a ranking entry ("UserName", "Medals", "Avatar", "Club"); throws DbException.
  static UserPointsRequest FromDocument(const db::Snapshot& doc, std::string_view localUserId,
                                        int32_t placing);
};

// A period with its users.
struct RankingRequest {
  RankingInfo rankingInfo;
  std::vector<UserPointsRequest> users;
};

}  // namespace golf
