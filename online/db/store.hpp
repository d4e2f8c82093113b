#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/db/document.hpp"
#include "online/db/error.hpp"

namespace golf::db {

struct StoredDocument;  // commit.hpp

// Reads a document's current state inside the store's commit (none when missing).
using StoredLookup = std::function<Result<std::optional<StoredDocument>>(const std::string& path)>;

// Judges a commit on the documents as its own transaction reads them (the server's access
// rules): `read` gives a document's state inside the transaction, and a failed status refuses
// the commit with that error, writing nothing.
using CommitCheck = std::function<Status(const StoredLookup& read)>;

// Where documents are kept: the embedded SQLite file on a device, or the server's database.
// Every call is synchronous, thread-safe and validates its input; each commit is atomic and,
// once it has returned, durable. The rules of commits and queries live in commit.hpp and are
// the same for every store.
class Store {
 public:
  virtual ~Store() = default;

  // A missing document is a snapshot with exists = false, not an error.
  virtual Result<Snapshot> Get(const std::string& path) = 0;
  virtual Result<std::vector<Snapshot>> RunQuery(const Query& query) = 0;
  // Names of the collections directly under a document ("" for the root) that hold documents.
  virtual Result<std::vector<std::string>> ListCollections(const std::string& documentPath) = 0;
  virtual Result<CommitResult> Commit(const CommitRequest& commit) = 0;
  // Commit, refused unless `check` passes. Whatever the check reads stays as it was read until
  // the commit ends (it is read under the transaction's locks), so two commits judged at once
  // cannot both pass on a document that only one of them may write. Stores that cannot hold
  // their reads through a commit refuse it with kUnavailable.
  virtual Result<CommitResult> CommitChecked(const CommitRequest& commit, const CommitCheck& check);
  // Sequence number of the newest commit. When it moves, some document may have changed:
  // live listeners re-read what they watch then.
  virtual Result<int64_t> LastCommit() = 0;
};

}  // namespace golf::db
