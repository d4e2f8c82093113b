#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_fields.hpp"

namespace golf {

// A level as a line of text players can paste to each other: "OG" followed by URL-safe Base64
// (no padding) of one version byte, the CRC-32 of the version and the level text (4 bytes, big
// endian) and the level text compressed with zlib. A reader refuses a code of a newer version
// and any code whose check does not match, saying which.
namespace share_code {

inline constexpr std::string_view kPrefix = "OG";
inline constexpr uint8_t kVersion = 1;
// The longest level text a code may unpack to: a level file is far smaller, so a code that
// claims more is damaged or hostile.
inline constexpr size_t kMaxLevelBytes = 4 * 1024 * 1024;

std::string Encode(std::string_view levelText);
// The level text, or why the code gives none (damaged, of a newer version, not a code).
ParseResult<std::string> Decode(std::string_view code);

}  // namespace share_code
}  // namespace golf
