#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

/// Key-value preferences in SQLite (WAL, synchronous=FULL). Every write is committed before
/// the call returns, so a value that was set survives a crash right after.
/// A key holds one type; reading it as another type gives the default.
class Prefs {
 public:
  /// Opens or creates the store. A file that is not a preferences store or is damaged is moved
  /// aside (kept beside it as "<name>.damaged-<UTC time>") and a new store is started;
  /// movedAside() names the kept copy. Throws std::runtime_error naming the file when it
  /// cannot be opened at all (no access, locked by another program).
  explicit Prefs(const std::filesystem::path& file);
  /// A store held in memory only: the same keys, types and answers, nothing read or written on
  /// disk; it goes with the object (for tools that play apart from any player's data).
  Prefs();
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  /// False, with the reason logged, when the value was not stored (disk full, the file locked
  /// by another program); the earlier value, if any, is still there.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  bool DeleteKey(const std::string& key);
  void DeleteAll();
  /// Copies the stored value of `from` to `to` exactly as it is stored, whatever its type.
  /// False when `from` holds nothing or the copy was not stored.
  bool CopyKey(const std::string& from, const std::string& to);
  /// Both keys hold the same stored value (type and contents); false when either is absent.
  bool SameValue(const std::string& a, const std::string& b) const;

  /// Where a damaged store found at opening was moved; none when the store opened as it was.
  const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

 private:
  enum class Type { Int = 0, Float = 1, String = 2 };
  struct Value {
    Type type = Type::Int;
    long long i = 0;
    double f = 0;
    std::string s;
  };
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult Open(std::string& why);
  void Close();
  std::optional<Value> Read(const std::string& key) const;
  bool Write(const std::string& key, const Value& v);
  bool inMemory() const { return memory_.has_value(); }
  sqlite3* db_ = nullptr;
  std::optional<std::map<std::string, Value>> memory_;  // the in-memory store
  std::filesystem::path file_;
  std::optional<std::filesystem::path> movedAside_;
};

/// The current game's preferences.
namespace PlayerPrefs {
int GetInt(const std::string& key, int fallback = 0);
float GetFloat(const std::string& key, float fallback = 0);
std::string GetString(const std::string& key, const std::string& fallback = {});
bool SetInt(const std::string& key, int value);
bool SetFloat(const std::string& key, float value);
bool SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
bool DeleteKey(const std::string& key);
}  // namespace PlayerPrefs

}  // namespace engine
