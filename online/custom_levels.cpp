// Uploaded levels on the server: upload, the author's list, deletion and the match index.
#include "online/custom_levels.hpp"

#include <functional>
#include <iostream>

#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/db/path.hpp"
#include "online/firestore_manager.hpp"
#include "online/records.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;
using db::FieldValue;
namespace cl = custom_levels;

namespace {

// An id that names exactly one document (no "/", no reserved form).
bool ValidId(std::string_view id) {
  // The slash is checked separately because "a/b/c" would still form a document path, only deeper
  // down. "X" just gives the id a collection to sit in; nothing is read from it.
  return !id.empty() && id.find('/') == std::string_view::npos &&
         db::Path::Document("X/" + std::string(id)).ok();
}

}  // namespace

// False means the upload was refused before any write; true comes after the commit and after an
// older version's matches are gone.
engine::Task<bool> FirestoreManager::UploadCustomLevel(LevelEditorFileData level) {
  if (!Initialized()) {
    engine::Log::Warning("Firestore not initialized!");
    co_return false;
  }
  GameManagerGod* gm = GameManagerGod::Instance;
  std::string author;
  if (gm != nullptr && gm->developmentBuild) {
    // A development build uploads under one fixed author and skips the wait and the stored user
    // id.
    author = cl::kDevUser;
  } else {
    while (!VersionChecked()) co_await TaskHub::Get().Delay(0.1);
    if (!Prefs::HasKey(kUserIdKey)) {
      engine::Log::Warning("Usuario não está sincronizado");
      co_return false;
    }
    author = Prefs::GetString(kUserIdKey);
  }
  auto parsed = level.GetLevelData();
  if (!parsed) {
    engine::Log::Warning("The level is not uploaded: " + parsed.error);
    co_return false;
  }
  const std::string levelId = parsed.value->id;
  const std::string json = level.ToJson();
  // Both ids become parts of document paths, where a slash would lead to another place. The size
  // is that of the JSON text in bytes.
  if (!ValidId(levelId) || !ValidId(author) || json.size() > cl::kMaxUploadBytes) {
    engine::Log::Warning(
        "The level is not uploaded: its id or its size ({} bytes, at most {}) "
        "is refused",
        json.size(), cl::kMaxUploadBytes);
    co_return false;
  }
  db::Client& client = *db();

  // Both documents in one commit: a refused or failed upload leaves nothing half stored.
  const std::string authorDoc = "UsersLevels/" + author;
  const std::string copy = cl::AuthorLevel(author, levelId);
  const std::string world = cl::WorldDocument(level.worldID);
  const std::string listing = cl::ListingLevel(level.worldID, levelId);
  std::function<engine::Task<bool>(db::Transaction&)> upload =
      [=](db::Transaction& tx) -> engine::Task<bool> {
    // All four reads come before the first write, so each choice between Set and Update below
    // rests on the state found at the start of the transaction.
    const bool hasAuthor = (co_await tx.Get(authorDoc)).exists;
    const bool hasCopy = (co_await tx.Get(copy)).exists;
    const bool hasWorld = (co_await tx.Get(world)).exists;
    const bool listed = (co_await tx.Get(listing)).exists;
    // The author document gets no fields, but it must exist: LoadUserLevels returns nothing
    // without it, and LoadAllUsersLevels finds authors by listing this collection.
    if (!hasAuthor) tx.Set(authorDoc, {});
    db::WriteFields fields{
        {"UserID", author}, {"CreatedAt", FieldValue::ServerTimestamp()}, {"LevelData", json}};
    if (hasCopy)
      tx.Update(copy, std::move(fields));
    else
      tx.Set(copy, std::move(fields));
    // RemoveUserLevel gives up when this document is missing.
    if (!hasWorld) tx.Set(world, {});
    // A repeated upload goes back to pending, whatever state its review had reached.
    db::WriteFields entry{{"UserID", author}, {"Review", cl::kReviewPending}};
    if (listed)
      tx.Update(listing, std::move(entry));
    else
      tx.Set(listing, std::move(entry));
    // True only when the level was already listed. The caller then deletes its old matches,
    // outside the transaction and after the commit.
    co_return listed;
  };
  // A changed level is played afresh: the old one's matches go.
  if (co_await client.RunTransaction(upload)) co_await RemoveAllMatchesFromCustomLevel(listing);
  co_return true;
}

// No database, an invalid id or an unknown author gives an empty list, not an error.
engine::Task<std::vector<CustomLevelRequest>> FirestoreManager::LoadUserLevels(std::string userID) {
  engine::Log::Message("Requisitando level de usuario: " + userID);
  std::vector<CustomLevelRequest> levels;
  db::Client* client = db();
  if (client != nullptr && ValidId(userID) &&
      (co_await client->Get("UsersLevels/" + userID)).exists) {
    const auto docs = co_await client->Collection("UsersLevels/" + userID + "/Levels").Get();
    engine::Log::Message("Levels encontrados: {}", docs.size());
    for (const db::Snapshot& doc : docs) {
      auto file = LevelEditorFileData::FromJson(doc.Text("LevelData"));
      // A listed level that is not a level file fails the whole list.
      if (!file)
        throw db::DbException(db::Error{db::Code::kInvalidArgument, doc.path + ": " + file.error});
      levels.push_back({ToDateTime(doc.TimestampField("CreatedAt")), userID, *file.value});
    }
  }
  engine::Log::Message("Retornando levels: {}", levels.size());
  co_return levels;
}

// Authors are loaded one after another. Since LoadUserLevels throws on an unreadable level, one
// such level ends the whole load.
engine::Task<std::vector<CustomLevelRequest>> FirestoreManager::LoadAllUsersLevels() {
  std::vector<CustomLevelRequest> all;
  db::Client* client = db();
  if (client == nullptr) co_return all;
  const auto authors = co_await client->Collection("UsersLevels").Get();
  engine::Log::Message("User com levels: {}", authors.size());
  for (const db::Snapshot& author : authors) {
    auto levels = co_await LoadUserLevels(author.id());
    all.insert(all.end(), levels.begin(), levels.end());
  }
  co_return all;
}

// True only when the author's own copy was deleted as well. False can come before anything is
// removed or after the listing is already gone.
engine::Task<bool> FirestoreManager::RemoveUserLevel(LevelData level, int32_t worldID) {
  db::Client* client = db();
  if (client == nullptr || !ValidId(level.id)) co_return false;
  if (!(co_await client->Get(cl::WorldDocument(worldID))).exists) co_return false;
  const std::string listing = cl::ListingLevel(worldID, level.id);
  const db::Snapshot entry = co_await client->Get(listing);
  if (!entry.exists) co_return false;
  const std::string author = entry.Text("UserID");
  // The matches lie under the listing and go first: once the listing is deleted, a repeated call
  // stops at the check above and would not reach them.
  co_await RemoveAllMatchesFromCustomLevel(listing);
  co_await client->Delete(listing);
  co_await client->Delete(cl::CommunityLevel(level.id));
  if (!ValidId(author)) co_return false;
  const std::string copy = cl::AuthorLevel(author, level.id);
  if (!(co_await client->Get(copy)).exists) co_return false;
  co_await client->Delete(copy);
  co_return true;
}

engine::Task<bool> FirestoreManager::RemoveAllMatchesFromCustomLevel(std::string levelInfo) {
  db::Client* client = db();
  if (client == nullptr) co_return true;
  // Each round reads up to 10 of those left, so deletion moves the loop forward: 23 matches take
  // rounds of 10, 10 and 3, and a fourth, empty read ends it.
  for (;;) {
    const auto refs = co_await client->Collection(levelInfo + "/MatchesRef").Limit(10).Get();
    if (refs.empty()) break;
    for (const db::Snapshot& ref : refs) co_await client->Delete(ref.path);
  }
  std::cout << "Finished deleting all documents from the collection.\n";
  co_return true;
}

}  // namespace golf
