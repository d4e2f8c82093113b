// Recorded matches on the server: the replay "Matches"/{id}, its index entry under the level
// (the same id) and the id in the player's "Matches". One match per player and level: a later
// match of the same player overwrites both documents in place.
#include <fmt/format.h>

#include "engine/platform/log.hpp"
#include "online/db/path.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

using db::FieldValue;

namespace {

constexpr const char* kMatchReadsNotInitialized = "Firestore não foi inicializado";
constexpr int64_t kMatchesListed = 30;

db::Client& Database() {
  db::Client* client = FirestoreManager::db();
  if (client == nullptr) throw db::DbException(db::Unavailable("the database is not started"));
  return *client;
}

// An id taken into a path (a level id from a record, a match or user id from a stored document)
// must stay one segment, or it would name another collection than the one meant.
const std::string& Segment(const std::string& id, std::string_view what) {
  if (id.find('/') != std::string::npos || !db::Path::Document("Matches/" + id).ok())
    throw db::DbException(
        db::InvalidArgument(fmt::format("{} '{}' cannot be a document id", what, id)));
  return id;
}

// Stores the replay and its index entry under `indexCollection`.
engine::Task<bool> StoreMatch(MatchTrackingData match, std::string indexCollection) {
  const std::optional<std::string> userId = co_await FirestoreManager::StandardPreamble();
  if (!userId) co_return false;
  db::Client& client = Database();
  const std::string json = match.ToJson();

  const std::vector<db::Snapshot> mine =
      co_await client.Collection(indexCollection).WhereEqualTo("UserID", *userId).Get();

  db::WriteFields replay{{"UserID", *userId},
                         {"LevelID", match.levelId},
                         {"CreatedAt", FieldValue::ServerTimestamp()},
                         {"MatchData", json}};
  db::WriteFields index{{"UserID", *userId},
                        {"CreatedAt", FieldValue::ServerTimestamp()},
                        {"Strokes", int64_t{match.strokes}}};

  if (!mine.empty()) {
    const std::string existing = mine.front().id();
    co_await client.Document("Matches/" + existing).Update(std::move(replay));
    index.emplace("MatchID", existing);
    co_await client.Document(indexCollection + "/" + existing).Update(std::move(index));
    co_return true;
  }
  db::DocumentReference doc = client.Collection("Matches").Document();
  const std::string id = doc.id();
  co_await doc.Set(std::move(replay));
  index.emplace("MatchID", id);
  co_await client.Document(indexCollection + "/" + id).Set(std::move(index));
  // Its own result is not needed: the replay and its index are what opponents read.
  db::Value::Array added;
  added.emplace_back(id);
  FieldValue matches = FieldValue::ArrayUnion(std::move(added));
  if (FirestoreManager* manager = FirestoreManager::Instance)
    co_await manager->UpdateUserFields("Matches", std::move(matches));
  co_return true;
}

}  // namespace

engine::Task<bool> FirestoreManager::AddMatch(MatchTrackingData matchTrackingData) {
  std::string index = "Levels/" + Segment(matchTrackingData.levelId, "the level id") + "/Matches";
  co_return co_await StoreMatch(std::move(matchTrackingData), std::move(index));
}

engine::Task<bool> FirestoreManager::AddMatchOnCustomLevel(MatchTrackingData matchData,
                                                           int32_t worldID) {
  std::string index = fmt::format("CustomLevelsInfo/World_{}/Levels/{}/MatchesRef", worldID,
                                  Segment(matchData.levelId, "the level id"));
  co_return co_await StoreMatch(std::move(matchData), std::move(index));
}

engine::Task<std::vector<MatchRef>> FirestoreManager::GetMatchesRef(std::string levelID) {
  const std::optional<std::string> userId = co_await StandardPreamble(kMatchReadsNotInitialized);
  if (!userId) co_return std::vector<MatchRef>{};
  const std::vector<db::Snapshot> docs =
      co_await Database()
          .Collection("Levels/" + Segment(levelID, "the level id") + "/Matches")
          .OrderBy("CreatedAt", true)
          .Limit(kMatchesListed)
          .Get();
  engine::Log::Warning("Level ({}) matches count: {}", levelID, docs.size());
  std::vector<MatchRef> refs;
  for (const db::Snapshot& doc : docs) {
    if (doc.Text("UserID") == *userId) continue;
    refs.push_back(MatchRefFromDocument(doc));
  }
  co_return refs;
}

engine::Task<std::vector<MatchRequest>> FirestoreManager::GetMatch(std::string matchID) {
  const std::optional<std::string> userId = co_await StandardPreamble(kMatchReadsNotInitialized);
  if (!userId) co_return std::vector<MatchRequest>{};
  db::Client& client = Database();
  const db::Snapshot match =
      co_await client.Document("Matches/" + Segment(matchID, "the match id")).Get();
  if (!match.exists) co_return std::vector<MatchRequest>{};
  const db::Snapshot user =
      co_await client.Document("Users/" + Segment(match.Text("UserID"), "the user id")).Get();
  if (!user.exists) co_return std::vector<MatchRequest>{};
  std::vector<MatchRequest> found;
  found.push_back(MatchRequestFromDocuments(match, user));
  co_return found;
}

}  // namespace golf
