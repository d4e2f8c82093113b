#include "engine/platform/prefs.hpp"

#include <sqlite3.h>

#include <stdexcept>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {
void Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt); }
};
}  // namespace

Prefs::Prefs(const std::filesystem::path& file) : file_(file) {
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open preferences " + file.string() + ": " + msg);
  }
  try {
    sqlite3_busy_timeout(db_, 2000);
    Exec(db_, "PRAGMA journal_mode=WAL;");
    Exec(db_, "PRAGMA synchronous=FULL;");
    Exec(db_,
         "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
         "ival INTEGER, fval REAL, sval TEXT);");
  } catch (const std::exception& e) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot use preferences " + file.string() + ": " + e.what());
  }
}

Prefs::~Prefs() {
  if (db_) sqlite3_close(db_);
}

std::optional<Prefs::Value> Prefs::Read(const std::string& key) const {
  Statement s(db_, "SELECT type, ival, fval, sval FROM prefs WHERE key = ?1;");
  sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  Value v;
  v.type = static_cast<Type>(sqlite3_column_int(s.stmt, 0));
  v.i = sqlite3_column_int64(s.stmt, 1);
  v.f = sqlite3_column_double(s.stmt, 2);
  if (auto* text = sqlite3_column_text(s.stmt, 3))
    v.s.assign(reinterpret_cast<const char*>(text),
               static_cast<size_t>(sqlite3_column_bytes(s.stmt, 3)));
  return v;
}

void Prefs::Write(const std::string& key, const Value& v) {
  Statement s(db_,
              "INSERT INTO prefs (key, type, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key) DO UPDATE SET type = ?2, ival = ?3, fval = ?4, sval = ?5;");
  sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.stmt, 2, static_cast<int>(v.type));
  sqlite3_bind_int64(s.stmt, 3, v.i);
  sqlite3_bind_double(s.stmt, 4, v.f);
  sqlite3_bind_text(s.stmt, 5, v.s.c_str(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
  // Autocommit: the row is durable (WAL + synchronous=FULL) when step returns.
  if (sqlite3_step(s.stmt) != SQLITE_DONE)
    Log::Error("Could not store preference '{}': {}", key, sqlite3_errmsg(db_));
}

int Prefs::GetInt(const std::string& key, int fallback) const {
  auto v = Read(key);
  return v && v->type == Type::Int ? static_cast<int>(v->i) : fallback;
}
float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto v = Read(key);
  return v && v->type == Type::Float ? static_cast<float>(v->f) : fallback;
}
std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
  auto v = Read(key);
  return v && v->type == Type::String ? v->s : fallback;
}
void Prefs::SetInt(const std::string& key, int value) {
  Value v;
  v.type = Type::Int;
  v.i = value;
  Write(key, v);
}
void Prefs::SetFloat(const std::string& key, float value) {
  Value v;
  v.type = Type::Float;
  v.f = value;
  Write(key, v);
}
void Prefs::SetString(const std::string& key, const std::string& value) {
  Value v;
  v.type = Type::String;
  v.s = value;
  Write(key, v);
}
bool Prefs::HasKey(const std::string& key) const { return Read(key).has_value(); }
void Prefs::DeleteKey(const std::string& key) {
  Statement s(db_, "DELETE FROM prefs WHERE key = ?1;");
  sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(s.stmt);
}
void Prefs::DeleteAll() { Exec(db_, "DELETE FROM prefs;"); }

namespace PlayerPrefs {
int GetInt(const std::string& key, int fallback) {
  return App::Get().prefs().GetInt(key, fallback);
}
float GetFloat(const std::string& key, float fallback) {
  return App::Get().prefs().GetFloat(key, fallback);
}
std::string GetString(const std::string& key, const std::string& fallback) {
  return App::Get().prefs().GetString(key, fallback);
}
void SetInt(const std::string& key, int value) { App::Get().prefs().SetInt(key, value); }
void SetFloat(const std::string& key, float value) { App::Get().prefs().SetFloat(key, value); }
void SetString(const std::string& key, const std::string& value) {
  App::Get().prefs().SetString(key, value);
}
bool HasKey(const std::string& key) { return App::Get().prefs().HasKey(key); }
void DeleteKey(const std::string& key) { App::Get().prefs().DeleteKey(key); }
}  // namespace PlayerPrefs

}  // namespace engine
