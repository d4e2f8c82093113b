#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "online/db/error.hpp"

namespace golf::server {

// Who a request comes from, as its token says.
struct Caller {
  enum class Role { kPlayer, kDeveloper, kOperator };
  std::string account;  // the anonymous account id; "operator" for operators
  Role role = Role::kPlayer;
  int64_t expiresAt = 0;  // seconds since 1970, from a verified token
  bool operatorRole() const { return role == Role::kOperator; }
  bool developer() const { return role == Role::kDeveloper; }
};

// The server's secrets: the key that signs tokens and keys device secrets' hashes, and the
// operators' key that golf-admin signs in with. Kept in a folder (created at first start, files
// of mode 0600) or, for the signing key, in GOLF_SERVER_SIGNING_KEY (64 hex digits), so that
// several server processes on one database accept each other's tokens.
class Keys {
 public:
  static constexpr int64_t kTokenSeconds = 15 * 60;

  static db::Result<Keys> Load(const std::filesystem::path& dir);

  // "<payload>.<mac>", both base64url; the payload holds the role, the account and the expiry.
  std::string IssueToken(const Caller& caller, int64_t nowSeconds) const;
  // A forged, damaged or expired token is kPermissionDenied, saying which.
  db::Result<Caller> VerifyToken(std::string_view token, int64_t nowSeconds) const;
  // A device secret as the server keeps it: a keyed hash, hex.
  std::string HashSecret(std::string_view secret) const;
  // Constant-time comparison of two texts of any length.
  static bool SameText(std::string_view a, std::string_view b);
  bool IsOperatorKey(std::string_view key) const { return SameText(key, operatorKey_); }

 private:
  std::string signing_;  // 32 bytes
  std::string hashing_;  // 32 bytes, derived from the signing key
  std::string operatorKey_;
};

// The folder of the keys when --keys is not given: $XDG_CONFIG_HOME/orbit-golf-server, else
// ~/.config/orbit-golf-server.
std::filesystem::path DefaultKeyDir();

}  // namespace golf::server
