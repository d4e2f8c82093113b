#pragma once

#include "core/log_sink.hpp"
#include "core/preferences.hpp"

namespace engine {
class Prefs;
}

namespace golf {

// The game core's preferences over the engine's store.
class EnginePreferences final : public Preferences {
 public:
  explicit EnginePreferences(engine::Prefs& prefs) : prefs_(prefs) {}
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  void SetInt(std::string_view key, int32_t value) override;
  float GetFloat(std::string_view key, float fallback = 0) const override;
  void SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;

 private:
  engine::Prefs& prefs_;
};

// The game core's diagnostics into the engine's log of the running game.
class EngineLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

}  // namespace golf
