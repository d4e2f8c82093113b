#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/db/store.hpp"

namespace golf::server {

// The production store: documents in PostgreSQL through libpq. One database transaction per
// commit; the documents a commit reads are locked (SELECT ... FOR UPDATE) so its preconditions
// are checked against the rows it then writes. A serialization failure, a deadlock or two
// commits creating one document at once run the commit again, up to kCommitAttempts times.
// Versions come from one sequence, so they never repeat across processes. Commits are announced
// by NOTIFY on kChannel (with no payload: it only says "look again"), which wakes the live
// listeners of every server process on the database. NOTIFY takes a database-wide lock at
// commit, so the commits do not send it themselves: a thread of the store's own sends one for
// every burst of commits, right after them.
class PostgresStore final : public db::Store {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr int kCommitAttempts = 12;
  static constexpr const char* kChannel = "golf_commits";

  struct Options {
    size_t maxConnections = 64;
  };

  // Connects, creates or migrates the schema, and refuses a newer schema than this build's.
  static db::Result<std::shared_ptr<PostgresStore>> Open(const std::string& conninfo,
                                                         Options options);
  static db::Result<std::shared_ptr<PostgresStore>> Open(const std::string& conninfo) {
    return Open(conninfo, Options{});
  }
  ~PostgresStore() override;

  db::Result<db::Snapshot> Get(const std::string& path) override;
  db::Result<std::vector<db::Snapshot>> RunQuery(const db::Query& query) override;
  db::Result<std::vector<std::string>> ListCollections(const std::string& documentPath) override;
  db::Result<db::CommitResult> Commit(const db::CommitRequest& commit) override;
  // The check reads inside the commit's transaction: the documents the commit writes or
  // depends on are locked FOR UPDATE before it runs, any other it reads FOR SHARE.
  db::Result<db::CommitResult> CommitChecked(const db::CommitRequest& commit,
                                             const db::CommitCheck& check) override;
  db::Result<int64_t> LastCommit() override;

  // Called on a thread of the store's own after every notification, from this process or any
  // other. Set once, before the first commit.
  void OnCommit(std::function<void()> wake);

 private:
  struct Connection;
  class Lease;
  PostgresStore(std::string conninfo, Options options);
  db::Result<std::unique_ptr<Connection>> Connect();
  db::Result<Lease> Borrow();
  void Return(std::unique_ptr<Connection> c);
  void ListenLoop();
  void NotifyLoop();
  db::Result<db::CommitResult> CommitWith(const db::CommitRequest& commit,
                                          const db::CommitCheck* check);
  db::Result<db::CommitResult> CommitOnce(Connection& c, const db::CommitRequest& commit,
                                          const db::CommitCheck* check, bool& retry);

  std::string conninfo_;
  Options options_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t open_ = 0;

  std::function<void()> wake_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
  std::thread notifier_;
  std::mutex notifyMutex_;
  std::condition_variable notifyWanted_;
  bool notifyPending_ = false;
  int wakeFd_[2] = {-1, -1};
};

}  // namespace golf::server
