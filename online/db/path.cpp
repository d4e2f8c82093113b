/*
 * Checks and splits slash-separated paths, and checks field names with the same helpers.
 * Path::Parse does the work and builds the object; Document and Collection add a test on the
 * number of segments, and Child parses the joined text afresh. Since Parse hands out a Path only
 * after its checks pass, code that gets one from there can count on at least one segment and on
 * none being empty.
 */
#include "online/db/path.hpp"

namespace golf::db {
namespace {

// The unsigned type matters: as signed chars, bytes from 0x80 up would be negative, count as below
// 0x20 and make non-ASCII text fail.
bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool IsReservedName(std::string_view s) {
  // The length test keeps the two pairs from overlapping: "___" is allowed, "____" is reserved.
  return s.size() >= 4 && s.starts_with("__") && s.ends_with("__");
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;  // truncated sequence
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts at 0x03 and becomes 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point that needs `extra` continuation bytes: C0 AF decodes to
    // 0x2F, below 0x80, and is refused.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

Result<Path> Path::Parse(std::string_view text) {
  if (text.empty()) return InvalidArgument("the path is empty");
  if (text.size() > kMaxPathBytes)
    return InvalidArgument("the path is longer than " + std::to_string(kMaxPathBytes) + " bytes");
  if (!IsValidUtf8(text)) return InvalidArgument("the path " + Quoted(text) + " is not UTF-8");
  if (HasControlCharacter(text))
    return InvalidArgument("the path " + Quoted(text) + " holds a control character");
  Path path;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    // For the last segment `slash` is npos, and substr clamps the count to the end of the text. A
    // trailing slash leaves `start` equal to the size, which gives an empty segment and so an
    // error.
    const std::string_view segment = text.substr(start, slash - start);
    if (segment.empty())
      return InvalidArgument("the path " + Quoted(text) + " has an empty segment");
    if (segment == "." || segment == "..")
      return InvalidArgument("the path " + Quoted(text) + " has a segment \"" +
                             std::string(segment) + "\"");
    if (IsReservedName(segment))
      return InvalidArgument("the path " + Quoted(text) + " uses the reserved name \"" +
                             std::string(segment) + "\"");
    path.segments_.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  path.text_ = std::string(text);
  return path;
}

Result<Path> Path::Document(std::string_view text) {
  auto path = Parse(text);
  if (path && !path.value().IsDocument())
    return InvalidArgument(Quoted(text) + " names a collection, not a document");
  return path;
}

Result<Path> Path::Collection(std::string_view text) {
  auto path = Parse(text);
  if (path && path.value().IsDocument())
    return InvalidArgument(Quoted(text) + " names a document, not a collection");
  return path;
}

std::string Path::ParentText() const {
  const size_t slash = text_.rfind('/');
  return slash == std::string::npos ? std::string() : text_.substr(0, slash);
}

Result<Path> Path::Child(std::string_view segment) const {
  // Parsing the whole text again applies the length limit to the joined path. A slash inside
  // `segment` adds further levels: "c/d" under "a/b" gives four segments.
  return Parse(text_ + "/" + std::string(segment));
}

// Slashes, "." and ".." are accepted in a field name, unlike in a path segment.
Status ValidateFieldName(std::string_view name) {
  if (name.empty()) return InvalidArgument("a field name is empty");
  if (name.size() > kMaxFieldNameBytes)
    return InvalidArgument("a field name is longer than " + std::to_string(kMaxFieldNameBytes) +
                           " bytes");
  if (!IsValidUtf8(name))
    return InvalidArgument("the field name " + Quoted(name) + " is not UTF-8");
  if (HasControlCharacter(name))
    return InvalidArgument("the field name " + Quoted(name) + " holds a control character");
  if (IsReservedName(name))
    return InvalidArgument("the field name " + Quoted(name) + " is reserved");
  return Ok();
}

}  // namespace golf::db
