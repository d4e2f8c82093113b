#include "core/ranking_info.hpp"

namespace golf {

using json_io::ReadField;

nlohmann::ordered_json RankingInfo::ToJsonObject() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = id;
  j["startedAt"] = startedAt;
  j["endAt"] = endAt;
  j["rewards"] = rewards;
  j["group"] = group;
  return j;
}

std::string RankingInfo::ToJson() const { return json_io::Dump(ToJsonObject()); }

ParseResult<RankingInfo> RankingInfo::FromJson(std::string_view text) {
  return json_io::ParseText<RankingInfo>(text, [](const json_io::Json& j) {
    RankingInfo info;
    ReadJson(j, "", info);
    return info;
  });
}

void ReadJson(const json_io::Json& j, std::string_view path, RankingInfo& out) {
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "startedAt", out.startedAt);
  ReadField(j, path, "endAt", out.endAt);
  ReadField(j, path, "rewards", out.rewards);
  ReadField(j, path, "group", out.group);
}

}  // namespace golf
