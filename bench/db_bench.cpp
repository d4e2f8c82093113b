// The embedded cloud database beside plain SQLite doing the same work on the same disk in the
// same run: point reads, durable full writes, an equality query with an order and a limit, and
// transactions contending for one counter. Each pair prints the ratio of its medians; durable
// writes are also timed in interleaved rounds, which the disk's changing speed affects less.
//
//   build/bin/bench_db                 files under the system's temporary folder
//   GOLF_BENCH_DIR=/some/disk bench_db files there (the disk is what durable writes measure)

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "online/db/codec.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/db/transaction.hpp"

namespace {

namespace fs = std::filesystem;
using namespace golf;

// Does each kind of work twice, once through the document store and once through raw SQLite
// statements, on the same kDocs seeded documents. Store and PlainFile each create and seed their
// database on first use, inside the one folder that Dir returns. The store benchmarks share a
// single store, while each plain benchmark opens its own connection to the seeded file. Every
// benchmark reports items processed, from which RatioReporter keeps the median rates; main prints
// their ratios, runs the interleaved writes and deletes the folder last.
constexpr int kDocs = 1000;

fs::path BenchDir() {
  const char* env = std::getenv("GOLF_BENCH_DIR");
  // An empty GOLF_BENCH_DIR counts as unset.
  fs::path base = env && *env ? fs::path(env) : fs::temp_directory_path();
  // The process id keeps two runs at the same time out of each other's files.
  fs::path dir = base / ("golf-bench-db-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

const fs::path& Dir() {
  static const fs::path dir = BenchDir();
  return dir;
}

// Aborts in every build type, unlike assert, so a failed operation cannot pass as a fast one. The
// abort skips the clean-up in main, and the folder stays behind.
void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "bench_db: %s\n", what.c_str());
    std::abort();
  }
}

// A small player-like document.
db::WriteFields SmallDoc(int i) {
  // For i from 0 to 999 this gives 100 red documents, and since 7919 shares no factor with 1000
  // the medals are all different (1 gives 919, 2 gives 838). The ordered query therefore has no
  // ties.
  return {{"Name", "Player " + std::to_string(i)},
          {"Team", i % 10 == 0 ? "red" : "blue"},
          {"Medals", (i * 7919) % 1000},
          {"Matches", db::Value(db::Value::Array{"m1", "m2"})}};
}

// Both sides use this string as the key, so lookups compare keys of the same length.
std::string DocId(int i) { return "Users/u" + std::to_string(i); }

// --- the embedded store ---------------------------------------------------------------------

db::SqliteStore& Store() {
  // Initialisation of a local static is thread-safe: when four benchmark threads arrive together,
  // one seeds and the others wait.
  static std::shared_ptr<db::SqliteStore> store = [] {
    auto s = db::SqliteStore::Open(Dir() / "cloud.sqlite");
    // The message argument is evaluated on success too, so the error is asked for only when there
    // is one.
    Check(s.ok(), s ? "" : s.error().ToString());
    db::CommitRequest c;
    for (int i = 0; i < kDocs; ++i)
      c.writes.push_back({db::Write::Kind::kSet, DocId(i), SmallDoc(i)});
    // Splits the seed into commits within the store's limit. With a limit of 300, the 1000 writes
    // would go as 300, 300, 300 and 100, the min cutting the last one short.
    for (size_t at = 0; at < c.writes.size(); at += db::kMaxWritesPerCommit) {
      db::CommitRequest part;
      part.writes.assign(c.writes.begin() + static_cast<long>(at),
                         c.writes.begin() + static_cast<long>(std::min(at + db::kMaxWritesPerCommit,
                                                                       c.writes.size())));
      Check(s.value()->Commit(part).ok(), "seed");
    }
    // BM_DocTransaction reads and updates this document, so it is put there before any transaction
    // runs.
    Check(s.value()->Commit({{{db::Write::Kind::kSet, "Counters/c", {{"n", 0}}}}, {}}).ok(),
          "counter");
    return s.value();
  }();
  return *store;
}

void BM_DocGet(benchmark::State& state) {
  db::SqliteStore& store = Store();
  std::vector<std::string> ids;
  // Ids are formatted before the loop, so that only the lookup is timed.
  for (int i = 0; i < kDocs; ++i) ids.push_back(DocId(i));
  size_t i = 0;
  for (auto _ : state) {
    auto snap = store.Get(ids[i++ % ids.size()]);
    benchmark::DoNotOptimize(snap);
  }
  // Yields the items_per_second counter that RatioReporter looks up; without it the pair would be
  // missing from the ratios.
  state.SetItemsProcessed(state.iterations());
}

void BM_DocSet(benchmark::State& state) {
  db::SqliteStore& store = Store();
  int i = 0;
  for (auto _ : state) {
    db::CommitRequest c;
    // Keys go round a ring of kDocs: write 1234 lands on w234, so the collection stops growing
    // after 1000 documents. It is kept apart from Users, whose contents the query relies on.
    c.writes.push_back(
        {db::Write::Kind::kSet, "Writes/w" + std::to_string(i % kDocs), SmallDoc(i)});
    ++i;
    auto done = store.Commit(c);
    Check(done.ok(), "write");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DocQuery(benchmark::State& state) {
  db::SqliteStore& store = Store();
  db::Query q;
  q.collection = "Users";
  q.equals.push_back({"Team", "red"});
  q.orderBy = db::Query::OrderBy{"Medals", true};
  q.limit = 10;
  for (auto _ : state) {
    auto r = store.RunQuery(q);
    // A hundred seeded documents are red, so the limit is always filled; fewer than ten rows would
    // mean that the seed or the filter went wrong.
    Check(r.ok() && r.value().size() == 10, "query");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DocTransaction(benchmark::State& state) {
  db::SqliteStore& store = Store();
  for (auto _ : state) {
    // A transaction that gives up after its five attempts is run again: every one lands.
    db::Status done = db::Ok();
    // Only kFailedPrecondition leads to another try; any other error leaves the loop and fails the
    // check below. The repeated tries are timed, so contention shows as a lower rate.
    do {
      done = db::RunTransaction(store, [](db::StoreTransaction& tx) -> db::Status {
        auto snap = tx.Get("Counters/c");
        if (!snap) return snap.error();
        // The new value comes from the read made in this same attempt. The function may run
        // several times, so it touches nothing outside tx.
        tx.Update("Counters/c", {{"n", snap.value().Integer("n") + 1}});
        return db::Ok();
      });
    } while (!done && done.error().code == db::Code::kFailedPrecondition);
    Check(done.ok(), "transaction");
  }
  state.SetItemsProcessed(state.iterations());
}

// --- plain SQLite, the same shape of work ---------------------------------------------------

struct Plain {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* query = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* bump = nullptr;
  sqlite3_stmt* commit = nullptr;

  explicit Plain(const fs::path& file) {
    Check(sqlite3_open(file.c_str(), &db) == SQLITE_OK, "open plain");
    // Waits up to 10 seconds for another connection's lock instead of failing at once, which the
    // four-thread transactions need.
    sqlite3_busy_timeout(db, 10000);
    // In WAL mode, FULL syncs the log on every commit, which is what makes it durable. The
    // synchronous setting belongs to the connection, so each Plain sets it again.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
                 nullptr);
    // The tables must exist before the statements below are prepared against them. Every Plain
    // runs this on the same file, hence IF NOT EXISTS.
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS users (key TEXT PRIMARY KEY, team TEXT, medals "
                 "INTEGER, value BLOB);"
                 "CREATE INDEX IF NOT EXISTS users_team ON users (team, medals);",
                 nullptr, nullptr, nullptr);
    Prepare("SELECT value FROM kv WHERE key = ?1", &get);
    // An upsert, the cheapest way to write a row that may exist.
    Prepare(
        "INSERT INTO kv (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        &put);
    // The index on team and medals lets SQLite find the team and walk its medals from the highest
    // down, stopping after ten rows without a sort.
    Prepare("SELECT key, value FROM users WHERE team = ?1 ORDER BY medals DESC LIMIT 10", &query);
    // With a plain BEGIN, the SELECT would take only a read snapshot, and the UPDATE could fail as
    // busy, whatever the timeout, if another connection had written since.
    Prepare("BEGIN IMMEDIATE", &begin);
    Prepare("SELECT value FROM kv WHERE key = 'counter'", &read);
    Prepare("UPDATE kv SET value = ?1 WHERE key = 'counter'", &bump);
    Prepare("COMMIT", &commit);
  }
  ~Plain() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    // Finalizing a null statement does nothing.
    for (sqlite3_stmt* s : {get, put, query, begin, read, bump, commit}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  void Prepare(const char* sql, sqlite3_stmt** out) {
    Check(sqlite3_prepare_v2(db, sql, -1, out, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
  }
  // For statements whose row is not wanted, since the reset makes column data unreadable. The
  // reset also allows the next binding, which SQLite refuses on a statement in mid-run.
  static void Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    Check(rc == SQLITE_DONE || rc == SQLITE_ROW, "plain step");
    sqlite3_reset(s);
  }
};

// Seeds the file through a temporary connection that is closed before the path is handed out.
const fs::path& PlainFile() {
  static const fs::path file = [] {
    const fs::path f = Dir() / "plain.sqlite";
    Plain p(f);
    // One transaction around the whole seed costs one durable commit instead of two for each
    // document.
    sqlite3_exec(p.db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kDocs; ++i) {
      const std::string blob = db::EncodeFields([&] {
        db::Fields fields;
        for (auto& [k, v] : SmallDoc(i)) fields.emplace(k, v.operand());
        return fields;
      }());
      const std::string key = DocId(i);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, because the binding outlasts these strings,
      // which end with the loop body.
      sqlite3_bind_text(p.put, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(p.put, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      Plain::Step(p.put);
      sqlite3_stmt* u = nullptr;
      sqlite3_prepare_v2(p.db, "INSERT OR REPLACE INTO users VALUES (?1, ?2, ?3, ?4)", -1, &u,
                         nullptr);
      sqlite3_bind_text(u, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // The same rules for team and medals as in SmallDoc, so both sides query equal data.
      sqlite3_bind_text(u, 2, i % 10 == 0 ? "red" : "blue", -1, SQLITE_STATIC);
      sqlite3_bind_int(u, 3, (i * 7919) % 1000);
      sqlite3_bind_blob(u, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      Plain::Step(u);
      sqlite3_finalize(u);
    }
    // Creates the row that BM_SqliteTransaction counts up, then ends the transaction begun above.
    sqlite3_exec(p.db, "INSERT OR REPLACE INTO kv VALUES ('counter', 0); COMMIT", nullptr, nullptr,
                 nullptr);
    return f;
  }();
  return file;
}

void BM_SqliteGet(benchmark::State& state) {
  Plain p(PlainFile());
  std::vector<std::string> ids;
  for (int i = 0; i < kDocs; ++i) ids.push_back(DocId(i));
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = ids[i++ % ids.size()];
    sqlite3_bind_text(p.get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // Stepped by hand, not through Plain::Step, because the blob must be copied out before the
    // reset ends its life.
    Check(sqlite3_step(p.get) == SQLITE_ROW, "plain get");
    std::string value(static_cast<const char*>(sqlite3_column_blob(p.get, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(p.get, 0)));
    benchmark::DoNotOptimize(value);
    sqlite3_reset(p.get);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SqliteCommit(benchmark::State& state) {
  Plain p(PlainFile());
  int i = 0;
  for (auto _ : state) {
    // Building and encoding the document is timed here, as building it is in BM_DocSet.
    db::Fields fields;
    for (auto& [k, v] : SmallDoc(i)) fields.emplace(k, v.operand());
    const std::string blob = db::EncodeFields(fields);
    const std::string key = "Writes/w" + std::to_string(i++ % kDocs);
    sqlite3_bind_text(p.put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(p.put, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    Plain::Step(p.put);  // autocommit: one durable commit
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SqliteQuery(benchmark::State& state) {
  Plain p(PlainFile());
  for (auto _ : state) {
    sqlite3_bind_text(p.query, 1, "red", -1, SQLITE_STATIC);
    int rows = 0;
    // Reads to the end of the result, so the time covers all ten rows and not just the first.
    while (sqlite3_step(p.query) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(p.query, 1));
      ++rows;
    }
    sqlite3_reset(p.query);
    Check(rows == 10, "plain query");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SqliteTransaction(benchmark::State& state) {
  // Each thread has its own connection, so the threads compete for the file's write lock and not
  // for a shared handle.
  Plain p(PlainFile());
  for (auto _ : state) {
    // Pessimistic: the write lock is taken before the read, so nothing ever collides.
    Plain::Step(p.begin);
    Check(sqlite3_step(p.read) == SQLITE_ROW, "plain read");
    // Taken before the reset, after which the column can no longer be read.
    const int64_t n = sqlite3_column_int64(p.read, 0);
    sqlite3_reset(p.read);
    sqlite3_bind_int64(p.bump, 1, n + 1);
    Plain::Step(p.bump);
    Plain::Step(p.commit);
  }
  state.SetItemsProcessed(state.iterations());
}

// The names in PrintRatios contain this number as repeats:5. Change both together, or the pairs
// are not found and drop out of the ratios without a message.
constexpr int kReps = 5;
// Wall time is used because processor time leaves out the wait for the disk. Repetitions and
// UseRealTime both add to the benchmark's name, which PrintRatios must match exactly.
#define GOLF_DB_BENCH(fn) \
  BENCHMARK(fn)->Repetitions(kReps)->ReportAggregatesOnly(true)->UseRealTime()
GOLF_DB_BENCH(BM_DocGet);
GOLF_DB_BENCH(BM_SqliteGet);
GOLF_DB_BENCH(BM_DocSet);
GOLF_DB_BENCH(BM_SqliteCommit);
GOLF_DB_BENCH(BM_DocQuery);
GOLF_DB_BENCH(BM_SqliteQuery);
// One thread shows the cost without contention, four show it with. Each Threads call registers a
// variant whose name ends in its thread count.
GOLF_DB_BENCH(BM_DocTransaction)->Threads(1)->Threads(4);
GOLF_DB_BENCH(BM_SqliteTransaction)->Threads(1)->Threads(4);

// Keeps the median rate of each benchmark and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Keeps one figure per benchmark. The run name lacks the aggregate's suffix, so it equals
      // the names listed in PrintRatios.
      if (r.aggregate_name != "median") continue;
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) medians[r.run_name.str()] = it->second.value;
    }
  }
  void PrintRatios() {
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_DocGet/repeats:5/real_time", "BM_SqliteGet/repeats:5/real_time"},
        {"BM_DocSet/repeats:5/real_time", "BM_SqliteCommit/repeats:5/real_time"},
        {"BM_DocQuery/repeats:5/real_time", "BM_SqliteQuery/repeats:5/real_time"},
        {"BM_DocTransaction/repeats:5/real_time/threads:1",
         "BM_SqliteTransaction/repeats:5/real_time/threads:1"},
        {"BM_DocTransaction/repeats:5/real_time/threads:4",
         "BM_SqliteTransaction/repeats:5/real_time/threads:4"},
    };
    std::printf("\nMedian rates, embedded store / plain SQLite (files in %s):\n",
                Dir().string().c_str());
    for (const auto& [doc, plain] : pairs) {
      // A benchmark left out by a filter has no median. Testing with count first also keeps
      // operator[] from adding a zero that would then be divided by.
      if (!medians.count(doc) || !medians.count(plain)) continue;
      // A ratio above 1 means the store is faster: 5000/s against 10000/s prints 0.50.
      std::printf("  %-52s %10.0f/s  vs %10.0f/s  ratio %.2f\n", doc, medians[doc], medians[plain],
                  medians[doc] / medians[plain]);
    }
  }
  std::map<std::string, double> medians;
};

// Durable writes of both sides in alternating rounds, so that the disk's moods (a virtual
// disk's syncs vary by several times from minute to minute) fall on both alike. Prints the
// median rate of each side and the median of the per-round ratios.
void InterleavedDurableWrites(int rounds, int commitsPerRound) {
  db::SqliteStore& store = Store();
  Plain plain(PlainFile());
  std::vector<double> doc, sqlite, ratio;
  // Runs on through both halves and all rounds: with 200 commits, the store writes w0 to w199,
  // plain SQLite w200 to w399, then the store w400 onwards, wrapping at kDocs.
  int i = 0;
  auto seconds = [](auto start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < commitsPerRound; ++k, ++i) {
      db::CommitRequest c;
      c.writes.push_back(
          {db::Write::Kind::kSet, "Writes/w" + std::to_string(i % kDocs), SmallDoc(i)});
      Check(store.Commit(c).ok(), "write");
    }
    doc.push_back(commitsPerRound / seconds(start));
    start = std::chrono::steady_clock::now();
    for (int k = 0; k < commitsPerRound; ++k, ++i) {
      db::Fields fields;
      for (auto& [name, v] : SmallDoc(i)) fields.emplace(name, v.operand());
      const std::string blob = db::EncodeFields(fields);
      const std::string key = "Writes/w" + std::to_string(i % kDocs);
      sqlite3_bind_text(plain.put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(plain.put, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
      Plain::Step(plain.put);
    }
    sqlite.push_back(commitsPerRound / seconds(start));
    // Compares two halves that ran back to back, so a slow spell of the disk lasting the whole
    // round largely cancels out.
    ratio.push_back(doc.back() / sqlite.back());
  }
  // Takes a copy, so sorting leaves the rounds in order. With 15 rounds it picks the eighth value;
  // there must be at least one round.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "\nDurable writes in %d interleaved rounds of %d commits: store %.0f/s, plain SQLite %.0f/s, "
      "median ratio %.2f (lowest %.2f, highest %.2f)\n",
      rounds, commitsPerRound, median(doc), median(sqlite), median(ratio),
      *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left is a mistake; the program ends
  // here before any folder is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  // Runs whatever the benchmark filter says: 15 rounds of 200 commits on each side, 6000 in all.
  InterleavedDurableWrites(15, 200);
  benchmark::Shutdown();
  std::error_code ec;
  // The error_code overload does not throw, so a folder that cannot be removed leaves the exit
  // code at 0.
  fs::remove_all(Dir(), ec);
  return 0;
}
