// The Community world's levels: the approved uploads read from the cloud database, and the
// player's best result on each, kept on the device.
#include "online/community_levels.hpp"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/level_check.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/db/client.hpp"
#include "online/db/document.hpp"

namespace golf::community {

namespace Prefs = engine::PlayerPrefs;
using Json = nlohmann::json;

namespace {

// The pointer leads into `doc`, so it may be used only while that snapshot lives. A field of
// another kind reads like a missing one.
const std::string* TextOf(const db::Snapshot& doc, std::string_view field) {
  if (!doc.Has(field) || !doc.Field(field).is(db::Value::Kind::kText)) return nullptr;
  return &doc.Field(field).text();
}

// Every stored result; an unreadable preference reads as none (it is only a record of bests).
Json StoredResults() {
  // With exceptions turned off, broken text parses to a discarded value, which is not an object
  // and so falls to the empty one.
  Json all = Json::parse(Prefs::GetString(kResultsKey, "{}"), nullptr, false);
  return all.is_object() ? all : Json::object();
}

}  // namespace

std::optional<Level> Parse(const db::Snapshot& doc, std::string& error) {
  const std::string* data = TextOf(doc, "LevelData");
  if (data == nullptr) {
    error = "no \"LevelData\" text";
    return std::nullopt;
  }
  auto file = LevelEditorFileData::FromJson(*data);
  if (!file) {
    error = file.error;
    return std::nullopt;
  }
  auto level = file.value->GetLevelData();
  if (!level) {
    error = level.error;
    return std::nullopt;
  }
  if (const auto problems = LevelProblems(*level.value); !problems.empty()) {
    error = JoinProblems(problems);
    return std::nullopt;
  }
  // The id inside the level must match the document's: a document "a" that holds level "b" is
  // refused, even if that level is playable.
  if (level.value->id != doc.id()) {
    error = "it holds level \"" + level.value->id + "\"";
    return std::nullopt;
  }
  Level out;
  out.id = doc.id();
  const std::string* name = TextOf(doc, "AuthorName");
  const std::string* user = TextOf(doc, "UserID");
  // An empty name counts as no name. With neither field readable the author stays empty and the
  // level is still accepted.
  out.author = name != nullptr && !name->empty() ? *name : user != nullptr ? *user : std::string();
  if (doc.Has("World") && doc.Field("World").is(db::Value::Kind::kInteger))
    out.world = static_cast<int32_t>(doc.Field("World").integer());
  out.file = std::move(*file.value);
  out.level = std::move(*level.value);
  return out;
}

engine::Task<std::vector<Level>> Load(db::Client& client, int64_t limit) {
  // Newest approval first. The limit is clamped before the query: 0 asks for 1, 500 asks for
  // kMaxListed (200).
  const auto docs = co_await client.Collection("CommunityLevels")
                        .OrderBy("ApprovedAt", true)
                        .Limit(std::clamp<int64_t>(limit, 1, kMaxListed))
                        .Get();
  std::vector<Level> levels;
  for (const db::Snapshot& doc : docs) {
    std::string error;
    if (auto level = Parse(doc, error))
      levels.push_back(std::move(*level));
    else
      engine::Log::Warning("Community level {} left out: {}", doc.path, error);
  }
  co_return levels;
}

Best BestOf(const std::string& levelId) {
  Best best;
  best.goals.levelID = levelId;
  const Json all = StoredResults();
  auto it = all.find(levelId);
  if (it == all.end() || !it->is_object()) return best;
  const Json& r = *it;
  // A missing or non-boolean goal reads as not reached.
  auto flag = [&r](const char* key) {
    auto f = r.find(key);
    return f != r.end() && f->is_boolean() && f->get<bool>();
  };
  // Strokes decide whether the level counts as finished: missing, zero, negative or beyond int32
  // returns the blank result, and the stored goals are then ignored too.
  auto strokes = r.find("strokes");
  if (strokes == r.end() || !strokes->is_number_integer() || strokes->get<int64_t>() <= 0 ||
      strokes->get<int64_t>() > INT32_MAX)
    return best;
  best.strokes = static_cast<int32_t>(strokes->get<int64_t>());
  best.goals.levelState = static_cast<int32_t>(LevelState::Completed);
  best.goals.gotPar = flag("gotPar");
  best.goals.collectedCoins = flag("collectedCoins");
  return best;
}

// Each part is merged on its own, so the stored best may combine several runs: 5 strokes with par,
// then 7 strokes with every coin, keeps 5 strokes, par and coins.
bool KeepBest(const std::string& levelId, const SavedLevelData& attempt, int32_t strokes) {
  const Best before = BestOf(levelId);
  Json all = StoredResults();
  // 0 strokes means no earlier finish; taking the minimum with it would keep 0 for good.
  all[levelId] = {{"strokes", before.strokes > 0 ? std::min(before.strokes, strokes) : strokes},
                  {"gotPar", before.goals.gotPar || attempt.gotPar},
                  {"collectedCoins", before.goals.collectedCoins || attempt.collectedCoins}};
  return Prefs::SetString(kResultsKey, all.dump());
}

}  // namespace golf::community
