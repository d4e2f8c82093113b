#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace golf {

// The device's key-value preferences as the game core uses them. The engine's store is
// plugged in behind this; tests and headless tools use MemoryPreferences. Writes say whether
// the value was stored (a full disk, a file locked by another program).
class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
  virtual bool SetInt(std::string_view key, int32_t value) = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
  virtual bool SetFloat(std::string_view key, float value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;
  virtual bool SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual bool DeleteKey(std::string_view key) = 0;
  // The value of `from` copied to `to` as stored, whatever its type: how a value that cannot
  // be read is kept. False when `from` holds nothing or the copy was not stored.
  virtual bool CopyKey(std::string_view from, std::string_view to) = 0;
  // Both keys hold the same stored value; false when either is absent.
  virtual bool SameValue(std::string_view a, std::string_view b) const = 0;
};

class MemoryPreferences final : public Preferences {
 public:
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  bool SetInt(std::string_view key, int32_t value) override;
  float GetFloat(std::string_view key, float fallback = 0) const override;
  bool SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  bool DeleteKey(std::string_view key) override;
  bool CopyKey(std::string_view from, std::string_view to) override;
  bool SameValue(std::string_view a, std::string_view b) const override;

 private:
  using Value = std::variant<int32_t, float, std::string>;
  template <class T>
  T Get(std::string_view key, T fallback) const;

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace golf
