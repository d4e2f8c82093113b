/*
 * Walks and builds UTF-8 text one code point at a time. Decode does the checking and moves its
 * index on by at least one byte; counting, slicing and sanitizing are loops over it, so they agree
 * on where a code point starts even in malformed text, where a rejected byte counts as one.
 */
#include "engine/ui/utf8.hpp"

namespace engine::utf8 {

namespace {
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// `i` has to be below text.size(), since the lead byte is read before any length check.
char32_t Decode(std::string_view text, size_t& i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = at(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
  for (int k = 1; k < length; ++k) {
    if (!Continuation(at(i + k))) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  // Overlong forms, UTF-16 surrogates and values past Unicode are not text.
  if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return kReplacement;
  }
  i += length;
  return cp;
}

void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    char32_t cp = Decode(text, i);
    // A U+FFFD that was already in the text takes three bytes, so the one-byte step is what tells
    // a malformed byte from it.
    if (cp == kReplacement && i - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80)
      Append(out, kReplacement);
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

size_t CodePointCount(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) Decode(text, i);
  return n;
}

size_t ByteOffset(std::string_view text, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < text.size(); ++n) Decode(text, i);
  return i;
}

// Cuts on a code point boundary. The result is a view into the same storage as `text` and must not
// outlive it.
std::string_view Prefix(std::string_view text, size_t maxCodePoints) {
  return text.substr(0, ByteOffset(text, maxCodePoints));
}

}  // namespace engine::utf8
