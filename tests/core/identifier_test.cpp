/*
 * Checks how 16 bytes become a 22-character URL-safe Base64 id, and that 1000 generated ids keep
 * that shape and do not repeat.
 */
#include "core/identifier.hpp"

#include <set>

#include <gtest/gtest.h>

namespace golf {
namespace {

TEST(Identifier, IsUrlSafeBase64WithoutPadding) {
  std::array<uint8_t, 16> counting{};
  for (uint8_t i = 0; i < 16; ++i) counting[i] = i;
  // Standard Base64 of these bytes is "AAECAwQFBgcICQoLDA0ODw==".
  EXPECT_EQ(IdentifierFromBytes(counting), "AAECAwQFBgcICQoLDA0ODw");

  std::array<uint8_t, 16> high{};
  for (size_t i = 0; i < 15; i += 3) {
    high[i] = 0xfb;
    high[i + 1] = 0xff;
    high[i + 2] = 0xbf;
  }
  // The lone 16th byte is 11111110, split into 111111 (63, '_') and 10 filled with zeros to 100000
  // (32, 'g').
  high[15] = 0xfe;
  // "+/+/+/+/+/+/+/+/+/+//g==" with '+' and '/' replaced.
  EXPECT_EQ(IdentifierFromBytes(high), "-_-_-_-_-_-_-_-_-_-__g");
}

TEST(Identifier, FreshOnesAreDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewIdentifier();
    ASSERT_EQ(id.size(), 22u);
    ASSERT_EQ(
        id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    seen.insert(id);
  }
  // A set drops duplicates, so a single repeat would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace golf
