#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "online/db/store.hpp"

namespace golf::db {

// The documents in one SQLite file (WAL, synchronous=FULL: a commit that returned survives a
// crash or a power cut). Several processes may open the same file; writers take turns through
// BEGIN IMMEDIATE. Each thread borrows its own connection from a small pool.
//
// Tables:
//   store_meta(id = 1, schema_version, commit_seq, commit_time)  the last commit
//   documents(path UNIQUE, collection, version, create_time, update_time, fields)
// with an index on (collection, path). Times are microseconds since 1970 UTC; `fields` is the
// blob of codec.hpp.
class SqliteStore final : public Store {
 public:
  struct Options {
    // The store's clock for commit times; the system clock when empty. Commit times never go
    // backwards: a commit is stamped at least 1 µs after the one before it.
    std::function<Timestamp()> clock;
    // How long a writer waits for another process's commit before giving up (kUnavailable).
    int busyTimeoutMs = 10000;
  };

  static constexpr int kSchemaVersion = 1;

  // Creates the file and its tables when missing. kUnavailable names the file and the reason
  // (not a database, a newer schema, no permission, ...).
  static Result<std::shared_ptr<SqliteStore>> Open(const std::filesystem::path& file,
                                                   Options options);
  static Result<std::shared_ptr<SqliteStore>> Open(const std::filesystem::path& file) {
    return Open(file, Options{});
  }
  ~SqliteStore() override;

  Result<Snapshot> Get(const std::string& path) override;
  Result<std::vector<Snapshot>> RunQuery(const Query& query) override;
  Result<std::vector<std::string>> ListCollections(const std::string& documentPath) override;
  Result<CommitResult> Commit(const CommitRequest& commit) override;
  // The check reads inside the commit's transaction, which holds the file's write lock.
  Result<CommitResult> CommitChecked(const CommitRequest& commit,
                                     const CommitCheck& check) override;
  Result<int64_t> LastCommit() override;

  const std::filesystem::path& file() const { return file_; }

  struct Connection;

 private:
  class Lease;
  SqliteStore(std::filesystem::path file, Options options);
  Result<std::unique_ptr<Connection>> Connect();
  Result<Lease> Borrow();
  void Return(std::unique_ptr<Connection> c);
  Timestamp Now() const;
  Result<CommitResult> CommitWith(const CommitRequest& commit, const CommitCheck* check);

  std::filesystem::path file_;
  Options options_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  // Writers of this process take turns here rather than in SQLite's busy handler, which
  // sleeps in steps of up to 100 ms between attempts and starves some writers for seconds.
  std::mutex writer_;
};

}  // namespace golf::db
