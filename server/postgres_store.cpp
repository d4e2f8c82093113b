/*
 * Keeps documents in PostgreSQL, with a pool of connections, atomic commits and wake-ups between
 * servers. Public calls borrow a connection through a Lease, prepare the statements on it once and
 * give it back when the Lease ends. Commits lock their documents, take a version from a sequence,
 * apply the planned changes and run again after a collision. Each successful commit with writes
 * flags the notifier thread, which sends NOTIFY; listener threads of the servers on that database
 * receive it and call their wake function. Both threads use connections outside the pool.
 */
#include "server/postgres_store.hpp"

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>

#include "online/db/codec.hpp"
#include "online/db/commit.hpp"
#include "online/db/ids.hpp"
#include "online/db/path.hpp"

namespace golf::server {
namespace {

using namespace golf::db;

// Bytewise ("C") collation, so that ids order as in every other store.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS store_meta (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  schema_version INTEGER NOT NULL
);
INSERT INTO store_meta VALUES (1, 1) ON CONFLICT (id) DO NOTHING;
CREATE SEQUENCE IF NOT EXISTS commit_seq;
CREATE TABLE IF NOT EXISTS documents (
  path TEXT COLLATE "C" PRIMARY KEY,
  collection TEXT COLLATE "C" NOT NULL,
  version BIGINT NOT NULL,
  create_time BIGINT NOT NULL,
  update_time BIGINT NOT NULL,
  fields BYTEA NOT NULL
);
CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection, path);
)sql";

struct Statement {
  const char* name;
  const char* sql;
  int params;
};

// The values index kStatements, so the two lists must keep the same order. kStatementCount stays
// last because it sizes the table.
enum StatementId {
  kGet,
  kGetForUpdate,
  kGetForShare,
  kCollection,
  kInsert,
  kUpdate,
  kDelete,
  kNextVersion,
  kLastVersion,
  kSubCollections,
  kAllCollections,
  kStatementCount
};

// FOR UPDATE keeps other writers and lockers off a row until the transaction ends, while FOR SHARE
// lets several commits hold the same row they only read. "last_version" tests is_called because a
// fresh sequence already shows 1 as last_value before any number is drawn; the answer is then 0.
constexpr Statement kStatements[kStatementCount] = {
    {"get", "SELECT version, create_time, update_time, fields FROM documents WHERE path = $1", 1},
    {"get_lock",
     "SELECT version, create_time, update_time, fields FROM documents WHERE path = $1 FOR UPDATE",
     1},
    {"get_share",
     "SELECT version, create_time, update_time, fields FROM documents WHERE path = $1 FOR SHARE",
     1},
    {"collection",
     "SELECT path, version, create_time, update_time, fields FROM documents WHERE collection = $1 "
     "ORDER BY path",
     1},
    {"insert",
     "INSERT INTO documents (path, collection, version, create_time, update_time, fields) "
     "VALUES ($1, $2, $3, $4, $5, $6)",
     6},
    {"update",
     "UPDATE documents SET version = $3, create_time = $4, update_time = $5, fields = $6 "
     "WHERE path = $1 AND collection = $2",
     6},
    {"delete", "DELETE FROM documents WHERE path = $1", 1},
    {"next_version", "SELECT nextval('commit_seq')", 0},
    {"last_version", "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM commit_seq", 0},
    {"sub_collections",
     "SELECT DISTINCT collection FROM documents WHERE collection >= $1 AND collection < $2", 2},
    {"all_collections", "SELECT DISTINCT collection FROM documents", 0},
};

// Times are stored as whole microseconds since the clock's epoch, the unit Timestamp counts in.
int64_t Micros(Timestamp t) { return t.time_since_epoch().count(); }
Timestamp FromMicros(int64_t v) { return Timestamp(std::chrono::microseconds(v)); }

int64_t ReadInt64(const PGresult* r, int row, int col) {
  // Binary results: big-endian.
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
  uint64_t v = 0;
  // Shifts in one byte at a time, highest first: final bytes 0x01 0x2C give 1 * 256 + 44 = 300.
  // The column must be a BIGINT fetched in binary form.
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

// Parameters travel as text even though results come back in binary.
std::string Int64Text(int64_t v) { return std::to_string(v); }

// SQLSTATEs after which the whole commit may simply run again.
bool Retryable(const char* state) {
  if (state == nullptr) return false;
  return std::strcmp(state, "40001") == 0 ||  // serialization failure
         std::strcmp(state, "40P01") == 0 ||  // deadlock
         std::strcmp(state, "23505") == 0;    // another commit created the same document
}

}  // namespace

struct PostgresStore::Connection {
  PGconn* conn = nullptr;
  // Prepared statements live in the server session, so the flag belongs to the connection and
  // starts false on each new one.
  bool prepared = false;
  ~Connection() {
    if (conn != nullptr) PQfinish(conn);
  }
  std::string Message() const {
    std::string m = conn ? PQerrorMessage(conn) : "out of memory";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return "PostgreSQL: " + m;
  }
  // Tells only what libpq has noticed so far: a connection dropped while idle looks fine until a
  // command on it fails.
  bool Broken() const { return conn == nullptr || PQstatus(conn) != CONNECTION_OK; }

  // Owns one result. Copying is off because two owners would clear it twice; PQclear accepts null,
  // so an unused Res is fine.
  struct Res {
    PGresult* r = nullptr;
    ~Res() { PQclear(r); }
    Res() = default;
    Res(const Res&) = delete;
    Res& operator=(const Res&) = delete;
  };

  Status Simple(const char* sql) {
    Res res;
    res.r = PQexec(conn, sql);
    const ExecStatusType st = PQresultStatus(res.r);
    // Accepts rows as well as plain completion, since a SELECT such as the advisory lock returns a
    // row.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return Unavailable(Message());
    return Ok();
  }

  Status Prepare() {
    if (prepared) return Ok();
    // Runs on first use of a connection, not in Connect(), so the notifier and listener
    // connections skip it. Every caller of Run or Read must have called it first.
    for (const Statement& s : kStatements) {
      Res res;
      res.r = PQprepare(conn, s.name, s.sql, s.params, nullptr);
      if (PQresultStatus(res.r) != PGRES_COMMAND_OK) return Unavailable(Message());
    }
    prepared = true;
    return Ok();
  }

  // Runs a prepared statement: text parameters except the last when `lastBinary`; binary
  // results. libpq reads a text parameter up to its NUL, so each must view a whole string.
  PGresult* Run(StatementId id, std::initializer_list<std::string_view> params,
                bool lastBinary = false) {
    constexpr size_t kMaxParams = 6;
    const char* values[kMaxParams];
    int lengths[kMaxParams], formats[kMaxParams];
    size_t n = 0;
    for (std::string_view p : params) {
      // A null result reads as a fatal error in PQresultStatus, so callers handle it like any
      // failed statement.
      if (n == kMaxParams) return nullptr;  // no statement takes more
      values[n] = p.data();
      lengths[n] = static_cast<int>(p.size());
      // For an insert with six parameters, only index 5, the encoded fields, is marked binary;
      // those bytes may hold NULs that text form would cut at.
      formats[n] = lastBinary && n + 1 == params.size() ? 1 : 0;
      ++n;
    }
    return PQexecPrepared(conn, kStatements[id].name, static_cast<int>(n), values, lengths, formats,
                          1);
  }

  // Returns an empty optional for a missing document and an error only when the query or the
  // decoding fails. `state`, when given, receives the SQLSTATE, from which CommitOnce decides
  // whether to run again.
  Result<std::optional<StoredDocument>> Read(const std::string& path, StatementId how,
                                             std::string* state) {
    Res res;
    res.r = Run(how, {path});
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK) {
      if (state != nullptr) {
        const char* s = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
        *state = s ? s : "";
      }
      return Unavailable(Message());
    }
    if (PQntuples(res.r) == 0) return std::optional<StoredDocument>{};
    StoredDocument doc;
    doc.version = ReadInt64(res.r, 0, 0);
    doc.createTime = FromMicros(ReadInt64(res.r, 0, 1));
    doc.updateTime = FromMicros(ReadInt64(res.r, 0, 2));
    auto fields =
        DecodeFields({PQgetvalue(res.r, 0, 3), static_cast<size_t>(PQgetlength(res.r, 0, 3))});
    // Adds the path, so that a damaged document can be found from the message.
    if (!fields) return Error{fields.error().code, path + ": " + fields.error().message};
    doc.fields = std::move(fields.value());
    return std::optional<StoredDocument>(std::move(doc));
  }
};

// Gives its connection back to the pool on every way out of a scope. Moving empties the source, so
// just one Lease returns it, and a Lease must end before its store does.
class PostgresStore::Lease {
 public:
  Lease(PostgresStore* store, std::unique_ptr<Connection> c) : store_(store), c_(std::move(c)) {}
  Lease(Lease&&) noexcept = default;
  Lease& operator=(Lease&&) noexcept = default;
  ~Lease() {
    if (c_) store_->Return(std::move(c_));
  }
  Connection* operator->() const { return c_.get(); }
  Connection& operator*() const { return *c_; }

 private:
  PostgresStore* store_;
  std::unique_ptr<Connection> c_;
};

PostgresStore::PostgresStore(std::string conninfo, Options options)
    : conninfo_(std::move(conninfo)), options_(options) {}

PostgresStore::~PostgresStore() {
  // Set before the threads are woken, since both test it after waking. The pending flag is needed
  // too, because the notifier's wait ignores a wake-up without it.
  stopping_ = true;
  {
    std::lock_guard lock(notifyMutex_);
    notifyPending_ = true;
  }
  notifyWanted_.notify_one();
  if (notifier_.joinable()) notifier_.join();
  if (wakeFd_[1] >= 0) {
    // A byte in the pipe ends the listener's poll at once instead of after its one-second timeout.
    const char b = 1;
    (void)!::write(wakeFd_[1], &b, 1);
  }
  if (listener_.joinable()) listener_.join();
  // Closed only after the join, because the listener polls the read end until it leaves its loop.
  for (int fd : wakeFd_)
    if (fd >= 0) ::close(fd);
}

// Does not touch open_: Borrow and Open do the counting for pooled connections, and the two
// background threads stay uncounted.
Result<std::unique_ptr<PostgresStore::Connection>> PostgresStore::Connect() {
  auto c = std::make_unique<Connection>();
  c->conn = PQconnectdb(conninfo_.c_str());
  if (c->Broken()) return Unavailable("cannot connect to the database: " + c->Message());
  return c;
}

Result<std::shared_ptr<PostgresStore>> PostgresStore::Open(const std::string& conninfo,
                                                           Options options) {
  std::shared_ptr<PostgresStore> store(new PostgresStore(conninfo, options));
  auto first = store->Connect();
  if (!first) return first.error();
  Connection& c = *first.value();
  // Two servers starting at once create the schema one after the other.
  if (auto s = c.Simple("BEGIN"); !s) return s.error();
  // Held until the transaction ends, so a second server waits here and then finds the tables
  // already made.
  if (auto s = c.Simple("SELECT pg_advisory_xact_lock(7261001)"); !s) return s.error();
  if (auto s = c.Simple(kSchema); !s) {
    (void)c.Simple("ROLLBACK");
    return Unavailable("cannot prepare the schema: " + s.error().message);
  }
  // Stays 0 if the row cannot be read, which then fails the version check below instead of passing
  // as a match.
  int schema = 0;
  {
    Connection::Res res;
    res.r = PQexec(c.conn, "SELECT schema_version FROM store_meta WHERE id = 1");
    if (PQresultStatus(res.r) == PGRES_TUPLES_OK && PQntuples(res.r) == 1)
      schema = std::atoi(PQgetvalue(res.r, 0, 0));
  }
  if (auto s = c.Simple("COMMIT"); !s) return s.error();
  if (schema != kSchemaVersion)
    return Unavailable("the database holds documents in schema " + std::to_string(schema) +
                       "; this build reads schema " + std::to_string(kSchemaVersion));
  // The connection used for the schema becomes the first pooled one, so it is counted before
  // Return puts it among the idle ones.
  store->open_ = 1;
  store->Return(std::move(first.value()));
  // Captures a plain pointer on purpose: a shared_ptr held by the thread would keep the store
  // alive and its destructor, which stops the thread, would not run.
  store->notifier_ = std::thread([raw = store.get()] { raw->NotifyLoop(); });
  return store;
}

Result<PostgresStore::Lease> PostgresStore::Borrow() {
  std::unique_lock lock(mutex_);
  // Waits without a time limit for an idle connection or room for a new one. Code that holds a
  // Lease must not borrow again: with maxConnections at 1 it would wait for itself.
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < options_.maxConnections; });
  if (!idle_.empty()) {
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return Lease(this, std::move(c));
  }
  // Reserves the place before unlocking, so other threads can use the pool during a slow connect
  // and the limit still holds.
  ++open_;
  lock.unlock();
  auto c = Connect();
  if (!c) {
    std::lock_guard relock(mutex_);
    // Gives the reserved place back and wakes a waiter, which may now try to connect itself.
    --open_;
    returned_.notify_one();
    return c.error();
  }
  return Lease(this, std::move(c.value()));
}

void PostgresStore::Return(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  // A connection the server dropped is not reused; the next borrower opens a new one.
  if (c->Broken())
    --open_;
  else
    idle_.push_back(std::move(c));
  // Notifies in both cases: a waiter can go on with an idle connection or with the place a broken
  // one freed.
  returned_.notify_one();
}

Result<Snapshot> PostgresStore::Get(const std::string& path) {
  // A malformed path is refused before a connection is taken.
  if (auto p = Path::Document(path); !p) return p.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  if (auto s = c.Prepare(); !s) return s.error();
  auto doc = c.Read(path, kGet, nullptr);
  if (!doc) return doc.error();
  return ToSnapshot(path, std::move(doc.value()));
}

Result<std::vector<Snapshot>> PostgresStore::RunQuery(const Query& query) {
  if (auto s = ValidateQuery(query); !s) return s.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  if (auto s = c.Prepare(); !s) return s.error();
  Connection::Res res;
  // Loads the whole collection and filters here, so the cost grows with the collection and not
  // with the number of matches.
  res.r = c.Run(kCollection, {query.collection});
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK) return Unavailable(c.Message());
  std::vector<Snapshot> docs;
  const int rows = PQntuples(res.r);
  for (int i = 0; i < rows; ++i) {
    const std::string_view blob(PQgetvalue(res.r, i, 4),
                                static_cast<size_t>(PQgetlength(res.r, i, 4)));
    std::string path(PQgetvalue(res.r, i, 0), static_cast<size_t>(PQgetlength(res.r, i, 0)));
    auto fields = DecodeFields(blob);
    if (!fields) return Error{fields.error().code, path + ": " + fields.error().message};
    if (!Matches(query, fields.value())) continue;
    Snapshot snap;
    snap.path = std::move(path);
    snap.exists = true;
    snap.version = ReadInt64(res.r, i, 1);
    snap.createTime = FromMicros(ReadInt64(res.r, i, 2));
    snap.updateTime = FromMicros(ReadInt64(res.r, i, 3));
    snap.fields = std::move(fields.value());
    docs.push_back(std::move(snap));
  }
  // The limit comes after filtering and ordering. Stopping the loop early would keep the first
  // matches by path instead of the first in the query's order.
  OrderAndLimit(query, docs);
  return docs;
}

Result<std::vector<std::string>> PostgresStore::ListCollections(const std::string& documentPath) {
  if (!documentPath.empty())
    if (auto p = Path::Document(documentPath); !p) return p.error();
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  if (auto s = c.Prepare(); !s) return s.error();
  const std::string prefix = documentPath.empty() ? "" : documentPath + "/";
  // The range from "players/p1/" up to "players/p10" holds exactly the collections that start with
  // "players/p1/". Those of document "players/p10" sort at or after the end and stay out. This
  // needs the bytewise collation of the column.
  const std::string end = documentPath.empty() ? "" : documentPath + "0";  // '0' follows '/'
  Connection::Res res;
  res.r = documentPath.empty() ? c.Run(kAllCollections, {}) : c.Run(kSubCollections, {prefix, end});
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK) return Unavailable(c.Message());
  std::vector<std::string> names;
  for (int i = 0; i < PQntuples(res.r); ++i) {
    std::string_view collection(PQgetvalue(res.r, i, 0),
                                static_cast<size_t>(PQgetlength(res.r, i, 0)));
    collection.remove_prefix(prefix.size());
    // Keeps the next path segment only: below "players/p1", both "players/p1/runs" and
    // "players/p1/runs/r1/shots" give "runs". The sort and unique that follow remove such repeats.
    names.emplace_back(collection.substr(0, collection.find('/')));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Makes one attempt in one transaction. `retry` is set when the failure was a collision after
// which the same request may succeed; the caller owns the loop.
Result<CommitResult> PostgresStore::CommitOnce(Connection& c, const CommitRequest& commit,
                                               const CommitCheck* check, bool& retry) {
  retry = false;
  std::string state;
  // Ends the transaction and judges the last SQLSTATE. An error that did not come from the
  // database leaves `state` empty and so is not retried. The Error is built before the rollback,
  // which would replace the connection's message.
  auto fail = [&](Error e) -> Result<CommitResult> {
    (void)c.Simple("ROLLBACK");
    retry = Retryable(state.c_str());
    return e;
  };
  if (auto s = c.Simple("BEGIN"); !s) return s.error();
  // A commit with preconditions only takes no row locks and draws no new version; it reports the
  // last one.
  const bool writes = !commit.writes.empty();
  // Lock every document the commit touches first, in path order (so two commits never wait on
  // each other crosswise), then take the version: a later commit of the same documents waits
  // for this one and so gets a higher number.
  std::set<std::string, std::less<>> paths;
  for (const Write& w : commit.writes) paths.insert(w.path);
  for (const Precondition& p : commit.preconditions) paths.insert(p.path);
  std::map<std::string, std::optional<StoredDocument>, std::less<>> rows;
  for (const std::string& path : paths) {
    // A missing document has no row to lock, so two commits may both plan to create it. The slower
    // insert then fails with 23505 and is retried, this time finding the row.
    auto doc = c.Read(path, writes ? kGetForUpdate : kGet, &state);
    if (!doc) return fail(doc.error());
    rows.emplace(path, std::move(doc.value()));
  }
  if (check != nullptr && *check) {
    StoredLookup read = [&](const std::string& path) -> Result<std::optional<StoredDocument>> {
      // A document already read comes from `rows`, so the check and the plan judge the same state.
      if (auto it = rows.find(path); it != rows.end()) return it->second;
      // Documents that only the check looks at are share-locked, so what it decided on cannot
      // change before COMMIT. They are locked as the check asks for them, outside the path order,
      // so a deadlock is possible and ends in a retry.
      auto doc = c.Read(path, writes ? kGetForShare : kGet, &state);
      if (!doc) return doc.error();
      rows.emplace(path, doc.value());
      return doc;
    };
    if (auto s = (*check)(read); !s) return fail(s.error());
  }
  int64_t version = 0;
  {
    Connection::Res res;
    // Sequence numbers are not rolled back, so a failed commit leaves a gap: versions rise but
    // need not be consecutive.
    res.r = c.Run(writes ? kNextVersion : kLastVersion, {});
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK || PQntuples(res.r) != 1)
      return fail(Unavailable(c.Message()));
    version = ReadInt64(res.r, 0, 0);
  }
  const Timestamp now =
      std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  StoredLookup lookup = [&rows](const std::string& path) -> Result<std::optional<StoredDocument>> {
    // at() throws for a path that was not read, so the plan may look up only documents named in
    // the commit or seen by the check.
    return rows.at(path);
  };
  auto plan = PlanCommit(commit, lookup, version, now);
  if (!plan) return fail(plan.error());
  for (const DocumentChange& change : plan.value()) {
    // Tells an update from an insert by the row read under lock, not by what the request says.
    const bool was = rows.at(change.path).has_value();
    Connection::Res res;
    if (!change.after) {
      // Deleting a document that does not exist needs no statement.
      if (!was) continue;
      res.r = c.Run(kDelete, {change.path});
    } else {
      const StoredDocument& d = *change.after;
      // The collection is the path up to its last '/': "players/p1" belongs to "players". The
      // temporary strings live until the full statement ends, so the views given to Run stay valid
      // during the call.
      res.r = c.Run(was ? kUpdate : kInsert,
                    {change.path, change.path.substr(0, change.path.rfind('/')),
                     Int64Text(d.version), Int64Text(Micros(d.createTime)),
                     Int64Text(Micros(d.updateTime)), EncodeFields(d.fields)},
                    true);
    }
    if (PQresultStatus(res.r) != PGRES_COMMAND_OK) {
      const char* s = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
      state = s ? s : "";
      return fail(Unavailable(c.Message()));
    }
  }
  Connection::Res res;
  // COMMIT can itself report a collision, so its SQLSTATE is judged like that of a write. No
  // rollback is needed, as the transaction is over either way.
  res.r = PQexec(c.conn, "COMMIT");
  if (PQresultStatus(res.r) != PGRES_COMMAND_OK) {
    const char* s = PQresultErrorField(res.r, PG_DIAG_SQLSTATE);
    state = s ? s : "";
    retry = Retryable(state.c_str());
    return Unavailable(c.Message());
  }
  return CommitResult{version, now};
}

Result<CommitResult> PostgresStore::Commit(const CommitRequest& commit) {
  return CommitWith(commit, nullptr);
}

Result<CommitResult> PostgresStore::CommitChecked(const CommitRequest& commit,
                                                  const CommitCheck& check) {
  return CommitWith(commit, &check);
}

Result<CommitResult> PostgresStore::CommitWith(const CommitRequest& commit,
                                               const CommitCheck* check) {
  // Checked once, before the loop, because an invalid request stays invalid however often it is
  // run.
  if (auto s = ValidateCommit(commit); !s) return s.error();
  Error last = Unavailable("the commit did not run");
  for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
    auto lease = Borrow();
    if (!lease) return lease.error();
    Connection& c = *lease.value();
    if (auto s = c.Prepare(); !s) return s.error();
    bool retry = false;
    auto done = CommitOnce(c, commit, check, retry);
    if (done) {
      // Without writes nothing changed, so nobody needs waking.
      if (!commit.writes.empty()) {
        {
          std::lock_guard lock(notifyMutex_);
          // A flag and not a counter: several commits made before the notifier wakes share one
          // NOTIFY, which is enough because the message carries no details.
          notifyPending_ = true;
        }
        notifyWanted_.notify_one();
      }
      return done;
    }
    // Failed preconditions, refused checks and lost connections go straight back to the caller.
    if (!retry) return done.error();
    last = done.error();
    // Contenders spread out before they try again.
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<int64_t>(200.0 * (1 << std::min(attempt, 6)) * (0.5 + RandomUnit()))));
  }
  return Unavailable("the commit kept colliding with others: " + last.message);
}

Result<int64_t> PostgresStore::LastCommit() {
  auto lease = Borrow();
  if (!lease) return lease.error();
  Connection& c = *lease.value();
  if (auto s = c.Prepare(); !s) return s.error();
  Connection::Res res;
  // Reads the sequence and not the documents, so it counts every number drawn and gives 0 before
  // the first one.
  res.r = c.Run(kLastVersion, {});
  if (PQresultStatus(res.r) != PGRES_TUPLES_OK || PQntuples(res.r) != 1)
    return Unavailable(c.Message());
  return ReadInt64(res.r, 0, 0);
}

void PostgresStore::OnCommit(std::function<void()> wake) {
  // Stored before the thread starts, since ListenLoop reads it without a lock. The function runs
  // on that thread. Call OnCommit at most once: assigning over a running std::thread ends the
  // process.
  wake_ = std::move(wake);
  if (::pipe(wakeFd_) != 0) return;
  listener_ = std::thread([this] { ListenLoop(); });
}

void PostgresStore::NotifyLoop() {
  std::unique_ptr<Connection> c;
  while (true) {
    {
      std::unique_lock lock(notifyMutex_);
      notifyWanted_.wait(lock, [this] { return notifyPending_; });
      // Cleared before sending, so a commit that arrives during the NOTIFY sets it again and gets
      // a round of its own.
      notifyPending_ = false;
    }
    if (stopping_) return;
    // A dead connection may show only when the first NOTIFY fails. The second attempt then runs on
    // a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!c || c->Broken()) {
        auto next = Connect();
        if (!next) break;  // listeners fall back on their periodic re-reads
        c = std::move(next.value());
      }
      if (c->Simple("NOTIFY golf_commits")) break;
      c.reset();
    }
  }
}

void PostgresStore::ListenLoop() {
  std::unique_ptr<Connection> c;
  while (!stopping_) {
    if (!c || c->Broken()) {
      auto next = Connect();
      // LISTEN belongs to the session, so it must be sent again on each new connection.
      if (!next || !next.value()->Simple("LISTEN golf_commits")) {
        // The database is away: listeners fall back on their periodic re-reads meanwhile.
        pollfd p{wakeFd_[0], POLLIN, 0};
        ::poll(&p, 1, 1000);
        continue;
      }
      c = std::move(next.value());
      if (wake_) wake_();  // changes may have been missed while disconnected
    }
    // Built anew each round because a reconnect changes the socket. The one-second limit makes the
    // loop look at stopping_ even when nothing arrives.
    pollfd fds[2] = {{PQsocket(c->conn), POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(fds, 2, 1000) < 0) continue;
    if (fds[1].revents != 0) break;
    // Reads what has arrived without blocking, also after a timeout. Failure means the connection
    // is lost; the next round reconnects and wakes the listeners.
    if (PQconsumeInput(c->conn) == 0) {
      c.reset();
      continue;
    }
    bool any = false;
    // Takes all queued notifications before waking, so a burst of commits causes one call. The
    // server's own commits come back this way too.
    while (PGnotify* n = PQnotifies(c->conn)) {
      any = true;
      PQfreemem(n);
    }
    if (any && wake_) wake_();
  }
}

}  // namespace golf::server
