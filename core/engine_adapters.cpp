/*
 * Passes the game core's preference calls and log lines on to the engine. Every preference method
 * first builds std::string objects from its string_view arguments, then returns what the engine
 * store reports, so nothing is cached or checked here. Success flags go straight back, and the
 * caller must look at them to learn of a failed write.
 */
#include "core/engine_adapters.hpp"

#include <string>

#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"

namespace golf {

int32_t EnginePreferences::GetInt(std::string_view key, int32_t fallback) const {
  return prefs_.GetInt(std::string(key), fallback);
}

bool EnginePreferences::SetInt(std::string_view key, int32_t value) {
  return prefs_.SetInt(std::string(key), value);
}

float EnginePreferences::GetFloat(std::string_view key, float fallback) const {
  return prefs_.GetFloat(std::string(key), fallback);
}

bool EnginePreferences::SetFloat(std::string_view key, float value) {
  return prefs_.SetFloat(std::string(key), value);
}

// The fallback is copied on every call, whatever the store holds, because it is handed over up
// front.
std::string EnginePreferences::GetString(std::string_view key, std::string_view fallback) const {
  return prefs_.GetString(std::string(key), std::string(fallback));
}

bool EnginePreferences::SetString(std::string_view key, std::string_view value) {
  return prefs_.SetString(std::string(key), std::string(value));
}

bool EnginePreferences::HasKey(std::string_view key) const {
  return prefs_.HasKey(std::string(key));
}

bool EnginePreferences::DeleteKey(std::string_view key) {
  return prefs_.DeleteKey(std::string(key));
}

bool EnginePreferences::CopyKey(std::string_view from, std::string_view to) {
  return prefs_.CopyKey(std::string(from), std::string(to));
}

bool EnginePreferences::SameValue(std::string_view a, std::string_view b) const {
  return prefs_.SameValue(std::string(a), std::string(b));
}

// Levels are matched case by case, so the two enums may number theirs differently. A level without
// a case here writes nothing.
void EngineLogSink::Write(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::kMessage: engine::Log::Write(engine::LogLevel::Message, text); break;
    case LogLevel::kWarning: engine::Log::Write(engine::LogLevel::Warning, text); break;
    case LogLevel::kError: engine::Log::Write(engine::LogLevel::Error, text); break;
  }
}

}  // namespace golf
