#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/db/value.hpp"

namespace golf::db {

// Largest document: its path plus its stored fields (see EncodedSize).
inline constexpr size_t kMaxDocumentBytes = 1024 * 1024;
// Most writes in one commit (batch or transaction).
inline constexpr size_t kMaxWritesPerCommit = 500;

// A document as read: what it holds and which commit wrote it last. `version` is the store's
// commit sequence number of that write; a document that does not exist has version 0. Versions
// never repeat, even across a delete and a re-creation, so "unchanged since read" is exact.
struct Snapshot {
  std::string path;
  bool exists = false;
  int64_t version = 0;
  Timestamp createTime{};
  Timestamp updateTime{};
  Fields fields;

  // The last path segment.
  std::string id() const;
  bool Has(std::string_view field) const;
  // A field that is missing or of another kind throws DbException naming the document and the
  // field; inside a task that fails the task.
  const Value& Field(std::string_view field) const;
  const std::string& Text(std::string_view field) const;
  int64_t Integer(std::string_view field) const;
  bool Boolean(std::string_view field) const;
  Timestamp TimestampField(std::string_view field) const;
  std::vector<std::string> TextArray(std::string_view field) const;
};

// What a commit asks for.
struct Write {
  enum class Kind : uint8_t {
    kSet,     // replaces the whole document (creating it when missing)
    kUpdate,  // changes the named fields; the document must exist
    kDelete,  // removes the document; deleting a missing one is no error
  };
  Kind kind = Kind::kSet;
  std::string path;
  WriteFields fields;
};

// The document must still have `version` (0: must still be missing) when the commit applies.
struct Precondition {
  std::string path;
  int64_t version = 0;
};

// An atomic commit: every write applies, or none does. A write batch has no preconditions;
// a transaction carries one per document it read.
struct CommitRequest {
  std::vector<Write> writes;
  std::vector<Precondition> preconditions;
};

struct CommitResult {
  int64_t version = 0;  // the commit's sequence number: the new version of every written document
  Timestamp commitTime{};
};

// Documents of one collection whose fields equal the given values, optionally ordered by one
// field (documents without it are left out) and cut to a limit. Ties and unordered results go
// by document id.
struct Query {
  struct Equal {
    std::string field;
    Value value;
  };
  struct OrderBy {
    std::string field;
    bool descending = false;
  };
  std::string collection;
  std::vector<Equal> equals;
  std::optional<OrderBy> orderBy;
  std::optional<int64_t> limit;
};

}  // namespace golf::db
