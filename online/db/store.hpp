#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/db/document.hpp"
#include "online/db/error.hpp"

namespace golf::db {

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
  // Sequence number of the newest commit. When it moves, some document may have changed:
  // live listeners re-read what they watch then.
  virtual Result<int64_t> LastCommit() = 0;
};

}  // namespace golf::db
