/*
 * Keeps documents as rows of a SQLite file and numbers each writing commit. Open prepares the
 * tables and checks the schema; afterwards each operation borrows a Connection from the idle pool,
 * or opens one, and a Lease hands it back at the end of its scope. Reads run single statements,
 * while CommitWith wraps reading, planning and writing in one transaction. Writers take turns on
 * `writer_`, and the one row of store_meta carries the last commit's number and time. Statements
 * must be reset before their connection goes back, since an unfinished read would hold its view of
 * the file open.
 */
#include "online/db/sqlite_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "online/db/codec.hpp"
#include "online/db/commit.hpp"
#include "online/db/path.hpp"

namespace golf::db {
namespace {

// CHECK (id = 1) holds store_meta to one row, and INSERT OR IGNORE leaves its counters alone when
// an existing file is opened. The index has the collection first and the path second, so the rows
// of one collection can be read in path order without a sort.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS store_meta (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  schema_version INTEGER NOT NULL,
  commit_seq INTEGER NOT NULL,
  commit_time INTEGER NOT NULL
);
INSERT OR IGNORE INTO store_meta VALUES (1, 1, 0, 0);
CREATE TABLE IF NOT EXISTS documents (
  path TEXT NOT NULL UNIQUE,
  collection TEXT NOT NULL,
  version INTEGER NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  fields BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, path);
)sql";

// Indexes both kSql and Connection::statements, so a new id needs its SQL at the same position,
// and kStatementCount must stay last.
enum StatementId {
  kGet,
  kCollection,
  kUpsert,
  kDelete,
  kMeta,
  kSetMeta,
  kBegin,
  kBeginRead,
  kCommit,
  kRollback,
  kSubCollections,
  kAllCollections,
  kStatementCount
};

constexpr const char* kSql[kStatementCount] = {
    "SELECT version, create_time, update_time, fields FROM documents WHERE path = ?1",
    "SELECT path, version, create_time, update_time, fields FROM documents "
    "WHERE collection = ?1 ORDER BY path",
    "INSERT INTO documents (path, collection, version, create_time, update_time, fields) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (path) DO UPDATE SET version = excluded.version, "
    "create_time = excluded.create_time, update_time = excluded.update_time, "
    "fields = excluded.fields",
    "DELETE FROM documents WHERE path = ?1",
    "SELECT commit_seq, commit_time FROM store_meta WHERE id = 1",
    "UPDATE store_meta SET commit_seq = ?1, commit_time = ?2 WHERE id = 1",
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SELECT DISTINCT collection FROM documents WHERE collection >= ?1 AND collection < ?2",
    "SELECT DISTINCT collection FROM documents",
};

// Whether a stored document can match the query's filters and holds its order field, read
// from the stored form one field at a time.
Result<bool> Prefilter(const Query& query, std::string_view blob) {
  for (const Query::Equal& e : query.equals) {
    auto v = DecodeField(blob, e.field);
    if (!v) return v.error();
    if (!v.value() || *v.value() != e.value) return false;
  }
  if (query.orderBy) {
    auto v = DecodeField(blob, query.orderBy->field);
    if (!v) return v.error();
    if (!v.value()) return false;
  }
  return true;
}

int64_t Micros(Timestamp t) { return t.time_since_epoch().count(); }
Timestamp FromMicros(int64_t v) { return Timestamp(std::chrono::microseconds(v)); }

}  // namespace

// One SQLite handle with its prepared statements. It is opened with NOMUTEX, so two threads must
// not use it at once; a Lease gives it one holder at a time.
struct SqliteStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* statements[kStatementCount] = {};

  ~Connection() {
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }

  std::string Message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // A prepared statement, reset and ready for binding.
  sqlite3_stmt* Statement(StatementId id) {
    sqlite3_stmt*& s = statements[id];
    if (s == nullptr) {
      // Prepared on first use and kept for the connection's life. The tables must exist by then,
      // which is why Open runs its SQL directly. A failed prepare leaves `s` null, and the next
      // call tries again.
      if (sqlite3_prepare_v3(db, kSql[id], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        return nullptr;
    }
    return s;
  }

  Status Exec(StatementId id) {
    sqlite3_stmt* s = Statement(id);
    if (s == nullptr) return Unavailable(Message());
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
      // Extended result codes are on, and the low byte holds the primary code:
      // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, which is SQLITE_BUSY.
      if ((rc & 0xFF) == SQLITE_BUSY) return Unavailable("the store is busy with another writer");
      return Unavailable(Message());
    }
    return Ok();
  }

  // Gives an empty optional for a document that does not exist, and an error when reading or
  // decoding fails. Called inside a transaction, it sees the rows as that transaction does.
  Result<std::optional<StoredDocument>> Read(const std::string& path) {
    sqlite3_stmt* s = Statement(kGet);
    if (s == nullptr) return Unavailable(Message());
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so `path` must stay unchanged
    // until the step is done.
    sqlite3_bind_text(s, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
      sqlite3_reset(s);
      return std::optional<StoredDocument>{};
    }
    if (rc != SQLITE_ROW) {
      Error e = Unavailable(Message());
      sqlite3_reset(s);
      return e;
    }
    StoredDocument doc;
    doc.version = sqlite3_column_int64(s, 0);
    doc.createTime = FromMicros(sqlite3_column_int64(s, 1));
    doc.updateTime = FromMicros(sqlite3_column_int64(s, 2));
    // The column pointer is no longer valid after the reset, so decoding comes first.
    auto fields = DecodeFields({static_cast<const char*>(sqlite3_column_blob(s, 3)),
                                static_cast<size_t>(sqlite3_column_bytes(s, 3))});
    sqlite3_reset(s);
    if (!fields) return Error{fields.error().code, path + ": " + fields.error().message};
    doc.fields = std::move(fields.value());
    return std::optional<StoredDocument>(std::move(doc));
  }

  // The pair is the last commit's number, then its time in microseconds.
  Result<std::pair<int64_t, int64_t>> Meta() {
    sqlite3_stmt* s = Statement(kMeta);
    if (s == nullptr) return Unavailable(Message());
    Result<std::pair<int64_t, int64_t>> out = Unavailable("the store has no meta row");
    if (sqlite3_step(s) == SQLITE_ROW)
      out = std::pair<int64_t, int64_t>{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
    sqlite3_reset(s);
    return out;
  }

  // An empty `after` deletes the row; otherwise the row is inserted or overwritten. Deleting a
  // path that has no row still succeeds. The caller holds the transaction that makes several
  // changes land together.
  Status Apply(const DocumentChange& change, const std::string& collection) {
    if (!change.after) {
      sqlite3_stmt* s = Statement(kDelete);
      if (s == nullptr) return Unavailable(Message());
      sqlite3_bind_text(s, 1, change.path.data(), static_cast<int>(change.path.size()),
                        SQLITE_STATIC);
      const int rc = sqlite3_step(s);
      sqlite3_reset(s);
      return rc == SQLITE_DONE ? Ok() : Status(Unavailable(Message()));
    }
    sqlite3_stmt* s = Statement(kUpsert);
    if (s == nullptr) return Unavailable(Message());
    const std::string blob = EncodeFields(change.after->fields);
    sqlite3_bind_text(s, 1, change.path.data(), static_cast<int>(change.path.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(s, 2, collection.data(), static_cast<int>(collection.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 3, change.after->version);
    sqlite3_bind_int64(s, 4, Micros(change.after->createTime));
    sqlite3_bind_int64(s, 5, Micros(change.after->updateTime));
    sqlite3_bind_blob(s, 6, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // `blob` dies with this call, and the kept statement would otherwise go on pointing at it.
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? Ok() : Status(Unavailable(Message()));
  }
};

// Gives a connection one holder and puts it back in the pool when that holder's scope ends; a
// moved-from lease holds null and returns nothing. The store pointer is bare, so the store must
// outlive the lease.
class SqliteStore::Lease {
 public:
  Lease(SqliteStore* store, std::unique_ptr<Connection> c) : store_(store), c_(std::move(c)) {}
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&&) noexcept = default;
  ~Lease() {
    if (c_) store_->Return(std::move(c_));
  }
  Connection& operator*() const { return *c_; }
  Connection* operator->() const { return c_.get(); }

 private:
  SqliteStore* store_;
  std::unique_ptr<Connection> c_;
};

SqliteStore::SqliteStore(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(std::move(options)) {}

SqliteStore::~SqliteStore() = default;

Result<std::shared_ptr<SqliteStore>> SqliteStore::Open(const std::filesystem::path& file,
                                                       Options options) {
  std::shared_ptr<SqliteStore> store(new SqliteStore(file, std::move(options)));
  // Connect is called directly, not through Borrow, so a connection to a file that fails the
  // checks below is closed and never reaches the pool.
  auto first = store->Connect();
  if (!first) return first.error();
  Connection& c = *first.value();
  char* error = nullptr;
  // IMMEDIATE takes the write lock before the schema runs, so two processes opening one new file
  // prepare it in turn.
  if (sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, &error) != SQLITE_OK ||
      sqlite3_exec(c.db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : c.Message();
    sqlite3_free(error);
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return Unavailable("cannot prepare " + file.string() + ": " + why);
  }
  sqlite3_stmt* version = nullptr;
  int schema = 0;
  if (sqlite3_prepare_v2(c.db, "SELECT schema_version FROM store_meta WHERE id = 1", -1, &version,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(version) == SQLITE_ROW)
    schema = sqlite3_column_int(version, 0);
  sqlite3_finalize(version);
  if (sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : c.Message();
    sqlite3_free(error);
    return Unavailable("cannot prepare " + file.string() + ": " + why);
  }
  if (schema != kSchemaVersion)
    return Unavailable(file.string() + " holds documents in schema " + std::to_string(schema) +
                       "; this build reads schema " + std::to_string(kSchemaVersion));
  store->Return(std::move(first.value()));
  return store;
}

Result<std::unique_ptr<SqliteStore::Connection>> SqliteStore::Connect() {
  auto c = std::make_unique<Connection>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // `c` owns the handle even when opening fails: SQLite usually hands one out to carry the
  // message, and it must still be closed.
  if (sqlite3_open_v2(file_.c_str(), &c->db, flags, nullptr) != SQLITE_OK)
    return Unavailable("cannot open " + file_.string() + ": " + c->Message());
  sqlite3_busy_timeout(c->db, options_.busyTimeoutMs);
  sqlite3_extended_result_codes(c->db, 1);
  // WAL keeps readers off the writer's back; FULL syncs the log on every commit, so a commit
  // that returned is on the disk.
  std::string mode;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(c->db, "PRAGMA journal_mode = WAL", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  if (mode != "wal")
    return Unavailable("cannot open " + file_.string() + ": " +
                       (mode.empty() ? c->Message() : "it cannot use a write-ahead log"));
  char* error = nullptr;
  // This setting belongs to the connection, not to the file, so each new connection needs it.
  if (sqlite3_exec(c->db, "PRAGMA synchronous = FULL", nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : c->Message();
    sqlite3_free(error);
    return Unavailable("cannot open " + file_.string() + ": " + why);
  }
  return c;
}

Result<SqliteStore::Lease> SqliteStore::Borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(c));
    }
  }
  // Opening happens outside the lock, so a slow open does not hold up threads that can use an idle
  // connection. The pool has no cap: it can grow to the largest number of leases held at once.
  auto c = Connect();
  if (!c) return c.error();
  return Lease(this, std::move(c.value()));
}

void SqliteStore::Return(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
}

Timestamp SqliteStore::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

Result<Snapshot> SqliteStore::Get(const std::string& path) {
  if (auto p = Path::Document(path); !p) return p.error();
  auto c = Borrow();
  if (!c) return c.error();
  auto doc = c.value()->Read(path);
  if (!doc) return doc.error();
  return ToSnapshot(path, std::move(doc.value()));
}

Result<std::vector<Snapshot>> SqliteStore::RunQuery(const Query& query) {
  if (auto s = ValidateQuery(query); !s) return s.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  sqlite3_stmt* s = c.Statement(kCollection);
  if (s == nullptr) return Unavailable(c.Message());
  sqlite3_bind_text(s, 1, query.collection.data(), static_cast<int>(query.collection.size()),
                    SQLITE_STATIC);
  std::vector<Snapshot> docs;
  // Without an order the rows arrive in id order already, so the limit can stop the scan.
  const bool stopEarly = !query.orderBy && query.limit;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::string_view blob(static_cast<const char*>(sqlite3_column_blob(s, 4)),
                                static_cast<size_t>(sqlite3_column_bytes(s, 4)));
    // The filters first, field by field: most rows of a filtered query never need decoding.
    auto passes = Prefilter(query, blob);
    if (passes && !passes.value()) continue;
    std::string path = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!passes) {
      sqlite3_reset(s);
      return Error{passes.error().code, path + ": " + passes.error().message};
    }
    auto fields = DecodeFields(blob);
    if (!fields) {
      sqlite3_reset(s);
      return Error{fields.error().code, path + ": " + fields.error().message};
    }
    if (!Matches(query, fields.value())) continue;
    Snapshot snap;
    snap.path = std::move(path);
    snap.exists = true;
    snap.version = sqlite3_column_int64(s, 1);
    snap.createTime = FromMicros(sqlite3_column_int64(s, 2));
    snap.updateTime = FromMicros(sqlite3_column_int64(s, 3));
    snap.fields = std::move(fields.value());
    docs.push_back(std::move(snap));
    if (stopEarly && docs.size() >= static_cast<size_t>(*query.limit)) break;
  }
  // Stopping early at the limit leaves the loop with SQLITE_ROW, which is a success here.
  const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  sqlite3_reset(s);
  if (failed) return Unavailable(c.Message());
  OrderAndLimit(query, docs);
  return docs;
}

Result<std::vector<std::string>> SqliteStore::ListCollections(const std::string& documentPath) {
  if (!documentPath.empty())
    if (auto p = Path::Document(documentPath); !p) return p.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  // The range picks out the collections below the document: for "users/ann" it runs from
  // "users/ann/" up to, but not including, "users/ann0". That takes in "users/ann/rounds" and
  // leaves out "users/anna/rounds".
  const std::string prefix = documentPath.empty() ? "" : documentPath + "/";
  const std::string end = documentPath.empty() ? "" : documentPath + "0";  // '0' follows '/'
  sqlite3_stmt* s = c.Statement(documentPath.empty() ? kAllCollections : kSubCollections);
  if (s == nullptr) return Unavailable(c.Message());
  if (!documentPath.empty()) {
    sqlite3_bind_text(s, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, end.data(), static_cast<int>(end.size()), SQLITE_STATIC);
  }
  std::vector<std::string> names;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string_view collection = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    collection.remove_prefix(prefix.size());
    // Cuts a deeper collection to its first name: "rounds/r1/holes" gives "rounds", so a
    // collection is listed even when documents exist only further down.
    std::string name(collection.substr(0, collection.find('/')));
    if (names.empty() || names.back() != name) names.push_back(std::move(name));
  }
  const bool failed = rc != SQLITE_DONE;
  sqlite3_reset(s);
  if (failed) return Unavailable(c.Message());
  // The statements have no ORDER BY, so repeats need not be adjacent and the neighbour test above
  // can miss some. Sorting lets unique catch the rest.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

Result<CommitResult> SqliteStore::Commit(const CommitRequest& commit) {
  return CommitWith(commit, nullptr);
}

Result<CommitResult> SqliteStore::CommitChecked(const CommitRequest& commit,
                                                const CommitCheck& check) {
  return CommitWith(commit, &check);
}

// Runs one commit: begin, read the meta row, run the check, plan, apply, record the new number,
// commit. A failure after the begin is followed by a rollback. A request without writes takes no
// writer's turn and reports the number and time of the last commit.
Result<CommitResult> SqliteStore::CommitWith(const CommitRequest& commit,
                                             const CommitCheck* check) {
  // Refuse what can never apply before taking the write lock.
  if (auto s = ValidateCommit(commit); !s) return s.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  const bool writes = !commit.writes.empty();
  std::unique_lock<std::mutex> turn(writer_, std::defer_lock);
  // Writers of this store queue here instead of competing for SQLite's lock, where waiting is
  // bounded by the busy timeout.
  if (writes) turn.lock();
  // BEGIN IMMEDIATE takes the write lock before the first read, so the documents and counter read
  // below cannot change under a writing commit. Plain BEGIN gives a read-only request one
  // consistent view.
  if (auto s = c.Exec(writes ? kBegin : kBeginRead); !s) return s.error();

  // The connection goes back to the pool on return, and one left inside a transaction would refuse
  // the next BEGIN.
  auto fail = [&c](Error e) -> Result<CommitResult> {
    (void)c.Exec(kRollback);
    return e;
  };
  auto meta = c.Meta();
  if (!meta) return fail(meta.error());
  const auto [lastSeq, lastTime] = meta.value();
  // With lastSeq at 41, a writing commit becomes 42 and a read-only one reports 41.
  const int64_t version = writes ? lastSeq + 1 : lastSeq;
  // Commit times rise strictly even if the clock stands still or steps back: lastTime 1000 and a
  // clock at 990 give 1001.
  const Timestamp now = writes ? std::max(Now(), FromMicros(lastTime + 1)) : FromMicros(lastTime);

  // Reads inside the commit see the rows as this transaction holds them.
  StoredLookup lookup = [&c](const std::string& path) { return c.Read(path); };
  // The check runs inside the transaction and before planning, so what it read still holds when a
  // writing commit lands.
  if (check != nullptr && *check)
    if (auto s = (*check)(lookup); !s) return fail(s.error());
  auto plan = PlanCommit(commit, lookup, version, now);
  if (!plan) return fail(plan.error());
  for (const DocumentChange& change : plan.value()) {
    const std::string collection = change.path.substr(0, change.path.rfind('/'));
    if (auto s = c.Apply(change, collection); !s) return fail(s.error());
  }
  if (writes) {
    // Saved in the same transaction as the documents, so the counter and the rows cannot drift
    // apart.
    sqlite3_stmt* s = c.Statement(kSetMeta);
    if (s == nullptr) return fail(Unavailable(c.Message()));
    sqlite3_bind_int64(s, 1, version);
    sqlite3_bind_int64(s, 2, Micros(now));
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return fail(Unavailable(c.Message()));
  }
  if (auto s = c.Exec(kCommit); !s) return fail(s.error());
  return CommitResult{version, now};
}

Result<int64_t> SqliteStore::LastCommit() {
  auto lease = Borrow();
  if (!lease) return lease.error();
  auto meta = lease.value()->Meta();
  if (!meta) return meta.error();
  return meta.value().first;
}

}  // namespace golf::db
