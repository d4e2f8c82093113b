#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/db/document.hpp"
#include "online/db/error.hpp"
#include "online/db/store.hpp"

namespace golf::db {

// The rules every store applies the same way: what a commit may ask for, what its writes and
// field instructions do, which documents a query returns. Stores only read and write rows.

// A document as a store holds it.
struct StoredDocument {
  int64_t version = 0;
  Timestamp createTime{};
  Timestamp updateTime{};
  Fields fields;
};

// One document's state after a commit; no `after` means deleted.
struct DocumentChange {
  std::string path;
  std::optional<StoredDocument> after;
};

// Paths, field names, the write count and the preconditions, before anything is read.
Status ValidateCommit(const CommitRequest& commit);

// Checks the preconditions against `lookup` (a changed document fails the commit with
// kFailedPrecondition), then applies the writes in order. Every written document gets
// `version` and, where a field asks for it, `commitTime`. An update of a missing document is
// kNotFound; a document over kMaxDocumentBytes is kInvalidArgument. Returns one change per
// written path, in the order the paths were first written.
Result<std::vector<DocumentChange>> PlanCommit(const CommitRequest& commit,
                                               const StoredLookup& lookup, int64_t version,
                                               Timestamp commitTime);

// Validates a query (collection path, field names, limit above 0).
Status ValidateQuery(const Query& query);
// True when a document's fields pass the query's equality filters and hold its order field.
bool Matches(const Query& query, const Fields& fields);
// Orders matching documents as the query says and applies its limit.
void OrderAndLimit(const Query& query, std::vector<Snapshot>& docs);

Snapshot ToSnapshot(std::string path, std::optional<StoredDocument> doc);

// The reads and writes of one transaction attempt: every document read becomes a precondition
// of the commit. Reads must come before writes, as in the hosted databases the game was written
// for, so that the commit's preconditions cover everything the writes were based on.
class TransactionBuffer {
 public:
  Status RecordRead(const Snapshot& snapshot);
  Status CheckCanRead() const;
  void Set(std::string path, WriteFields fields);
  void Update(std::string path, WriteFields fields);
  void Delete(std::string path);
  bool HasWrites() const { return !commit_.writes.empty(); }
  const CommitRequest& commit() const { return commit_; }

 private:
  CommitRequest commit_;
};

// Attempts of a transaction before it fails with kFailedPrecondition.
inline constexpr int kTransactionAttempts = 5;
// Pause before attempt `attempt` (2..5): exponential with full jitter, so that contenders spread
// out instead of colliding again. `unit` is a random number in [0, 1).
double TransactionBackoffSeconds(int attempt, double unit);

}  // namespace golf::db
