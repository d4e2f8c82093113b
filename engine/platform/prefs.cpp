/*
 * Stores typed key-value preferences in one SQLite table, or in a map when built without a file.
 * Opening checks the store first: a damaged one is moved aside and a fresh one opened in its
 * place, while other failures throw. The typed getters and setters go through Read and Write;
 * DeleteKey, CopyKey and SameValue use SQL of their own. Operations branch on inMemory before they
 * touch db_, since the map form opens no database. The PlayerPrefs functions forward to the store
 * of the current App.
 */
#include "engine/platform/prefs.hpp"

#include <sqlite3.h>

#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"

namespace engine {

namespace {

// A prepared statement; `ok` is false (and the reason logged) when it could not be prepared,
// for instance on a file that turned unreadable while the game runs.
struct Statement {
  // Stays null when preparing fails; sqlite3_finalize accepts null, so the destructor needs no
  // check.
  sqlite3_stmt* stmt = nullptr;
  bool ok = false;
  Statement(sqlite3* db, const char* sql) {
    ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    if (!ok) Log::Error("Preferences: {}", sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt); }
  // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it take its own copy, so the text may
  // go away before the statement runs.
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
};

// The file holds something other than a store, or a store with broken pages.
bool IsDamage(int code) {
  // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xFF gives 11, which is SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The format has no colons or spaces, so it fits into a file name.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Moves the store and its journal files to "<file>.damaged-<stamp>[-n]"; the kept copy.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const std::string base = file.string() + ".damaged-" + UtcStamp();
  fs::path aside = base;
  std::error_code ec;
  // Two moves within one second share a stamp, so a counter is added until the name is free: the
  // base, then "-1", then "-2".
  for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
  fs::rename(file, aside, ec);
  if (ec)
    throw std::runtime_error("cannot move the damaged preferences " + file.string() + ": " +
                             ec.message());
  // The journal files have to leave with their store, or SQLite could take the old "-wal" for that
  // of the new file. Keeping the suffix after the new name lets the moved copy still find them.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) fs::rename(companion, aside.string() + suffix, ec);
  }
  return aside;
}

}  // namespace

Prefs::Prefs(const std::filesystem::path& file) : file_(file) {
  std::string why;
  OpenResult result = Open(why);
  if (result == OpenResult::Damaged) {
    movedAside_ = MoveAside(file_);
    Log::Error("Preferences {} were damaged ({}); they are kept as {} and a new store is used",
               file_.string(), why, movedAside_->string());
    // The old name is free now, so this creates an empty store. Nothing is moved a second time: if
    // damage is reported again, the throw below ends it.
    result = Open(why);
  }
  if (result != OpenResult::Ok)
    throw std::runtime_error("cannot use preferences " + file_.string() + ": " + why);
}

// Nothing is opened, so the values last only as long as this object.
Prefs::Prefs() : memory_(std::in_place) {}

Prefs::~Prefs() { Close(); }

void Prefs::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Prefs::OpenResult Prefs::Open(std::string& why) {
  // Failures close the connection here, because the destructor does not run when the constructor
  // throws. The message is already a string of its own by then; the text from sqlite3_errmsg would
  // not outlast the connection.
  auto fail = [&](int code, const std::string& what) {
    why = what;
    Close();
    return IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  };
  if (sqlite3_open(file_.c_str(), &db_) != SQLITE_OK) {
    // A failed sqlite3_open usually still hands out a handle, which carries the error and has to
    // be closed. It is null only when there was no memory for it.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
    return fail(code, db_ ? sqlite3_errmsg(db_) : "out of memory");
  }
  // A call that meets another connection's lock retries for up to 2000 ms before it fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // A file that is no database shows itself here, since sqlite3_open does not yet read it. CREATE
  // TABLE IF NOT EXISTS leaves an existing table alone whatever its columns, hence the shape check
  // further down.
  for (const char* sql :
       {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;",
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
        "ival INTEGER, fval REAL, sval TEXT);"}) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      return fail(sqlite3_extended_errcode(db_), msg);
    }
  }
  // Broken pages only show when they are read: look at every page once, at opening.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr) != SQLITE_OK)
    return fail(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
  // A sound store answers with the single row "ok"; otherwise the rows describe problems, and the
  // first is enough to decide.
  const int step = sqlite3_step(check);
  const auto* verdict = step == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
  // Copied before sqlite3_finalize, which frees the column text. The error code below is saved
  // early for the same reason: later calls may replace it.
  const std::string answer = verdict ? reinterpret_cast<const char*>(verdict) : "";
  const int code = sqlite3_extended_errcode(db_);
  sqlite3_finalize(check);
  if (step != SQLITE_ROW) return fail(code, sqlite3_errmsg(db_));
  // The step itself succeeded, so the connection's own code would not count as damage. Passing
  // SQLITE_CORRUPT gets the file moved aside.
  if (answer != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + answer);
  // A table of another shape is another program's file.
  sqlite3_stmt* shape = nullptr;
  // Preparing is enough: it fails when a column is absent, and no row has to be read.
  const int shaped = sqlite3_prepare_v2(
      db_, "SELECT key, type, ival, fval, sval FROM prefs LIMIT 0;", -1, &shape, nullptr);
  sqlite3_finalize(shape);
  // Given as SQLITE_NOTADB so that IsDamage holds and the constructor moves the file aside instead
  // of throwing.
  if (shaped != SQLITE_OK) return fail(SQLITE_NOTADB, sqlite3_errmsg(db_));
  return OpenResult::Ok;
}

// An absent key and a failed statement both give none, so the typed getters answer either with the
// fallback.
std::optional<Prefs::Value> Prefs::Read(const std::string& key) const {
  if (inMemory()) {
    const auto it = memory_->find(key);
    return it == memory_->end() ? std::nullopt : std::optional<Value>(it->second);
  }
  Statement s(db_, "SELECT type, ival, fval, sval FROM prefs WHERE key = ?1;");
  if (!s.ok) return std::nullopt;
  s.Bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
  Value v;
  v.type = static_cast<Type>(sqlite3_column_int(s.stmt, 0));
  v.i = sqlite3_column_int64(s.stmt, 1);
  v.f = sqlite3_column_double(s.stmt, 2);
  // A NULL column gives a null pointer and leaves the text as it was. The length is asked for
  // after the text, because fetching the text may convert the value and change its size.
  if (auto* text = sqlite3_column_text(s.stmt, 3))
    v.s.assign(reinterpret_cast<const char*>(text),
               static_cast<size_t>(sqlite3_column_bytes(s.stmt, 3)));
  return v;
}

bool Prefs::Write(const std::string& key, const Value& v) {
  if (inMemory()) {
    (*memory_)[key] = v;
    return true;
  }
  // The upsert sets all the value columns, so a key that changes type keeps nothing of its earlier
  // row. Numbered parameters let one binding serve both the insert and the update.
  Statement s(db_,
              "INSERT INTO prefs (key, type, ival, fval, sval) VALUES (?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key) DO UPDATE SET type = ?2, ival = ?3, fval = ?4, sval = ?5;");
  if (!s.ok) return false;
  s.Bind(1, key);
  sqlite3_bind_int(s.stmt, 2, static_cast<int>(v.type));
  sqlite3_bind_int64(s.stmt, 3, v.i);
  sqlite3_bind_double(s.stmt, 4, v.f);
  s.Bind(5, v.s);
  // Autocommit: the row is durable (WAL + synchronous=FULL) when step returns.
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    Log::Error("Could not store preference '{}': {}", key, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

int Prefs::GetInt(const std::string& key, int fallback) const {
  auto v = Read(key);
  // The stored type has to match: a key written by SetFloat gives the fallback here, not a
  // converted number.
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
bool Prefs::SetInt(const std::string& key, int value) {
  Value v;
  v.type = Type::Int;
  v.i = value;
  return Write(key, v);
}
bool Prefs::SetFloat(const std::string& key, float value) {
  Value v;
  v.type = Type::Float;
  v.f = value;
  return Write(key, v);
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
  Value v;
  v.type = Type::String;
  v.s = value;
  return Write(key, v);
}
// Looks at no type, so it can be true while a getter of another type returns its fallback.
bool Prefs::HasKey(const std::string& key) const { return Read(key).has_value(); }
bool Prefs::DeleteKey(const std::string& key) {
  if (inMemory()) {
    memory_->erase(key);
    return true;
  }
  // Deleting an absent key also ends in SQLITE_DONE and counts as success, just as in the map.
  Statement s(db_, "DELETE FROM prefs WHERE key = ?1;");
  if (!s.ok) return false;
  s.Bind(1, key);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    Log::Error("Could not delete preference '{}': {}", key, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}
void Prefs::DeleteAll() {
  if (inMemory()) {
    memory_->clear();
    return;
  }
  // There is no return value, so the log is the only sign of a failure.
  if (sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr) != SQLITE_OK)
    Log::Error("Could not clear the preferences: {}", sqlite3_errmsg(db_));
}

bool Prefs::CopyKey(const std::string& from, const std::string& to) {
  // Copying a key onto itself changes nothing; what remains to tell is whether it exists.
  if (from == to) return HasKey(from);
  if (inMemory()) {
    const auto it = memory_->find(from);
    if (it == memory_->end()) return false;
    const Value copy = it->second;
    (*memory_)[to] = copy;
    return true;
  }
  // The row as stored, whatever its type column says: a backup must not go through a typed read.
  Statement s(db_,
              "INSERT INTO prefs (key, type, ival, fval, sval) "
              "SELECT ?2, type, ival, fval, sval FROM prefs WHERE key = ?1 "
              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
              "fval = excluded.fval, sval = excluded.sval;");
  if (!s.ok) return false;
  s.Bind(1, from);
  s.Bind(2, to);
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    Log::Error("Could not copy preference '{}' to '{}': {}", from, to, sqlite3_errmsg(db_));
    return false;
  }
  // The key is unique, so the select yields one row or none. With no source row the statement
  // still ends in SQLITE_DONE but changes 0 rows, which gives false.
  return sqlite3_changes(db_) == 1;
}

bool Prefs::SameValue(const std::string& a, const std::string& b) const {
  if (inMemory()) {
    const auto x = Read(a), y = Read(b);
    return x && y && x->type == y->type && x->i == y->i && x->f == y->f && x->s == y->s;
  }
  // IS treats two NULLs as equal, where = would give NULL. The join has a row only when both keys
  // exist, so an absent key gives false, as in the map branch.
  Statement s(db_,
              "SELECT x.type IS y.type AND x.ival IS y.ival AND x.fval IS y.fval AND "
              "x.sval IS y.sval FROM prefs x, prefs y WHERE x.key = ?1 AND y.key = ?2;");
  if (!s.ok) return false;
  s.Bind(1, a);
  s.Bind(2, b);
  return sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int(s.stmt, 0) == 1;
}

namespace PlayerPrefs {
// The App is asked for on each call, not remembered, so a call reaches the store of the game that
// is current at that moment.
int GetInt(const std::string& key, int fallback) {
  return App::Get().prefs().GetInt(key, fallback);
}
float GetFloat(const std::string& key, float fallback) {
  return App::Get().prefs().GetFloat(key, fallback);
}
std::string GetString(const std::string& key, const std::string& fallback) {
  return App::Get().prefs().GetString(key, fallback);
}
bool SetInt(const std::string& key, int value) { return App::Get().prefs().SetInt(key, value); }
bool SetFloat(const std::string& key, float value) {
  return App::Get().prefs().SetFloat(key, value);
}
bool SetString(const std::string& key, const std::string& value) {
  return App::Get().prefs().SetString(key, value);
}
bool HasKey(const std::string& key) { return App::Get().prefs().HasKey(key); }
bool DeleteKey(const std::string& key) { return App::Get().prefs().DeleteKey(key); }
}  // namespace PlayerPrefs

}  // namespace engine
