#include "core/engine_adapters.hpp"

#include <string>

#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"

namespace golf {

int32_t EnginePreferences::GetInt(std::string_view key, int32_t fallback) const {
  return prefs_.GetInt(std::string(key), fallback);
}

void EnginePreferences::SetInt(std::string_view key, int32_t value) {
  prefs_.SetInt(std::string(key), value);
}

float EnginePreferences::GetFloat(std::string_view key, float fallback) const {
  return prefs_.GetFloat(std::string(key), fallback);
}

void EnginePreferences::SetFloat(std::string_view key, float value) {
  prefs_.SetFloat(std::string(key), value);
}

std::string EnginePreferences::GetString(std::string_view key, std::string_view fallback) const {
  return prefs_.GetString(std::string(key), std::string(fallback));
}

void EnginePreferences::SetString(std::string_view key, std::string_view value) {
  prefs_.SetString(std::string(key), std::string(value));
}

bool EnginePreferences::HasKey(std::string_view key) const {
  return prefs_.HasKey(std::string(key));
}

void EnginePreferences::DeleteKey(std::string_view key) { prefs_.DeleteKey(std::string(key)); }

void EngineLogSink::Write(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::kMessage: engine::Log::Write(engine::LogLevel::Message, text); break;
    case LogLevel::kWarning: engine::Log::Write(engine::LogLevel::Warning, text); break;
    case LogLevel::kError: engine::Log::Write(engine::LogLevel::Error, text); break;
  }
}

}  // namespace golf
