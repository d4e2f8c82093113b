#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace golf {

enum class LogLevel { kMessage, kWarning, kError };

// Where the game core's diagnostics go: the engine's log in the game, a recorder in tests.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;

  void Message(std::string_view text) { Write(LogLevel::kMessage, text); }
  void Warning(std::string_view text) { Write(LogLevel::kWarning, text); }
  void Error(std::string_view text) { Write(LogLevel::kError, text); }
};

// Writes to spdlog's default logger.
class SpdlogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

// Keeps every line, for tests and tools that report what happened.
class RecordingLogSink final : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  void Write(LogLevel level, std::string_view text) override;
  const std::vector<Line>& lines() const { return lines_; }
  // True when some line of that level equals text exactly.
  bool Has(LogLevel level, std::string_view text) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
};

}  // namespace golf
