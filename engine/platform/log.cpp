/*
 * Sends log lines to spdlog sinks and to registered listeners. Log::Write passes a line to the
 * current App's Logger or, when there is no App, prints it to stderr. Logger::Write serves the
 * sinks first and the listeners after them.
 */
#include "engine/platform/log.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdio>

#include "engine/core/app.hpp"

namespace engine {

namespace {
std::atomic<int> gLoggerCount{0};
}

Logger::Logger(const std::filesystem::path& logDir, bool console) {
  std::vector<spdlog::sink_ptr> sinks;
  if (console) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  // A log file that cannot be opened costs only the file; the logger is still built with the
  // remaining sinks.
  try {
    if (!logDir.empty())
      sinks.push_back(
          std::make_shared<spdlog::sinks::basic_file_sink_mt>((logDir / "golf.log").string()));
  } catch (const spdlog::spdlog_ex& e) {
    std::fprintf(stderr, "warning: no log file in %s: %s\n", logDir.c_str(), e.what());
  }
  logger_ = std::make_shared<spdlog::logger>("golf-" + std::to_string(++gLoggerCount),
                                             sinks.begin(), sinks.end());
  logger_->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  logger_->set_level(spdlog::level::info);
  // Info lines may wait in a buffer; a warning or error flushes them along with itself.
  logger_->flush_on(spdlog::level::warn);
}

Logger::~Logger() { Flush(); }

void Logger::Write(LogLevel level, std::string_view text) {
  switch (level) {
    case LogLevel::Message: logger_->info(text); break;
    case LogLevel::Warning: logger_->warn(text); break;
    case LogLevel::Error: logger_->error(text); break;
  }
  if (listeners_.empty()) return;
  std::string copy(text);
  // The loop runs over a copy, so a listener may add or remove listeners, itself included, without
  // upsetting the iteration.
  auto snapshot = listeners_;
  for (auto& [id, fn] : snapshot) fn(level, copy);
}

int Logger::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Logger::RemoveListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void Logger::Flush() { logger_->flush(); }

namespace Log {
void Write(LogLevel level, std::string_view text) {
  if (App* app = App::Current()) {
    app->logger().Write(level, text);
    return;
  }
  // Indexed by the value of LogLevel, so the names must keep the enum's order.
  static const char* names[] = {"message", "warning", "error"};
  std::fprintf(stderr, "[%s] %.*s\n", names[static_cast<int>(level)], static_cast<int>(text.size()),
               text.data());
}
}  // namespace Log

}  // namespace engine
