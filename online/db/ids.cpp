#include "online/db/ids.hpp"

#include <sodium.h>

#include <cstdlib>

namespace golf::db {

std::string RandomUrlSafe(size_t length) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // sodium_init is idempotent and thread-safe; it fails only when the system has no source of
  // randomness, and then no id may be made at all.
  if (sodium_init() < 0) std::abort();
  std::string id(length, '\0');
  for (char& c : id) c = kAlphabet[randombytes_uniform(64)];
  return id;
}

double RandomUnit() {
  if (sodium_init() < 0) std::abort();
  return randombytes_uniform(1u << 24) / static_cast<double>(1u << 24);
}

std::string NewDocumentId() { return RandomUrlSafe(kGeneratedIdLength); }

}  // namespace golf::db
