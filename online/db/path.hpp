#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "online/db/error.hpp"

namespace golf::db {

// Longest path and longest field name, in bytes.
inline constexpr size_t kMaxPathBytes = 1500;
inline constexpr size_t kMaxFieldNameBytes = 1500;

// A slash-separated path: collection/document/collection/... An odd number of segments names
// a collection, an even number a document.
class Path {
 public:
  // Refuses empty segments, "." and "..", names of the form "__x__" (kept for the store),
  // control characters, invalid UTF-8 and paths over kMaxPathBytes.
  static Result<Path> Parse(std::string_view text);
  static Result<Path> Document(std::string_view text);
  static Result<Path> Collection(std::string_view text);

  bool IsDocument() const { return segments_.size() % 2 == 0; }
  const std::string& str() const { return text_; }
  const std::vector<std::string>& segments() const { return segments_; }
  // The last segment: the document's id or the collection's name.
  const std::string& id() const { return segments_.back(); }
  // The collection holding a document, or the document holding a collection ("" at the root).
  std::string ParentText() const;
  Result<Path> Child(std::string_view segment) const;

  bool operator==(const Path& o) const { return text_ == o.text_; }

 private:
  std::string text_;
  std::vector<std::string> segments_;
};

// Field names: 1 to kMaxFieldNameBytes bytes of valid UTF-8 with no control characters, not of
// the form "__x__".
Status ValidateFieldName(std::string_view name);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace golf::db
