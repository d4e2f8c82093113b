/*
 * Loads or creates the server's secret keys, and issues and checks the signed tokens that say who
 * a caller is. Keys::Load must come first: it starts libsodium, reads the signing and operator
 * keys and derives the key for secret hashes from the signing key. IssueToken authenticates a
 * short text payload with the signing key, and VerifyToken checks that code before it parses
 * anything in the payload. The anonymous helpers convert between raw bytes, hex and base64url, and
 * handle the key files.
 */
#include "server/keys.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace golf::server {
namespace {

namespace fs = std::filesystem;

std::string ToBase64(std::string_view bytes) {
  // The length from libsodium counts the closing NUL, so the string is cut back to its text
  // afterwards: 3 bytes need a buffer of 5 and give 4 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Four characters decode to three bytes, so a buffer as long as the text is large enough.
  std::string out(text.size(), '\0');
  size_t len = 0;
  // With no end pointer given, libsodium fails on any character it cannot decode instead of
  // stopping there, so trailing junk is refused.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

std::string ToHex(std::string_view bytes) {
  // sodium_bin2hex also writes a NUL, which pop_back removes: 32 bytes take 65 characters here and
  // return 64.
  std::string out(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                 bytes.size());
  out.pop_back();
  return out;
}

std::optional<std::string> FromHex(std::string_view hex, size_t bytes) {
  std::string out(bytes, '\0');
  size_t len = 0;
  // The length check catches hex that is valid but short. For 32 bytes, 62 digits decode well to
  // 31 and are still refused.
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), bytes, hex.data(), hex.size(),
                     nullptr, &len, nullptr) != 0 ||
      len != bytes)
    return std::nullopt;
  return out;
}

// Reads a key file, or creates it with `bytes` random bytes (hex) when it does not exist yet.
// O_EXCL: two servers starting at once agree on one key.
db::Result<std::string> LoadOrCreate(const fs::path& file, size_t bytes) {
  // The second round is for a file that appeared between the failed read and the create. A file
  // that exists but cannot be opened fails both rounds and ends in "cannot read".
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::ifstream in(file);
    if (in) {
      std::string hex;
      in >> hex;
      // A file with the wrong content is an error and is not overwritten, since a new key would
      // void whatever was made with the old one.
      auto key = FromHex(hex, bytes);
      if (!key) return db::Unavailable(file.string() + " does not hold a key");
      return *key;
    }
    std::string key(bytes, '\0');
    randombytes_buf(key.data(), key.size());
    const std::string hex = ToHex(key) + "\n";
    // Mode 0600 applies from the moment the file exists, so the key is at no time readable by
    // others.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // made meanwhile by another process: read that one
      return db::Unavailable("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    // The key is returned only after fsync, so tokens are not signed with a key that a crash could
    // lose.
    const bool ok =
        ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return db::Unavailable("cannot write " + file.string());
    return key;
  }
  return db::Unavailable("cannot read " + file.string());
}

const char* RoleName(Caller::Role role) {
  switch (role) {
    case Caller::Role::kPlayer: return "p";
    case Caller::Role::kDeveloper: return "d";
    case Caller::Role::kOperator: return "o";
  }
  return "p";
}

}  // namespace

fs::path DefaultKeyDir() {
  // An empty variable counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
    return fs::path(xdg) / "orbit-golf-server";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".config" / "orbit-golf-server";
}

db::Result<Keys> Keys::Load(const fs::path& dir) {
  // sodium_init returns 1 when it has already run, so only a negative value is a failure.
  if (sodium_init() < 0) return db::Unavailable("libsodium could not start");
  std::error_code ec;
  // The error code is not examined here: if the folder is missing, creating a key file in it fails
  // below with its own message.
  fs::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
  Keys keys;
  // A key from the environment wins, and signing.key is then neither read nor created.
  if (const char* env = std::getenv("GOLF_SERVER_SIGNING_KEY"); env != nullptr && *env != '\0') {
    auto key = FromHex(env, crypto_auth_KEYBYTES);
    if (!key) return db::InvalidArgument("GOLF_SERVER_SIGNING_KEY must be 64 hex digits");
    keys.signing_ = *key;
  } else {
    auto key = LoadOrCreate(dir / "signing.key", crypto_auth_KEYBYTES);
    if (!key) return key.error();
    keys.signing_ = key.value();
  }
  auto op = LoadOrCreate(dir / "operator.key", 32);
  if (!op) return op.error();
  // Kept as lower-case hex, the form ToHex writes to the file, because IsOperatorKey compares text
  // and not raw bytes.
  keys.operatorKey_ = ToHex(op.value());
  keys.hashing_.resize(32);
  // A separate subkey keeps token signing and secret hashing apart. It depends only on the signing
  // key, so servers that share that key produce the same hashes, and changing it makes every
  // stored hash stop matching.
  crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(keys.hashing_.data()), 32, 1,
                             "secrets_",
                             reinterpret_cast<const unsigned char*>(keys.signing_.data()));
  return keys;
}

std::string Keys::IssueToken(const Caller& caller, int64_t nowSeconds) const {
  // A player "abc" at second 1000 gets the payload "v1.p.abc.1900", as kTokenSeconds is 900.
  const std::string payload = std::string("v1.") + RoleName(caller.role) + "." + caller.account +
                              "." + std::to_string(nowSeconds + kTokenSeconds);
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
              reinterpret_cast<const unsigned char*>(signing_.data()));
  return ToBase64(payload) + "." +
         ToBase64(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

db::Result<Caller> Keys::VerifyToken(std::string_view token, int64_t nowSeconds) const {
  // The base64url alphabet has no '.', so the first one separates payload and code. Another dot
  // after it makes the code fail to decode.
  const size_t dot = token.find('.');
  if (dot == std::string_view::npos) return db::PermissionDenied("the token is malformed");
  auto payload = FromBase64(token.substr(0, dot));
  auto mac = FromBase64(token.substr(dot + 1));
  // crypto_auth_verify reads a fixed number of bytes, so the length must be checked before the
  // call.
  if (!payload || !mac || mac->size() != crypto_auth_BYTES)
    return db::PermissionDenied("the token is malformed");
  if (crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                         reinterpret_cast<const unsigned char*>(payload->data()), payload->size(),
                         reinterpret_cast<const unsigned char*>(signing_.data())) != 0)
    return db::PermissionDenied("the token's signature is not this server's");
  // v1.<role>.<account>.<expiry>; account ids hold no '.'.
  std::vector<std::string> parts;
  std::stringstream in(*payload);
  for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
  // An account holding a '.' would give five parts and be refused here, so IssueToken must be
  // given ids without one.
  if (parts.size() != 4 || parts[0] != "v1" || parts[1].size() != 1)
    return db::PermissionDenied("the token is malformed");
  Caller c;
  c.account = parts[2];
  // Any other letter falls back to the role with the fewest rights.
  c.role = parts[1] == "o"   ? Caller::Role::kOperator
           : parts[1] == "d" ? Caller::Role::kDeveloper
                             : Caller::Role::kPlayer;
  const int64_t expiry = std::strtoll(parts[3].c_str(), nullptr, 10);
  // The expiry second itself is already too late: an expiry of 1900 passes at 1899 and fails at
  // 1900.
  if (expiry <= nowSeconds) return db::PermissionDenied("the token has expired");
  c.expiresAt = expiry;
  return c;
}

std::string Keys::HashSecret(std::string_view secret) const {
  unsigned char out[32];
  // Keyed, so stored hashes cannot be tested against guesses without the server's key. Equal
  // secrets give equal hashes, which lets a lookup compare them.
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()),
                     secret.size(), reinterpret_cast<const unsigned char*>(hashing_.data()),
                     hashing_.size());
  return ToHex(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

bool Keys::SameText(std::string_view a, std::string_view b) {
  // Hash both so that the comparison takes the same time whatever the lengths.
  unsigned char ha[32], hb[32];
  crypto_generichash(ha, sizeof ha, reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                     nullptr, 0);
  crypto_generichash(hb, sizeof hb, reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                     nullptr, 0);
  // sodium_memcmp needs equal lengths, which the two 32-byte digests provide.
  return sodium_memcmp(ha, hb, sizeof ha) == 0;
}

}  // namespace golf::server
