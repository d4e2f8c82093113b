/*
 * Keeps preferences in a map in memory, where each entry remembers the type it was written as. The
 * typed getters share one template, which gives the fallback for an absent key, while a write
 * replaces the whole entry, its type included. Nothing reaches a disk, so the setters simply
 * return true.
 */
#include "core/preferences.hpp"

namespace golf {

template <class T>
T MemoryPreferences::Get(std::string_view key, T fallback) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A key read as another kind than it was written gives the fallback.
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : fallback;
}

int32_t MemoryPreferences::GetInt(std::string_view key, int32_t fallback) const {
  return Get<int32_t>(key, fallback);
}

bool MemoryPreferences::SetInt(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), value);
  return true;
}

float MemoryPreferences::GetFloat(std::string_view key, float fallback) const {
  return Get<float>(key, fallback);
}

bool MemoryPreferences::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), value);
  return true;
}

std::string MemoryPreferences::GetString(std::string_view key, std::string_view fallback) const {
  return Get<std::string>(key, std::string(fallback));
}

bool MemoryPreferences::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), std::string(value));
  return true;
}

bool MemoryPreferences::HasKey(std::string_view key) const { return values_.contains(key); }

// True also when the key was absent: either way it is gone afterwards.
bool MemoryPreferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  return true;
}

bool MemoryPreferences::CopyKey(std::string_view from, std::string_view to) {
  auto it = values_.find(from);
  if (it == values_.end()) return false;
  // Copied out before the insert, so `from` and `to` may be the same key.
  Value copy = it->second;
  values_.insert_or_assign(std::string(to), std::move(copy));
  return true;
}

bool MemoryPreferences::SameValue(std::string_view a, std::string_view b) const {
  auto x = values_.find(a);
  auto y = values_.find(b);
  // Variants are equal only when their types match too: an int 1 and a float 1.0 differ.
  return x != values_.end() && y != values_.end() && x->second == y->second;
}

}  // namespace golf
