#pragma once

// The records that carry cloud documents between the database layer and the rest of the game.
// Reading them from documents is the database layer's (online/records.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json_fields.hpp"
#include "core/level_editor_file_data.hpp"
#include "core/match_tracking_data.hpp"
#include "core/packed_date.hpp"
#include "core/ranking_info.hpp"
#include "core/save_data.hpp"

namespace golf {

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
};

// One downloaded opponent match: its player's name (none when the user record holds null)
// and the record itself.
struct MatchRequest {
  std::optional<std::string> userName;
  MatchTrackingData matchData;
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

  std::string ToJson() const;
  static ParseResult<UserPointsRequest> FromJson(std::string_view text);
};

// A period with its users.
struct RankingRequest {
  RankingInfo rankingInfo;
  std::vector<UserPointsRequest> users;
};

// One uploaded level as its author's copy lists it: "UsersLevels"/{userID}/"Levels"/{levelID}.
struct CustomLevelRequest {
  DateTime createdAt{};  // "CreatedAt", UTC
  std::string userID;
  LevelEditorFileData levelData;  // parsed from "LevelData"
};

}  // namespace golf
