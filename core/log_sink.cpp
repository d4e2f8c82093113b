/*
 * Implements two log sinks: one forwards each line to spdlog at the matching severity, the other
 * keeps lines in order for Has to search.
 */
#include "core/log_sink.hpp"

#include <spdlog/spdlog.h>

namespace golf {

void SpdlogSink::Write(LogLevel level, std::string_view text) {
  // The text goes in as an argument, so braces in it print literally.
  switch (level) {
    case LogLevel::kMessage: spdlog::info("{}", text); break;
    case LogLevel::kWarning: spdlog::warn("{}", text); break;
    case LogLevel::kError: spdlog::error("{}", text); break;
  }
}

void RecordingLogSink::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
}

bool RecordingLogSink::Has(LogLevel level, std::string_view text) const {
  for (const Line& line : lines_) {
    if (line.level == level && line.text == text) return true;
  }
  return false;
}

}  // namespace golf
