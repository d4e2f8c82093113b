#include "core/ranking_info.hpp"

namespace golf {

nlohmann::ordered_json RankingInfo::ToJsonObject() const {
  // Strings and integers only: writing cannot fail.
  return json_io::WriteValue(*this, json_io::Path());
}

std::string RankingInfo::ToJson() const { return json_io::Dump(ToJsonObject()); }

ParseResult<RankingInfo> RankingInfo::FromJson(std::string_view text) {
  return json_io::ReadText<RankingInfo>(text);
}

}  // namespace golf
