/*
 * Carries analytics calls from a static facade to whichever logger is set for the current thread.
 * That logger may be the aggregate, which repeats each call to its registered loggers in order, or
 * the debug logger, which turns calls into log lines when verbose. Parameter values become text
 * through ToText. SetLogger has to run on a thread before its facade calls have any effect.
 */
#include "services/analytics/analytics_logger.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/platform/log.hpp"

namespace quorvane::analytics {

namespace {
// Not owned: whoever sets it must keep the logger alive until it is replaced or set to null. Each
// thread starts with null.
thread_local IAnalyticsLogger* tLogger = nullptr;

// Parameters is a sorted map, so the pairs come out in key order whatever order they were added
// in: "coins=50, mode=null".
std::string Describe(const Parameters& parameters) {
  std::string out;
  for (const auto& [key, value] : parameters) {
    if (!out.empty()) out += ", ";
    out += key + "=" + ToText(value);
  }
  return out;
}
}  // namespace

std::string ToText(const ParameterValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // The branches are chosen at compile time for each alternative. Bool needs its own, since
        // fmt would write "true" in lower case.
        if constexpr (std::is_same_v<V, std::monostate>)
          return "null";
        else if constexpr (std::is_same_v<V, bool>)
          return v ? "True" : "False";
        else if constexpr (std::is_same_v<V, std::string>)
          return v;
        else
          return fmt::format("{}", v);
      },
      value);
}

// ---------------------------------------------------------------- fan-out

AggregatedAnalyticsLogger::AggregatedAnalyticsLogger(
    std::vector<std::shared_ptr<IAnalyticsLogger>> loggers) {
  // Goes through RegisterLogger, so nulls and repeats in the given list are dropped here too.
  for (auto& logger : loggers) RegisterLogger(std::move(logger));
}

AggregatedAnalyticsLogger::AggregatedAnalyticsLogger(
    std::initializer_list<std::shared_ptr<IAnalyticsLogger>> loggers)
    : AggregatedAnalyticsLogger(std::vector<std::shared_ptr<IAnalyticsLogger>>(loggers)) {}

// Sameness is by pointer: two separate loggers of one type both stay, and each receives every
// event.
void AggregatedAnalyticsLogger::RegisterLogger(std::shared_ptr<IAnalyticsLogger> logger) {
  if (logger == nullptr || std::find(_loggers.begin(), _loggers.end(), logger) != _loggers.end())
    return;
  _loggers.push_back(std::move(logger));
}

bool AggregatedAnalyticsLogger::UnregisterLogger(const std::shared_ptr<IAnalyticsLogger>& logger) {
  auto it = std::find(_loggers.begin(), _loggers.end(), logger);
  if (it == _loggers.end()) return false;
  // Erasing keeps the remaining loggers in their order of registration.
  _loggers.erase(it);
  return true;
}

// A copy of the list, so that a logger may register or leave while it is told.
void AggregatedAnalyticsLogger::LogEvent(std::string_view name) {
  // The copy also shares ownership, so a logger that unregisters itself stays alive until the loop
  // ends. One removed during the call still gets this event, and one added gets the next.
  for (const auto& logger : std::vector(_loggers)) logger->LogEvent(name);
}

void AggregatedAnalyticsLogger::LogEvent(std::string_view name, const Parameters& parameters) {
  for (const auto& logger : std::vector(_loggers)) logger->LogEvent(name, parameters);
}

void AggregatedAnalyticsLogger::LogAdImpression(const AdImpressionData& data) {
  for (const auto& logger : std::vector(_loggers)) logger->LogAdImpression(data);
}

void AggregatedAnalyticsLogger::SetUserId(std::string_view userId) {
  for (const auto& logger : std::vector(_loggers)) logger->SetUserId(userId);
}

void AggregatedAnalyticsLogger::SetUserProperty(std::string_view name, std::string_view value) {
  for (const auto& logger : std::vector(_loggers)) logger->SetUserProperty(name, value);
}

// ---------------------------------------------------------------- debug

void DebugAnalyticsLogger::Log(std::string_view message) {
  // Writes whatever the verbose setting is; the check is made by the logging methods that call it.
  engine::Log::Message(fmt::format("[DebugAnalyticsLogger] {}", message));
}

void DebugAnalyticsLogger::LogEvent(std::string_view name) {
  if (verbose_) Log(fmt::format("Event {}", name));
}

void DebugAnalyticsLogger::LogEvent(std::string_view name, const Parameters& parameters) {
  if (verbose_) Log(fmt::format("Event {} ({})", name, Describe(parameters)));
}

// Revenue is optional: 0.25 with the default currency prints as "0.25 USD", and a missing one as
// "no revenue", which keeps it distinct from a reported zero.
void DebugAnalyticsLogger::LogAdImpression(const AdImpressionData& data) {
  if (verbose_)
    Log(fmt::format("Ad impression {} {} at {} ({})", data.AdNetwork, data.AdType, data.Placement,
                    data.Revenue ? fmt::format("{} {}", *data.Revenue, data.Currency)
                                 : std::string("no revenue")));
}

void DebugAnalyticsLogger::SetUserId(std::string_view userId) {
  if (verbose_) Log(fmt::format("User id {}", userId));
}

void DebugAnalyticsLogger::SetUserProperty(std::string_view name, std::string_view value) {
  if (verbose_) Log(fmt::format("User property {} = {}", name, value));
}

// ---------------------------------------------------------------- facade

IAnalyticsLogger* AnalyticsLogger::Logger() { return tLogger; }
// Affects the calling thread only and does not delete the logger it replaces. Null turns the
// facade off.
void AnalyticsLogger::SetLogger(IAnalyticsLogger* logger) { tLogger = logger; }

// Events sent while no logger is set are dropped, not queued, so a logger set later does not
// receive them.
void AnalyticsLogger::LogEvent(std::string_view name) {
  if (tLogger != nullptr) tLogger->LogEvent(name);
}
void AnalyticsLogger::LogEvent(std::string_view name, const Parameters& parameters) {
  if (tLogger != nullptr) tLogger->LogEvent(name, parameters);
}
void AnalyticsLogger::LogAdImpression(const AdImpressionData& data) {
  if (tLogger != nullptr) tLogger->LogAdImpression(data);
}
void AnalyticsLogger::SetUserId(std::string_view userId) {
  if (tLogger != nullptr) tLogger->SetUserId(userId);
}
void AnalyticsLogger::SetUserProperty(std::string_view name, std::string_view value) {
  if (tLogger != nullptr) tLogger->SetUserProperty(name, value);
}

}  // namespace quorvane::analytics
