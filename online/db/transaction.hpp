#pragma once

#include <functional>
#include <string>

#include "online/db/commit.hpp"
#include "online/db/store.hpp"

namespace golf::db {

// A transaction run straight on a store, on the calling thread (the server, the operators'
// tool, tests). Game code uses the asynchronous client's transactions, which follow the same
// rules.
class StoreTransaction {
 public:
  explicit StoreTransaction(Store& store) : store_(store) {}
  // Reads a document; its version becomes a precondition of the commit.
  Result<Snapshot> Get(const std::string& path);
  void Set(std::string path, WriteFields fields) {
    buffer_.Set(std::move(path), std::move(fields));
  }
  void Update(std::string path, WriteFields fields) {
    buffer_.Update(std::move(path), std::move(fields));
  }
  void Delete(std::string path) { buffer_.Delete(std::move(path)); }
  const TransactionBuffer& buffer() const { return buffer_; }

 private:
  Store& store_;
  TransactionBuffer buffer_;
};

// Runs `body` and commits what it wrote with the precondition that nothing it read has
// changed. A failed precondition runs the body again after a short random pause, up to
// kTransactionAttempts times in all; then the transaction fails with kFailedPrecondition. Any
// other error of the body or the commit ends it at once. `attempts`, when given, receives the
// number of runs.
Status RunTransaction(Store& store, const std::function<Status(StoreTransaction&)>& body,
                      int* attempts = nullptr);

}  // namespace golf::db
