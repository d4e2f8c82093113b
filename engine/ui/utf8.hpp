#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

/// Decodes the code point at byte `i` and moves `i` past it. A malformed sequence gives
/// kReplacement and moves one byte on, so every loop over a text ends.
char32_t Decode(std::string_view text, size_t& i);
void Append(std::string& out, char32_t codePoint);
/// The text with every malformed sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);
size_t CodePointCount(std::string_view text);
/// Byte offset of code point `index`; the text's size when `index` is past the end.
size_t ByteOffset(std::string_view text, size_t index);
/// The first `maxCodePoints` code points of the text.
std::string_view Prefix(std::string_view text, size_t maxCodePoints);

}  // namespace engine::utf8
