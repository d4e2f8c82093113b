/*
 * Filters a typed name one code point at a time, holding a space back until a character to keep
 * follows it.
 */
#include "menus/settings_rules.hpp"

#include "engine/ui/utf8.hpp"

namespace golf {

std::string CleanPlayerName(std::string_view typed) {
  const std::string valid = engine::utf8::Sanitize(typed);
  std::string out;
  bool pendingSpace = false;
  size_t count = 0;
  for (size_t i = 0; i < valid.size() && count < kPlayerNameLimit;) {
    const char32_t c = engine::utf8::Decode(valid, i);
    if (c < 0x20 || c == 0x7f || c == engine::utf8::kReplacement) continue;
    if (c == U' ' || c == U'\t' || c == 0xa0) {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) {
      // With 15 characters kept, 15 + 2 exceeds 16 and the loop stops; with 14, both the space and
      // the next character fit.
      if (count + 2 > kPlayerNameLimit) break;  // a lone space would end the name
      out.push_back(' ');
      ++count;
    }
    pendingSpace = false;
    engine::utf8::Append(out, c);
    ++count;
  }
  return out;
}

}  // namespace golf
