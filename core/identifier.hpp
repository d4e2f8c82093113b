#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace golf {

// A fresh identifier for a level or a world: 128 random bits from the system's secure source
// as URL-safe Base64 without padding, 22 characters.
std::string NewIdentifier();

// The identifier of 16 given bytes (NewIdentifier uses it with random bytes).
std::string IdentifierFromBytes(const std::array<uint8_t, 16>& bytes);

}  // namespace golf
