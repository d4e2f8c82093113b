#include "core/identifier.hpp"

#include <random>

namespace golf {

std::string IdentifierFromBytes(const std::array<uint8_t, 16>& bytes) {
  // Base64 with '-' and '_' in place of '+' and '/'. 16 bytes make 24 characters of which
  // the last two are padding, so the first 22 carry all 128 bits.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve(22);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) group |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) group |= uint32_t{bytes[i + 2]};
    const size_t chars = i + 2 < bytes.size() ? 4 : (i + 1 < bytes.size() ? 3 : 2);
    for (size_t c = 0; c < chars; ++c) out += kAlphabet[(group >> (18 - 6 * c)) & 0x3F];
  }
  return out;
}

std::string NewIdentifier() {
  thread_local std::random_device device;
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = device();
    for (size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return IdentifierFromBytes(bytes);
}

}  // namespace golf
