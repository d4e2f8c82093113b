#pragma once

#include <string>

namespace golf::db {

// Characters of a generated id.
inline constexpr size_t kGeneratedIdLength = 20;

// A new document id: 20 characters drawn uniformly from A–Z, a–z, 0–9, '-' and '_' by
// libsodium's generator (120 bits), so ids never collide in practice and are safe in paths
// and URLs.
std::string NewDocumentId();

// `length` URL-safe random characters (account ids, device secrets).
std::string RandomUrlSafe(size_t length);

// A uniform random number in [0, 1) (pauses between transaction attempts).
double RandomUnit();

}  // namespace golf::db
