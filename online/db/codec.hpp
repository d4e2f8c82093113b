#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "online/db/error.hpp"
#include "online/db/value.hpp"

namespace golf::db {

// The stored form of a document's fields: a compact binary text, versioned by its first byte.
// Stores keep it as an opaque blob; only this codec reads it.
//   fields := version(1) count:varint (name:bytes value)*
//   value  := tag(1) payload; tags 0 null, 1 false, 2 true, 3 integer (zigzag varint),
//             4 timestamp (zigzag varint of microseconds), 5 text (bytes), 6 array (count value*)
//   bytes  := length:varint raw
std::string EncodeFields(const Fields& fields);
// A damaged or newer form is an error that says so; nothing is guessed.
Result<Fields> DecodeFields(std::string_view data);

// One field of the stored form, found without decoding the others (queries test their filters
// this way before decoding a whole document). None when the document has no such field.
Result<std::optional<Value>> DecodeField(std::string_view data, std::string_view name);

// What a document counts against kMaxDocumentBytes: its path and its stored fields.
size_t EncodedSize(std::string_view path, const Fields& fields);

}  // namespace golf::db
