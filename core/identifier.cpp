#include "core/identifier.hpp"

#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace golf {

namespace {
// libsodium must be started once before its random numbers are used; it only fails when the
// system has no random source, and then no identifier can be trusted to be unique.
void StartSodium() {
  static const bool started = [] {
    if (sodium_init() < 0) {
      std::fputs("golf: libsodium could not start: no source of random numbers\n", stderr);
      std::abort();
    }
    return true;
  }();
  (void)started;
}
}  // namespace

std::string IdentifierFromBytes(const std::array<uint8_t, 16>& bytes) {
  // URL-safe Base64 without padding: 16 bytes make exactly 22 characters.
  constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), kVariant);
  out.pop_back();  // the closing NUL
  return out;
}

std::string NewIdentifier() {
  StartSodium();
  std::array<uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return IdentifierFromBytes(bytes);
}

}  // namespace golf
