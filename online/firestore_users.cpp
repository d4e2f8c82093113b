// The player's user record: "Users"/{UserID}.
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
  throw db::DbException(db::Error::Parse(error));
}

db::Client& Database() {
  db::Client* client = FirestoreManager::db();
  if (client == nullptr) throw db::DbException(db::Unavailable("the database is not started"));
  return *client;
}

}  // namespace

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
  if (cancelled) throw engine::TaskError(problem, true);
  // On a time-out the creation goes on unobserved and may still land.
  if (!problem.empty()) Rethrow(problem);
  engine::Log::Message("Novo UserData criado" + Prefs::GetString(kUserIdKey));
}

engine::Task<SaveRequest> FirestoreManager::CreateUserData() {
  while (!Initialized()) co_await TaskHub::Get().Delay(0.1);
  co_await WaitDependencies();
  GameManagerGod* gm = GameManagerGod::Instance;
  const SaveData current = gm != nullptr ? gm->playerData : SaveData{};
  const std::string json = current.ToJson();

  db::DocumentReference doc = Database().Collection("Users").Document();
  engine::Log::Message("Added document with ID: {}.", doc.id());
  // Kept before the write: a creation that times out still owns this id, and the next load
  // finds out whether the document landed.
  Prefs::SetString(kUserIdKey, doc.id());

  const std::optional<std::string> authId = AuthenticationManager::CurrentUserId();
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
  try {
    co_await doc.Set(std::move(fields));
  } catch (const engine::TaskError& e) {
    if (e.cancelled()) throw;
    problem = e.what();
  }
  userSincronyzed_ = true;  // the record exists now, or will be made again at the next load
  if (!problem.empty()) Rethrow(problem);

  auto parsed = SaveData::FromJson(json);
  if (!parsed)
    throw db::DbException(
        db::InvalidArgument("the save record did not read back: " + parsed.error));
  co_return SaveRequest{Now(), std::move(*parsed.value)};
}

engine::Task<bool> FirestoreManager::UpdateUserFields(std::string field, FieldValue value) {
  db::WriteFields fields;
  fields.emplace(std::move(field), std::move(value));
  co_return co_await UpdateUserFields(std::move(fields));
}

engine::Task<bool> FirestoreManager::UpdateUserFields(db::WriteFields fields) {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return false;
  engine::Log::Warning("Usuario sincronizando...");
  db::DocumentReference doc = Database().Document("Users/" + *userId);
  const db::Snapshot current = co_await doc.Get();
  if (!current.exists) {
    engine::Log::Error("Usuario não encontrado para inserir o id do match");
    co_return false;
  }
  engine::Log::Warning("Documento encontrado");
  if (fields.contains("LastSync"))
    throw db::DbException(
        db::InvalidArgument("\"LastSync\" is the update's own time; a caller may not set it"));
  fields.emplace("LastSync", FieldValue::ServerTimestamp());
  engine::Log::Warning("Dados organizados");
  co_await doc.Update(std::move(fields));
  engine::Log::Warning("Objetos inseridos");
  co_return true;
}

SaveRequest FirestoreManager::ApplyUserRecord(const db::Snapshot& doc) {
  const std::string name = doc.Text("Name");
  auto save = SaveData::FromJson(doc.Text("SaveData"));
  if (!save)
    throw db::DbException(db::InvalidArgument("the field \"SaveData\" of " + doc.path +
                                              " is not a save record: " + save.error));
  const DateTime lastSync = ToDateTime(doc.TimestampField("LastSync"));

  if (GameManagerGod* gm = GameManagerGod::Instance) gm->playerName() = name;
  for (const char* key : {kGlobalRankingKey, kDailyRankingKey}) {
    auto it = doc.fields.find(key);
    if (it != doc.fields.end() && it->second.is(db::Value::Kind::kText))
      Prefs::SetString(key, it->second.text());
  }
  userSincronyzed_ = true;
  return SaveRequest{lastSync, std::move(*save.value)};
}

engine::Task<std::optional<SaveRequest>> FirestoreManager::LoadUserWithID() {
  const std::optional<std::string> userId = co_await StandardPreamble();
  if (!userId) co_return std::nullopt;
  const db::Snapshot doc = co_await Database().Document("Users/" + *userId).Get();
  if (doc.exists) co_return ApplyUserRecord(doc);
  // The id on the device has no record (an earlier creation whose write never landed).
  co_return co_await Instance->CreateUserData();
}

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
  const db::Snapshot& first = docs.front();
  Prefs::SetString(kUserIdKey, first.id());
  engine::Log::Message("UserID: {}", first.id());
  co_return ApplyUserRecord(first);
}

engine::Task<void> FirestoreManager::RemoveOldUser(std::string lastUserID) {
  co_await WaitDependencies();
  db::Client& client = Database();
  const db::Snapshot user = co_await client.Document("Users/" + lastUserID).Get();
  if (!user.exists) co_return;
  std::vector<std::string> doomed{user.path};
  engine::Log::Warning("Removing... usuario encontrado ({})", lastUserID);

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
  for (const std::string& matchId : user.TextArray("Matches")) {
    const db::Snapshot match = co_await client.Document("Matches/" + matchId).Get();
    if (!match.exists) continue;
    doomed.push_back(match.path);
    engine::Log::Warning("Removing... referencia de match encontrada ({})", matchId);
    const db::Snapshot index =
        co_await client.Document("Levels/" + match.Text("LevelID") + "/Matches/" + matchId).Get();
    if (index.exists) doomed.push_back(index.path);
  }

  db::WriteBatch batch = client.Batch();
  for (const std::string& path : doomed) batch.Delete(path);
  co_await batch.Commit();
  engine::Log::Warning("Usuario removido do banco de dados");
}

}  // namespace golf
