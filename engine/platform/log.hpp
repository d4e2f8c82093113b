#pragma once

#include <fmt/format.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Message, Warning, Error };

/// The game's log: the console and <data>/logs/golf.log. Tests can listen to every line.
class Logger {
 public:
  /// An empty `logDir` keeps no log file.
  Logger(const std::filesystem::path& logDir, bool console);
  ~Logger();
  void Write(LogLevel level, std::string_view text);
  using Listener = std::function<void(LogLevel, const std::string&)>;
  /// Returns an id for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int id);
  void Flush();

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
};

/// Logging through the game running on this thread (stderr when there is none).
namespace Log {
void Write(LogLevel level, std::string_view text);
inline void Message(std::string_view text) { Write(LogLevel::Message, text); }
inline void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
inline void Error(std::string_view text) { Write(LogLevel::Error, text); }
template <class... Args>
void Message(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Message, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}
}  // namespace Log

}  // namespace engine
