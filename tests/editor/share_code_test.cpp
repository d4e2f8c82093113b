// Level share codes: a code gives back the very text it was made from, and a damaged, foreign
// or newer code is refused with a message that says which.
#include <gtest/gtest.h>

#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/share_code.hpp"

namespace golf::testing {
namespace {

// Reads a level from the source tree, whose path is set at compile time. If the file cannot be
// opened, the result is an empty string and no error is raised.
std::string ShippedLevel() {
  std::ifstream in(std::filesystem::path(GOLF_TEST_SOURCE_DIR) /
                   "assets/worlds/solo_0/levels/08_portal_hop.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The code's bytes after the prefix, and a code made back from (changed) bytes.
std::vector<uint8_t> Bytes(const std::string& code) {
  const std::string body = code.substr(share_code::kPrefix.size());
  // Four Base64 characters hold three bytes, so a buffer as long as the text is large enough, and
  // length then gives the true size. No characters to ignore and no end pointer are passed, so one
  // outside the alphabet makes the call fail.
  std::vector<uint8_t> bytes(body.size());
  size_t length = 0;
  EXPECT_EQ(sodium_base642bin(bytes.data(), bytes.size(), body.data(), body.size(), nullptr,
                              &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
            0);
  bytes.resize(length);
  return bytes;
}
std::string Code(const std::vector<uint8_t>& bytes) {
  constexpr int v = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The macro counts the terminating zero: 4 bytes become 6 characters without padding, so it
  // gives 7. The resize below drops that zero, which would otherwise become part of the code.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), v), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), v);
  text.resize(text.find('\0'));
  return std::string(share_code::kPrefix) + text;
}

TEST(ShareCode, GivesBackTheSameTextAndIsMuchShorter) {
  const std::string level = ShippedLevel();
  ASSERT_FALSE(level.empty());
  const std::string code = share_code::Encode(level);
  EXPECT_TRUE(code.starts_with("OG"));
  EXPECT_LT(code.size(), level.size() / 2);
  EXPECT_EQ(code.find_first_of("+/= \n"), std::string::npos) << "pastes into a chat line";
  auto back = share_code::Decode(code);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, level);
  // A code pasted over two lines with blanks around it still reads.
  auto wrapped = share_code::Decode("  " + code.substr(0, 20) + "\n" + code.substr(20) + " ");
  ASSERT_TRUE(wrapped) << wrapped.error;
  EXPECT_EQ(*wrapped.value, level);
}

TEST(ShareCode, RefusesWhatIsNotAWholeCodeOfThisVersion) {
  const std::string code = share_code::Encode(ShippedLevel());
  std::vector<uint8_t> newer = Bytes(code);
  // Byte 0 is the version. The matching row expects "code version 2", so it has to change together
  // with kVersion.
  newer[0] = share_code::kVersion + 1;
  std::vector<uint8_t> flipped = Bytes(code);
  flipped[flipped.size() / 2] ^= 0x10;
  std::vector<uint8_t> badSum = Bytes(code);
  // Byte 2 lies in the stored checksum, so here the content is intact and the sum is wrong.
  badSum[2] ^= 0x01;
  struct Case {
    std::string name;
    std::string code;
    std::string says;
  };
  // The fragments keep the verdicts apart: "OG" alone has the right prefix, so it counts as
  // damaged and not as foreign. The '*' replaces one character, so that code keeps its length.
  const Case cases[] = {
      {"empty", "", "not a level share code"},
      {"foreign", "https://example.com/level", "not a level share code"},
      {"newer", Code(newer), "newer version of the game (code version 2"},
      {"cut short", code.substr(0, code.size() / 2), "damaged"},
      {"one byte flipped", Code(flipped), "damaged"},
      {"checksum changed", Code(badSum), "checksum does not match"},
      {"bad character", code.substr(0, 10) + "*" + code.substr(11), "damaged"},
      {"prefix only", "OG", "damaged"},
  };
  for (const Case& c : cases) {
    auto got = share_code::Decode(c.code);
    EXPECT_FALSE(got) << c.name;
    EXPECT_NE(got.error.find(c.says), std::string::npos) << c.name << ": " << got.error;
  }
}

}  // namespace
}  // namespace golf::testing
