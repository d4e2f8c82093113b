// The player's user record: "Users"/{UserID}.
#include <deque>
#include <functional>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/authentication_manager.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"

namespace golf {

namespace Prefs = engine::PlayerPrefs;
using db::FieldValue;

namespace {

// The error of a failed task, thrown again in the coroutine that awaited it.
[[noreturn]] void Rethrow(const std::string& error) {
  // Only the text survives a task's failure, so the error is rebuilt from it; the thrown
  // DbException then carries whatever Parse reads out of that text.
  throw db::DbException(db::Error::Parse(error));
}

// Takes the fields of a newer update into a waiting one when sending the two together equals
// sending them in turn: plain values replace plain values, fields the waiting one lacks join it.
// An increment, array union or time stamp on a field both name keeps them apart.
bool MergeNewer(db::WriteFields& waiting, const db::WriteFields& newer) {
  // This first pass only tests, so a clash on a later field returns false with the waiting update
  // untouched. With {SaveData: a, Name: x} waiting, a newer {SaveData: b} gives {SaveData: b,
  // Name: x}. Two increments of one field return false, and the caller must queue the newer update
  // by itself.
  for (const auto& [name, value] : newer) {
    auto it = waiting.find(name);
    if (it != waiting.end() &&
        (it->second.op() != FieldValue::Op::kSet || value.op() != FieldValue::Op::kSet))
      return false;
  }
  for (const auto& [name, value] : newer) waiting.insert_or_assign(name, value);
  return true;
}

// Turns a missing client into an "unavailable" error, so callers can use the reference without a
// null check of their own.
db::Client& Database() {
  db::Client* client = FirestoreManager::db();
  if (client == nullptr) throw db::DbException(db::Unavailable("the database is not started"));
  return *client;
}

}  // namespace

// Runs CreateUserData under the time limit from the settings. The error is kept in locals and
// thrown only after creatingUser_ has been reset, so a time-out or a failed write does not leave
// the flag set.
engine::Task<void> FirestoreManager::CreateUser() {
  creatingUser_ = true;
  if (GameManagerGod* gm = GameManagerGod::Instance) gm->lastScreen = kVersusWindow;
  std::string problem;
  bool cancelled = false;
  try {
    co_await TaskExtensions::WithTimeout(CreateUserData(), settings.createUserTimeout);
  } catch (const engine::TaskError& e) {
    problem = e.what();
    cancelled = e.cancelled();
  }
  creatingUser_ = false;
  // A cancellation must stay recognisable: the callers in player_records.cpp throw a cancelled
  // error on and merely log the others. Rethrow would keep nothing but the text.
  if (cancelled) throw engine::TaskError(problem, true);
  // On a time-out the creation goes on unobserved and may still land.
  if (!problem.empty()) Rethrow(problem);
  engine::Log::Message("Novo UserData criado" + Prefs::GetString(kUserIdKey));
}

// Waits for the database, writes a new user document and returns the save as stored. The polling
// loop has no limit of its own; CreateUser puts one around the whole call, while LoadUserWithID
// calls this directly.
engine::Task<SaveRequest> FirestoreManager::CreateUserData() {
  while (!Initialized()) co_await TaskHub::Get().Delay(0.1);
  co_await WaitDependencies();
  GameManagerGod* gm = GameManagerGod::Instance;
  // Copied before the write is awaited, so the name, the JSON and the returned save all describe
  // the same moment even if the player data changes meanwhile. Without a game manager a default
  // save is stored.
  const SaveData current = gm != nullptr ? gm->playerData : SaveData{};
  const std::string json = current.ToJson();

  db::DocumentReference doc = Database().Collection("Users").Document();
  engine::Log::Message("Added document with ID: {}.", doc.id());
  // Kept before the write: a creation that times out still owns this id, and the next load
  // finds out whether the document landed.
  Prefs::SetString(kUserIdKey, doc.id());

  const std::optional<std::string> authId = AuthenticationManager::CurrentUserId();
  // "-" stands for "none" in the sign-in id and in the two rankings; it is not ranking JSON, so
  // readers must test for it before they parse. Both times are filled in by the server, not from
  // the device's clock.
  db::WriteFields fields{
      {"DeviceID", engine::App::Get().device().uniqueIdentifier()},
      {"AuthID", authId.value_or("-")},
      {"Name", current.playerName},
      {"Matches", db::Value(db::Value::Array{})},
      {"SaveData", json},
      {"CurrentGlobalRanking", "-"},
      {"CurrentDailyRanking", "-"},
      {"LastSync", FieldValue::ServerTimestamp()},
      {"CreatedAt", FieldValue::ServerTimestamp()},
  };
  std::string problem;
  // A cancellation leaves at once and does not touch userSincronyzed_. Any other task error is
  // held back until the flag is set, then thrown.
  try {
    co_await doc.Set(std::move(fields));
  } catch (const engine::TaskError& e) {
    if (e.cancelled()) throw;
    problem = e.what();
  }
  userSincronyzed_ = true;  // the record exists now, or will be made again at the next load
  if (!problem.empty()) Rethrow(problem);

  // The result is parsed from the same JSON that went into the document, so the caller gets what a
  // later load would read. Its time is the local Now(), because the server's LastSync is not read
  // back here.
  auto parsed = SaveData::FromJson(json);
  if (!parsed)
    throw db::DbException(
        db::InvalidArgument("the save record did not read back: " + parsed.error));
  co_return SaveRequest{Now(), std::move(*parsed.value)};
}

// Wraps the single field in a map, so it passes through the same queue and merging as the other
// overload.
engine::Task<bool> FirestoreManager::UpdateUserFields(std::string field, FieldValue value) {
  db::WriteFields fields;
  fields.emplace(std::move(field), std::move(value));
  co_return co_await UpdateUserFields(std::move(fields));
}

// Queues the fields for the user record and waits for the write that carries them. Gives false
// when there is no user id or the record does not exist; a failed write throws. Callers whose
// fields were merged share one write and therefore one result.
engine::Task<bool> FirestoreManager::UpdateUserFields(db::WriteFields fields) {
  // Taken now: the component may be gone by the time the preamble is through.
  std::shared_ptr<UserUpdates> updates = userUpdates_;
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return false;
  if (fields.contains("LastSync"))
    throw db::DbException(
        db::InvalidArgument("\"LastSync\" is the update's own time; a caller may not set it"));

  std::deque<std::shared_ptr<UserUpdate>>& waiting = updates->waiting;
  engine::Task<bool> written;
  // Only the newest waiting update may take the fields in: joining an older one would move them
  // ahead of updates queued in between. With A being sent and B waiting, a plain C joins B and two
  // writes carry all three. The user must match too, as the id can change between calls.
  if (!waiting.empty() && waiting.back()->userId == *userId &&
      MergeNewer(waiting.back()->fields, fields)) {
    written = waiting.back()->done.task();
  } else {
    auto update = std::make_shared<UserUpdate>();
    update->userId = *userId;
    update->fields = std::move(fields);
    // Taken before the push below moves the pointer into the queue, after which `update` is empty.
    written = update->done.task();
    waiting.push_back(std::move(update));
  }
  // One sender serves the queue at a time, which keeps the writes in order. If one is running, its
  // loop finds the new entry when it tests the queue again.
  if (!updates->sending) TaskExtensions::Forget(SendUserUpdates(updates));
  co_return co_await written;
}

// Sends the queued updates one after the other until none is left. It holds the queue through its
// own shared pointer, so the queue stays alive without the component. A failure goes to the
// callers of that one update and the loop continues with the next.
engine::Task<void> FirestoreManager::SendUserUpdates(std::shared_ptr<UserUpdates> updates) {
  updates->sending = true;
  while (!updates->waiting.empty()) {
    // Removed from the queue before the send is awaited, so a request arriving meanwhile cannot
    // merge into fields that are already on their way.
    std::shared_ptr<UserUpdate> next = std::move(updates->waiting.front());
    updates->waiting.pop_front();
    // Set once the send gave an answer, even if that answer is false for a missing record; it
    // stays empty only when the send threw.
    std::optional<bool> written;
    std::string problem;
    bool cancelled = false;
    try {
      written = co_await SendUserUpdate(next->userId, std::move(next->fields));
    } catch (const engine::TaskError& e) {
      problem = e.what();
      cancelled = e.cancelled();
    }
    // The callers resume here and may ask for more; the loop sends that too.
    if (written)
      next->done.SetResult(*written);
    else if (cancelled)
      next->done.SetCancelled();
    else
      next->done.SetError(problem);
  }
  // Nothing suspends between the last test of the queue and this reset, so a request either is
  // seen by the loop or finds `sending` false and starts a new sender.
  updates->sending = false;
}

// Writes one update in a transaction that first checks that the record exists. False means there
// was no record and nothing was written.
engine::Task<bool> FirestoreManager::SendUserUpdate(std::string userId, db::WriteFields fields) {
  engine::Log::Warning("Usuario sincronizando...");
  const std::string path = "Users/" + userId;
  // Added here so that a merged update gets one stamp for its single write. emplace would keep a
  // value already present, which is why UpdateUserFields refuses a caller's own "LastSync".
  fields.emplace("LastSync", FieldValue::ServerTimestamp());
  // Written only over the version just read: an earlier update that lands late (its answer
  // lost on the way back) finds the record changed and is refused, instead of undoing this
  // one; a change by another writer meanwhile makes this one read again.
  std::function<engine::Task<bool>(db::Transaction&)> update =
      [path, fields](db::Transaction& tx) -> engine::Task<bool> {
    const db::Snapshot current = co_await tx.Get(path);
    if (!current.exists) {
      engine::Log::Error("Usuario não encontrado para inserir o id do match");
      co_return false;
    }
    engine::Log::Warning("Documento encontrado");
    engine::Log::Warning("Dados organizados");
    // The fields are passed as a copy and not moved out, since the transaction may run this body
    // again and needs them intact.
    tx.Update(path, fields);
    co_return true;
  };
  const bool written = co_await Database().RunTransaction(update);
  if (written) engine::Log::Warning("Objetos inseridos");
  co_return written;
}

// Takes a user document over into the game and the preferences. The name, save and time are read
// first, so a record whose save does not parse throws before anything has been changed.
SaveRequest FirestoreManager::ApplyUserRecord(const db::Snapshot& doc) {
  const std::string name = doc.Text("Name");
  auto save = SaveData::FromJson(doc.Text("SaveData"));
  if (!save)
    throw db::DbException(db::InvalidArgument("the field \"SaveData\" of " + doc.path +
                                              " is not a save record: " + save.error));
  const DateTime lastSync = ToDateTime(doc.TimestampField("LastSync"));

  if (GameManagerGod* gm = GameManagerGod::Instance) gm->playerName() = name;
  // A ranking field that is missing or not text is skipped, which leaves the value already in the
  // preferences as it was.
  for (const char* key : {kGlobalRankingKey, kDailyRankingKey}) {
    auto it = doc.fields.find(key);
    if (it != doc.fields.end() && it->second.is(db::Value::Kind::kText))
      Prefs::SetString(key, it->second.text());
  }
  userSincronyzed_ = true;
  return SaveRequest{lastSync, std::move(*save.value)};
}

// Loads the record of the id kept on the device; the result is empty only when there is no such
// id. If the id has no document, a new user is created from the current player data, and
// CreateUserData replaces the stored id with the new one.
engine::Task<std::optional<SaveRequest>> FirestoreManager::LoadUserWithID() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return std::nullopt;
  const db::Snapshot doc = co_await Database().Document("Users/" + *userId).Get();
  if (doc.exists) co_return ApplyUserRecord(doc);
  // The id on the device has no record (an earlier creation whose write never landed).
  co_return co_await Instance->CreateUserData();
}

// Looks a user up by the value of one field. Unlike LoadUserWithID it does not create a user, and
// gives an empty result when the database is not initialized, the query fails or nothing matches.
// A cancellation is still thrown on.
engine::Task<std::optional<SaveRequest>> FirestoreManager::TryToLoadUser(std::string field,
                                                                         db::Value value) {
  if (!Initialized()) {
    engine::Log::Warning(kNotInitialized);
    co_return std::nullopt;
  }
  co_await WaitDependencies();
  engine::Log::Message("Trying to load user from Firebase! field ({})  |  Value ({})", field,
                       value.is(db::Value::Kind::kText) ? value.text() : "(not text)");
  std::vector<db::Snapshot> docs;
  std::string problem;
  try {
    docs = co_await Database().Collection("Users").WhereEqualTo(field, value).Get();
  } catch (const engine::TaskError& e) {
    if (e.cancelled()) throw;
    problem = db::ErrorOf(e).message;
  }
  if (!problem.empty()) {
    engine::Log::Error(problem);
    co_return std::nullopt;
  }
  if (docs.empty()) co_return std::nullopt;
  // Several documents may match; the first one the query returns is used and the others are
  // ignored.
  const db::Snapshot& first = docs.front();
  // From here on the device works under the found user's id, so later loads and updates go to that
  // record.
  Prefs::SetString(kUserIdKey, first.id());
  engine::Log::Message("UserID: {}", first.id());
  co_return ApplyUserRecord(first);
}

// Deletes a user together with the ranking entries and matches the record refers to. All reads
// come first and only collect paths; an error among them throws before anything is deleted. A user
// without a record ends the call with nothing done.
engine::Task<void> FirestoreManager::RemoveOldUser(std::string lastUserID) {
  co_await WaitDependencies();
  db::Client& client = Database();
  const db::Snapshot user = co_await client.Document("Users/" + lastUserID).Get();
  if (!user.exists) co_return;
  std::vector<std::string> doomed{user.path};
  engine::Log::Warning("Removing... usuario encontrado ({})", lastUserID);

  // Any text other than "-" must parse as a ranking, else the removal stops here. For ranking id
  // r1 and user u1 the entry is "Ranking/Global/List/r1/Users/u1".
  const std::string global = user.Text(kGlobalRankingKey);
  if (global != "-") {
    auto info = RankingInfo::FromJson(global);
    if (!info) throw db::DbException(db::InvalidArgument(user.path + " " + info.error));
    const db::Snapshot entry =
        co_await client.Document("Ranking/Global/List/" + info.value->id + "/Users/" + lastUserID)
            .Get();
    if (entry.exists) {
      doomed.push_back(entry.path);
      engine::Log::Warning("Removing... referencia de ranking global encontrada ({})", entry.id());
    }
  }
  // Daily entries lie one level deeper, under a group, and the group's id is known only from this
  // stored JSON.
  const std::string daily = user.Text(kDailyRankingKey);
  if (daily != "-") {
    auto info = RankingInfo::FromJson(daily);
    if (!info) throw db::DbException(db::InvalidArgument(user.path + " " + info.error));
    const db::Snapshot entry = co_await client
                                   .Document("Ranking/Daily/List/" + info.value->id + "/Groups/" +
                                             info.value->group + "/Users/" + lastUserID)
                                   .Get();
    if (entry.exists) {
      doomed.push_back(entry.path);
      engine::Log::Warning("Removing... referencia de ranking diario encontrada ({})", entry.id());
    }
  }
  // A match that is already gone is skipped along with its entry under the level, because the
  // level's id can be read only from the match document.
  for (const std::string& matchId : user.TextArray("Matches")) {
    const db::Snapshot match = co_await client.Document("Matches/" + matchId).Get();
    if (!match.exists) continue;
    doomed.push_back(match.path);
    engine::Log::Warning("Removing... referencia de match encontrada ({})", matchId);
    const db::Snapshot index =
        co_await client.Document("Levels/" + match.Text("LevelID") + "/Matches/" + matchId).Get();
    if (index.exists) doomed.push_back(index.path);
  }

  // The paths are deleted through a single commit instead of one request each, so the user record
  // goes together with what it points to.
  db::WriteBatch batch = client.Batch();
  for (const std::string& path : doomed) batch.Delete(path);
  co_await batch.Commit();
  engine::Log::Warning("Usuario removido do banco de dados");
}

}  // namespace golf
