#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The game maker's small analytics library: one interface for a place that events go to, a
// fan-out over several of them, adapters for the outside services, a debug logger and a static
// facade. It knows nothing of the game.
namespace quorvane::analytics {

// A parameter's value as the game passes it: missing (monostate), a boolean, a whole number
// of any width, a floating-point number or a text.
using ParameterValue = std::variant<std::monostate, bool, int32_t, int64_t, uint32_t, uint64_t,
                                    float, double, std::string>;
using Parameters = std::map<std::string, ParameterValue, std::less<>>;

// The text form of a value: "null", "True"/"False", the number, or the text itself.
std::string ToText(const ParameterValue& value);

// One ad impression, as the ads report it.
struct AdImpressionData {
  std::string AdPlatform;
  std::string AdNetwork;
  std::string AdType;
  std::string ImpressionId;
  std::string Country;
  std::string AbGroup;
  std::string SegmentName;
  std::string Placement;
  std::string AdUnitName;
  std::string AdUnitId;
  std::string Precision;
  std::string Currency = "USD";
  std::optional<double> Revenue;
  std::optional<double> LifetimeRevenue;
  std::optional<int32_t> ConversionValue;
};

// A destination of analytics events.
class IAnalyticsLogger {
 public:
  virtual ~IAnalyticsLogger() = default;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const Parameters& parameters) = 0;
  virtual void LogAdImpression(const AdImpressionData& data) = 0;
  virtual void SetUserId(std::string_view userId) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

// Forwards every call to each registered logger in order. A logger that throws stops the call
// there: the loggers after it miss that one event and the error reaches the caller.
class AggregatedAnalyticsLogger final : public IAnalyticsLogger {
 public:
  AggregatedAnalyticsLogger() = default;
  explicit AggregatedAnalyticsLogger(std::vector<std::shared_ptr<IAnalyticsLogger>> loggers);
  AggregatedAnalyticsLogger(std::initializer_list<std::shared_ptr<IAnalyticsLogger>> loggers);

  // Appends `logger` unless it is registered already (or null).
  void RegisterLogger(std::shared_ptr<IAnalyticsLogger> logger);
  // False when `logger` was not registered.
  bool UnregisterLogger(const std::shared_ptr<IAnalyticsLogger>& logger);
  const std::vector<std::shared_ptr<IAnalyticsLogger>>& loggers() const { return _loggers; }

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const Parameters& parameters) override;
  void LogAdImpression(const AdImpressionData& data) override;
  void SetUserId(std::string_view userId) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;

 private:
  std::vector<std::shared_ptr<IAnalyticsLogger>> _loggers;
};

// Shows nothing by default. Verbose (development builds), it writes each call to the game's log
// as "[DebugAnalyticsLogger] " and the call.
class DebugAnalyticsLogger final : public IAnalyticsLogger {
 public:
  explicit DebugAnalyticsLogger(bool verbose = false) : verbose_(verbose) {}

  static void Log(std::string_view message);

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const Parameters& parameters) override;
  void LogAdImpression(const AdImpressionData& data) override;
  void SetUserId(std::string_view userId) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;

 private:
  bool verbose_;
};

// The static facade: each call goes to `Logger` when one is set (for the game running on this
// thread) and does nothing otherwise.
class AnalyticsLogger {
 public:
  static IAnalyticsLogger* Logger();
  static void SetLogger(IAnalyticsLogger* logger);

  static void LogEvent(std::string_view name);
  static void LogEvent(std::string_view name, const Parameters& parameters);
  static void LogAdImpression(const AdImpressionData& data);
  static void SetUserId(std::string_view userId);
  static void SetUserProperty(std::string_view name, std::string_view value);
};

}  // namespace quorvane::analytics
