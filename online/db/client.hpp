#pragma once

// The game's database client: the one interface every backend (the embedded SQLite file, the
// server over HTTP) implements. Every operation is an engine::Task that settles on the main
// thread; a failed task carries "<code>: <message>" (db::Error::Parse reads it back).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.hpp"
#include "online/db/commit.hpp"
#include "online/db/document.hpp"
#include "online/db/error.hpp"
#include "online/db/ids.hpp"
#include "online/task_hub.hpp"

namespace golf::db {

class Client;
class CollectionReference;

using SnapshotCallback = std::function<void(const Snapshot&)>;
using ErrorCallback = std::function<void(const Error&)>;

// The error of a failed task (a cancelled one reads as kUnavailable "task was cancelled").
Error ErrorOf(const engine::TaskError& e);
inline bool Is(const engine::TaskError& e, Code code) {
  return !e.cancelled() && ErrorOf(e).code == code;
}

// Keeps a live listener; Stop ends it. Stopping twice, or after the client is gone, is harmless.
class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::function<void()> stop)
      : stop_(std::make_shared<std::function<void()>>(std::move(stop))) {}
  void Stop();
  bool active() const { return stop_ && *stop_; }

 private:
  std::shared_ptr<std::function<void()>> stop_;
};

// One attempt of a transaction: reads first, then writes, which commit together with the
// precondition that every document read is unchanged.
class Transaction {
 public:
  engine::Task<Snapshot> Get(std::string path);
  void Set(std::string path, WriteFields fields) {
    buffer_->Set(std::move(path), std::move(fields));
  }
  void Update(std::string path, WriteFields fields) {
    buffer_->Update(std::move(path), std::move(fields));
  }
  void Delete(std::string path) { buffer_->Delete(std::move(path)); }
  const TransactionBuffer& buffer() const { return *buffer_; }

 private:
  friend class Client;
  explicit Transaction(Client& client) : client_(client) {}
  Client& client_;
  std::shared_ptr<TransactionBuffer> buffer_ = std::make_shared<TransactionBuffer>();
};

// Writes committed together, all or nothing, with no preconditions (at most 500).
class WriteBatch {
 public:
  explicit WriteBatch(Client& client) : client_(client) {}
  WriteBatch& Set(std::string path, WriteFields fields);
  WriteBatch& Update(std::string path, WriteFields fields);
  WriteBatch& Delete(std::string path);
  size_t size() const { return commit_.writes.size(); }
  engine::Task<CommitResult> Commit();

 private:
  Client& client_;
  CommitRequest commit_;
};

class DocumentReference {
 public:
  DocumentReference(Client& client, std::string path) : client_(&client), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::string id() const;
  CollectionReference Collection(std::string_view name) const;

  engine::Task<Snapshot> Get() const;
  engine::Task<CommitResult> Set(WriteFields fields) const;
  engine::Task<CommitResult> Update(WriteFields fields) const;
  engine::Task<CommitResult> Delete() const;
  ListenerRegistration Listen(SnapshotCallback onChange, ErrorCallback onError = {}) const;

 private:
  Client* client_;
  std::string path_;
};

class CollectionReference {
 public:
  CollectionReference(Client& client, std::string path) : client_(&client) {
    query_.collection = std::move(path);
  }
  const std::string& path() const { return query_.collection; }
  // A document with a new generated id (nothing is written yet).
  DocumentReference Document() const { return Document(NewDocumentId()); }
  DocumentReference Document(std::string_view id) const;

  CollectionReference WhereEqualTo(std::string field, Value value) const;
  CollectionReference OrderBy(std::string field, bool descending = false) const;
  CollectionReference Limit(int64_t count) const;
  const Query& query() const { return query_; }
  engine::Task<std::vector<Snapshot>> Get() const;

 private:
  Client* client_;
  Query query_;
};

class Client {
 public:
  virtual ~Client() = default;

  // What a backend provides. -------------------------------------------------------------
  // A missing document is a snapshot with exists = false.
  virtual engine::Task<Snapshot> Get(std::string path) = 0;
  virtual engine::Task<std::vector<Snapshot>> RunQuery(Query query) = 0;
  virtual engine::Task<CommitResult> Commit(CommitRequest commit) = 0;
  // Calls `onChange` on the main thread with the document as it is now, then after every
  // change of it (including its deletion). `onError` hears of failed refreshes; the listener
  // keeps going.
  virtual ListenerRegistration Listen(std::string path, SnapshotCallback onChange,
                                      ErrorCallback onError) = 0;

  // Built on those, the same for every backend. --------------------------------------------
  DocumentReference Document(std::string path) { return {*this, std::move(path)}; }
  CollectionReference Collection(std::string path) { return {*this, std::move(path)}; }
  engine::Task<CommitResult> Set(std::string path, WriteFields fields);
  engine::Task<CommitResult> Update(std::string path, WriteFields fields);
  engine::Task<CommitResult> Delete(std::string path);
  WriteBatch Batch() { return WriteBatch(*this); }

  // Runs `body` (a task coroutine that reads through its Transaction, then writes) and commits
  // its writes. When a document it read changed meanwhile, the body runs again after a short
  // random pause, kTransactionAttempts times in all; then the task fails with
  // kFailedPrecondition. Other errors, of the body or the commit, fail it at once.
  template <class T>
  engine::Task<T> RunTransaction(std::function<engine::Task<T>(Transaction&)> body);
};

template <class T>
engine::Task<T> Client::RunTransaction(std::function<engine::Task<T>(Transaction&)> body) {
  std::string last = "no attempt ran";
  for (int attempt = 1; attempt <= kTransactionAttempts; ++attempt) {
    if (attempt > 1)
      co_await TaskHub::Get().Delay(TransactionBackoffSeconds(attempt, RandomUnit()));
    Transaction tx(*this);
    std::optional<T> result;
    try {
      result.emplace(co_await body(tx));
    } catch (const engine::TaskError& e) {
      if (!Is(e, Code::kFailedPrecondition)) throw;
      last = ErrorOf(e).message;
    }
    if (!result) continue;
    if (!tx.buffer().HasWrites()) co_return std::move(*result);
    bool committed = false;
    try {
      co_await Commit(tx.buffer().commit());
      committed = true;
    } catch (const engine::TaskError& e) {
      if (!Is(e, Code::kFailedPrecondition)) throw;
      last = ErrorOf(e).message;
    }
    if (committed) co_return std::move(*result);
  }
  throw DbException(
      FailedPrecondition("the transaction gave up after " + std::to_string(kTransactionAttempts) +
                         " attempts because documents it read kept changing (last: " + last + ")"));
}

}  // namespace golf::db
