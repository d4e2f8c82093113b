/*
 * Lets the game core keep settings and write diagnostics through the engine while it knows only
 * its own Preferences and LogSink interfaces. The preferences adapter forwards to one engine
 * store; the log sink has no state.
 */
#pragma once

#include "core/log_sink.hpp"
#include "core/preferences.hpp"

namespace engine {
// A declaration is enough because only a reference is held, which keeps the engine's header out of
// this one.
class Prefs;
}

namespace golf {

// The game core's preferences over the engine's store.
class EnginePreferences final : public Preferences {
 public:
  explicit EnginePreferences(engine::Prefs& prefs) : prefs_(prefs) {}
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
  // Not owned: the store must outlive this adapter.
  engine::Prefs& prefs_;
};

// The game core's diagnostics into the engine's log of the running game.
class EngineLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

}  // namespace golf
