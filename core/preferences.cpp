#include "core/preferences.hpp"

namespace golf {

template <class T>
T MemoryPreferences::Get(std::string_view key, T fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key read as another kind than it was written gives the fallback.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

int32_t MemoryPreferences::GetInt(std::string_view key, int32_t fallback) const {
  return Get<int32_t>(key, fallback);
}

void MemoryPreferences::SetInt(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), value);
}

float MemoryPreferences::GetFloat(std::string_view key, float fallback) const {
  return Get<float>(key, fallback);
}

void MemoryPreferences::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), value);
}

std::string MemoryPreferences::GetString(std::string_view key, std::string_view fallback) const {
  return Get<std::string>(key, std::string(fallback));
}

void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
}

bool MemoryPreferences::HasKey(std::string_view key) const { return values_.contains(key); }

void MemoryPreferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

}  // namespace golf
