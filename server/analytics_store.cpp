/*
 * Stores analytics events in SQLite or PostgreSQL behind one interface and counts them by day and
 * name. AnalyticsStore::Open picks the backend from the prefix of the spec and hands it back
 * connected, with its table in place. Both backends guard a single connection with a mutex, write
 * a batch in one transaction and let the (account, key) primary key drop repeats, so a failed
 * batch leaves no rows behind. The SQLite connection stays open for the object's life, while the
 * PostgreSQL one is checked, and reopened if need be, at the start of Append and Summary.
 */
#include "server/analytics_store.hpp"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

namespace golf::server {
namespace {

using namespace golf::db;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The primary key is what makes INSERT OR IGNORE skip a repeated event. The index holds both
// columns that Summary groups by, in the same order.
constexpr const char* kSqliteSchema = R"sql(
CREATE TABLE IF NOT EXISTS analytics_events (
  account TEXT NOT NULL,
  key TEXT NOT NULL,
  day TEXT NOT NULL,
  name TEXT NOT NULL,
  line TEXT NOT NULL,
  received INTEGER NOT NULL,
  PRIMARY KEY (account, key)
);
CREATE INDEX IF NOT EXISTS analytics_by_day ON analytics_events (day, name);
)sql";

// One connection of its own, beside the document store's: analytics traffic is light and never
// shares a transaction with documents.
class SqliteAnalytics final : public AnalyticsStore {
 public:
  // sqlite3_close_v2 accepts null, so an object whose open failed early is destroyed the same way.
  ~SqliteAnalytics() override { sqlite3_close_v2(db_); }

  static Result<std::unique_ptr<AnalyticsStore>> Open(const std::string& file) {
    std::unique_ptr<SqliteAnalytics> s(new SqliteAnalytics);
    // SQLite normally leaves a handle even when opening fails. Message() reads the reason from it,
    // and the destructor closes it when `s` goes out of scope.
    if (sqlite3_open_v2(file.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
      return Unavailable("analytics: cannot open " + file + ": " + s->Message());
    sqlite3_busy_timeout(s->db_, 10000);
    // WAL lets readers go on while a batch is written, and FULL syncs the log at each commit. The
    // schema comes last and uses IF NOT EXISTS, so opening an existing file changes nothing in it.
    for (const char* sql :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", kSqliteSchema})
      if (sqlite3_exec(s->db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Unavailable("analytics: " + file + ": " + s->Message());
    return std::unique_ptr<AnalyticsStore>(std::move(s));
  }

  Result<int64_t> Append(const std::string& account, const std::vector<Event>& events) override {
    std::lock_guard lock(mutex_);
    // Takes the write lock up front, so waiting for another writer happens here under the busy
    // timeout and not in the middle of the batch.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
      return Unavailable("analytics: " + Message());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_,
                       "INSERT OR IGNORE INTO analytics_events (account, key, day, name, line, "
                       "received) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       -1, &st, nullptr);
    int64_t added = 0;
    // A failed prepare leaves `st` null. The loop is then skipped and the error path below reports
    // the reason and rolls back.
    bool ok = st != nullptr;
    const int64_t now = NowMicros();
    for (const Event& e : events) {
      if (!ok) break;
      // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds because `account`
      // and `events` outlive every step of this call.
      sqlite3_bind_text(st, 1, account.data(), static_cast<int>(account.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 3, e.day.data(), static_cast<int>(e.day.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 4, e.name.data(), static_cast<int>(e.name.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 5, e.line.data(), static_cast<int>(e.line.size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 6, now);
      ok = sqlite3_step(st) == SQLITE_DONE;
      // An ignored insert counts as 0 changes. A batch of 3 events of which 1 is already stored
      // therefore gives 2.
      added += sqlite3_changes(db_);
      sqlite3_reset(st);
    }
    // The message is taken before finalize and ROLLBACK, since later calls on the connection
    // replace it.
    std::string why = ok ? std::string() : Message();
    sqlite3_finalize(st);
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return added;
    // `why` is still empty here only when the inserts went through and COMMIT failed.
    if (why.empty()) why = Message();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Unavailable("analytics: " + why);
  }

  Result<std::vector<Count>> Summary() override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT day, name, COUNT(*) FROM analytics_events GROUP BY day, name "
                           "ORDER BY day, name",
                           -1, &st, nullptr) != SQLITE_OK)
      return Unavailable("analytics: " + Message());
    std::vector<Count> out;
    int rc;
    // The loop ends on SQLITE_DONE or on an error. `rc` keeps which one it was, so a partly read
    // result is dropped and not returned as a full count.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                     sqlite3_column_int64(st, 2)});
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Unavailable("analytics: " + Message());
    return out;
  }

 private:
  SqliteAnalytics() = default;
  // The handle is null only when SQLite could not allocate one, hence the fixed text.
  std::string Message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

  // Held for a whole Append or Summary: with one connection, statements of two threads would
  // otherwise land in the same transaction.
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

// The "C" collation compares bytes, as SQLite does by default, so Summary orders its rows alike in
// both backends. The lock in the first line lasts until the transaction opened by Connect() ends.
constexpr const char* kPostgresSchema = R"sql(
SELECT pg_advisory_xact_lock(7271917);
CREATE TABLE IF NOT EXISTS analytics_events (
  account TEXT COLLATE "C" NOT NULL,
  key TEXT COLLATE "C" NOT NULL,
  day TEXT COLLATE "C" NOT NULL,
  name TEXT COLLATE "C" NOT NULL,
  line TEXT NOT NULL,
  received BIGINT NOT NULL,
  PRIMARY KEY (account, key)
);
CREATE INDEX IF NOT EXISTS analytics_by_day ON analytics_events (day, name);
)sql";

// One connection, made again when it breaks.
class PostgresAnalytics final : public AnalyticsStore {
 public:
  explicit PostgresAnalytics(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~PostgresAnalytics() override {
    if (conn_ != nullptr) PQfinish(conn_);
  }

  // Returns at once while libpq believes the connection is good. PQstatus does not probe the
  // server, so a dropped connection shows up as one failed call, and the next call reconnects
  // here. Append and Summary hold mutex_ when they call it; AnalyticsStore::Open calls it before
  // the object is shared.
  Status Connect() {
    if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) return Ok();
    if (conn_ != nullptr) PQfinish(conn_);
    conn_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) return Unavailable(Message());
    // The advisory lock is per transaction: servers starting together create the table once.
    if (auto s = Exec("BEGIN"); !s) return s;
    if (auto s = Exec(kPostgresSchema); !s) {
      (void)Exec("ROLLBACK");
      return s;
    }
    return Exec("COMMIT");
  }

  Result<int64_t> Append(const std::string& account, const std::vector<Event>& events) override {
    std::lock_guard lock(mutex_);
    if (auto s = Connect(); !s) return s.error();
    if (auto s = Exec("BEGIN"); !s) return s.error();
    const std::string now = std::to_string(NowMicros());
    int64_t added = 0;
    for (const Event& e : events) {
      // All six parameters go as text, which is why the time is formatted as digits and cast to
      // bigint in the statement.
      const char* values[] = {account.c_str(), e.key.c_str(),  e.day.c_str(),
                              e.name.c_str(),  e.line.c_str(), now.c_str()};
      PGresult* r = PQexecParams(conn_,
                                 "INSERT INTO analytics_events (account, key, day, name, line, "
                                 "received) VALUES ($1, $2, $3, $4, $5, $6::bigint) "
                                 "ON CONFLICT (account, key) DO NOTHING",
                                 6, nullptr, values, nullptr, nullptr, 0);
      const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      // PQcmdTuples gives "1" for a stored row and "0" for one skipped by ON CONFLICT, so a key
      // repeated within the batch counts once.
      if (ok) added += std::atoll(PQcmdTuples(r));
      PQclear(r);
      if (!ok) {
        // Read before ROLLBACK, because the next command clears the connection's error text.
        const std::string why = Message();
        (void)Exec("ROLLBACK");
        return Unavailable(why);
      }
    }
    if (auto s = Exec("COMMIT"); !s) return s.error();
    return added;
  }

  Result<std::vector<Count>> Summary() override {
    std::lock_guard lock(mutex_);
    if (auto s = Connect(); !s) return s.error();
    PGresult* r = PQexec(conn_,
                         "SELECT day, name, COUNT(*) FROM analytics_events GROUP BY day, name "
                         "ORDER BY day, name");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      // Clearing the result first is fine: the message belongs to the connection, not to the
      // result.
      PQclear(r);
      return Unavailable(Message());
    }
    std::vector<Count> out;
    for (int i = 0; i < PQntuples(r); ++i)
      out.push_back({PQgetvalue(r, i, 0), PQgetvalue(r, i, 1), std::atoll(PQgetvalue(r, i, 2))});
    PQclear(r);
    return out;
  }

 private:
  // For a string of several statements PQexec returns the last result, or the error it stopped at,
  // so one status check covers the whole schema.
  Status Exec(const char* sql) {
    PGresult* r = PQexec(conn_, sql);
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return Unavailable(Message());
    return Ok();
  }
  std::string Message() const {
    std::string m = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return "analytics: PostgreSQL: " + m;
  }

  std::string conninfo_;
  std::mutex mutex_;
  PGconn* conn_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<AnalyticsStore>> AnalyticsStore::Open(const std::string& spec) {
  // "sqlite:" is 7 characters long, so "sqlite:/tmp/a.db" opens "/tmp/a.db".
  if (spec.starts_with("sqlite:")) return SqliteAnalytics::Open(spec.substr(7));
  if (spec.starts_with("postgresql://") || spec.starts_with("postgres://")) {
    auto s = std::make_unique<PostgresAnalytics>(spec);
    // Connecting now reports a wrong address or password at start and not at the first upload. The
    // whole spec is passed on, since libpq reads such URIs itself.
    if (auto c = s->Connect(); !c) return c.error();
    return std::unique_ptr<AnalyticsStore>(std::move(s));
  }
  return InvalidArgument("--store takes sqlite:FILE or postgresql://... (got '" + spec + "')");
}

}  // namespace golf::server
