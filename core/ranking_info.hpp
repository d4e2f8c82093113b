#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "core/packed_date.hpp"

namespace golf {

// One ranking period as the client knows it. id "-" means no period is known.
struct RankingInfo {
  std::string id = "-";
  std::string startedAt;  // packed date text
  std::string endAt;      // packed date text
  std::vector<int32_t> rewards;
  std::string group;  // daily periods only

  static constexpr auto Fields() {
    using R = RankingInfo;
    using json_io::Field;
    return std::tuple{Field{"id", &R::id}, Field{"startedAt", &R::startedAt},
                      Field{"endAt", &R::endAt}, Field{"rewards", &R::rewards},
                      Field{"group", &R::group}};
  }
  bool operator==(const RankingInfo& o) const { return json_io::SameFields(*this, o); }

  // None when the stored text is not a packed date.
  std::optional<DateTime> GetStartedTime() const { return UnpackDateText(startedAt); }
  std::optional<DateTime> GetEndTime() const { return UnpackDateText(endAt); }

  nlohmann::ordered_json ToJsonObject() const;
  std::string ToJson() const;
  // "-" is not a period: test for it before parsing.
  static ParseResult<RankingInfo> FromJson(std::string_view text);
};

}  // namespace golf
