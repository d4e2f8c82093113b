#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

/// Key-value preferences in SQLite (WAL, synchronous=FULL). Every write is committed before
/// the call returns, so a value that was set survives a crash right after.
/// A key holds one type; reading it as another type gives the default.
class Prefs {
 public:
  /// Opens or creates the store. Throws std::runtime_error naming the file when it cannot.
  explicit Prefs(const std::filesystem::path& file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

 private:
  enum class Type { Int = 0, Float = 1, String = 2 };
  struct Value {
    Type type = Type::Int;
    long long i = 0;
    double f = 0;
    std::string s;
  };
  std::optional<Value> Read(const std::string& key) const;
  void Write(const std::string& key, const Value& v);
  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

/// The current game's preferences.
namespace PlayerPrefs {
int GetInt(const std::string& key, int fallback = 0);
float GetFloat(const std::string& key, float fallback = 0);
std::string GetString(const std::string& key, const std::string& fallback = {});
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
}  // namespace PlayerPrefs

}  // namespace engine
