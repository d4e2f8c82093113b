/*
 * Turns a level's text into a pasteable code and back. Encode compresses the text, puts the
 * version and checksum in front and writes it all as Base64 behind the prefix. Decode undoes these
 * steps in reverse and stops at the first one that fails, with a message for the player. Both
 * share Checksum, kHeader and kVariant, so a change to one of these makes existing codes
 * unreadable.
 */
#include "editor/share_code.hpp"

#include <sodium.h>
#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace golf::share_code {

namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr size_t kHeader = 5;  // version, CRC-32

// The version is summed ahead of the uncompressed text, so a changed version byte fails the check
// as well.
uint32_t Checksum(uint8_t version, std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, &version, 1);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<uint32_t>(crc);
}

ParseResult<std::string> Damaged(std::string_view why) {
  return ParseResult<std::string>::Fail(
      fmt::format("the share code is damaged ({}); copy it again in full", why));
}

// Inflates `packed` (a zlib stream) to at most kMaxLevelBytes.
std::optional<std::string> Inflate(const uint8_t* packed, size_t size) {
  // Zeroed allocator fields make zlib use its own default allocation.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(packed);
  z.avail_in = static_cast<uInt>(size);
  std::string out;
  char buffer[16384];
  int status = Z_OK;
  // Each pass yields up to 16384 bytes. A stream cut short ends in an error status once inflate
  // can make no progress, which leaves the loop.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, sizeof buffer - z.avail_out);
    // This also overrides Z_STREAM_END, so a text that ends just past the limit is refused. At
    // most one buffer beyond the limit is ever held.
    if (out.size() > kMaxLevelBytes) status = Z_MEM_ERROR;
  }
  // Bytes left over after the end of the stream count as damage too.
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

std::string Encode(std::string_view levelText) {
  // This is the worst-case size; compress2 replaces it with the real one, to which the buffer is
  // then cut.
  uLongf packedSize = compressBound(static_cast<uLong>(levelText.size()));
  std::vector<uint8_t> bytes(kHeader + packedSize);
  compress2(bytes.data() + kHeader, &packedSize, reinterpret_cast<const Bytef*>(levelText.data()),
            static_cast<uLong>(levelText.size()), Z_BEST_COMPRESSION);
  bytes.resize(kHeader + packedSize);
  bytes[0] = kVersion;
  const uint32_t crc = Checksum(kVersion, levelText);
  // Highest byte first: 0x12345678 is stored as 12 34 56 78 in bytes 1 to 4.
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
  // The encoded length counts a terminating zero, which must not end up in the code.
  text.resize(text.find('\0'));
  return std::string(kPrefix) + text;
}

ParseResult<std::string> Decode(std::string_view code) {
  // Pasted codes often come with spaces or line breaks around or inside them.
  std::string clean;
  for (char c : code)
    if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
  if (!clean.starts_with(kPrefix))
    return ParseResult<std::string>::Fail(
        fmt::format("this is not a level share code: a code starts with \"{}\"", kPrefix));
  const std::string_view body = std::string_view(clean).substr(kPrefix.size());
  if (body.empty()) return Damaged("it is too short");
  std::vector<uint8_t> bytes(body.size());
  size_t length = 0;
  // With no end pointer given, libsodium fails on any unparsed character instead of stopping there
  // quietly.
  if (sodium_base642bin(bytes.data(), bytes.size(), body.data(), body.size(), nullptr, &length,
                        nullptr, kVariant) != 0)
    return Damaged("it holds characters that are not part of a code");
  // Seven bytes are the least: the header and the two bytes that open a zlib stream. This also
  // keeps length - kHeader from wrapping below.
  if (length < kHeader + 2) return Damaged("it is too short");
  const uint8_t version = bytes[0];
  // Tested before unpacking, since a newer version may pack its text differently and would
  // otherwise be reported as damaged.
  if (version > kVersion)
    return ParseResult<std::string>::Fail(fmt::format(
        "the share code was made by a newer version of the game (code version {}, this game "
        "reads version {}); update the game to import it",
        version, kVersion));
  if (version == 0) return Damaged("its version byte is 0");
  auto text = Inflate(bytes.data() + kHeader, length - kHeader);
  if (!text) return Damaged("its level text does not unpack");
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc = (crc << 8) | bytes[1 + i];
  // The check comes last because it covers the unpacked text.
  if (crc != Checksum(version, *text)) return Damaged("its checksum does not match");
  return ParseResult<std::string>::Ok(std::move(*text));
}

}  // namespace golf::share_code
