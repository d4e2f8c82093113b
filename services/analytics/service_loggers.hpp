#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "services/analytics/analytics_logger.hpp"

namespace quorvane::analytics {

// ---------------------------------------------------------------- the analytics service

// A parameter as the analytics service takes it: 64-bit integer, double or text.
using ServiceValue = std::variant<int64_t, double, std::string>;
using ServiceParameters = std::vector<std::pair<std::string, ServiceValue>>;

// The hosted analytics service, as the cloud SDK offers it.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void LogEvent(std::string_view name, const ServiceParameters& parameters) = 0;
  virtual void SetUserId(std::string_view userId) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetSessionTimeoutDuration(std::chrono::seconds timeout) = 0;
  // Calls `done` with the app instance id, on the main thread, once it is known.
  virtual void GetAnalyticsInstanceId(std::function<void(std::string)> done) = 0;
};

// The service's own names for its ad-impression event and parameters.
struct AdImpressionNames {
  static constexpr std::string_view kEvent = "ad_impression";
  static constexpr std::string_view kAdPlatform = "ad_platform";
  static constexpr std::string_view kCurrency = "currency";
  static constexpr std::string_view kValue = "value";
  static constexpr std::string_view kAdFormat = "ad_format";
  static constexpr std::string_view kAdSource = "ad_source";
  static constexpr std::string_view kAdUnitName = "ad_unit_name";
};
// The standard user property that names how the player signed up.
inline constexpr std::string_view kSignUpMethodProperty = "sign_up_method";

// Adapter to the analytics service. Parameters are converted to what the service takes: a
// missing value becomes the text "null", a boolean 0 or 1, every whole number a 64-bit
// integer, every floating-point number a double, anything else its text.
class FirebaseAnalyticsLogger final : public IAnalyticsLogger {
 public:
  // A null service takes nothing (a platform without the SDK).
  explicit FirebaseAnalyticsLogger(std::shared_ptr<AnalyticsService> service)
      : service_(std::move(service)) {}

  static ServiceValue Convert(const ParameterValue& value);
  static ServiceParameters Convert(const Parameters& parameters);
  // The service's ad-impression parameters: strings only when not empty, numbers only when
  // present, currency and value only with a revenue.
  static ServiceParameters ImpressionParameters(const AdImpressionData& data);

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const Parameters& parameters) override;
  void LogAdImpression(const AdImpressionData& data) override;
  void SetUserId(std::string_view userId) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;

  AnalyticsService* service() const { return service_.get(); }

 private:
  std::shared_ptr<AnalyticsService> service_;
};

// ---------------------------------------------------------------- the attribution service

// The attribution service that measures where players come from and what ads earn.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void Event(std::string_view name,
                     const std::map<std::string, std::string, std::less<>>& attributes) = 0;
  struct AdRevenue {
    std::string platform;
    std::string currency;
    double revenue = 0;
    // Extra attributes: impression id, ad type, placement, network, unit name, unit id,
    // precision; each only when not empty.
    std::vector<std::pair<std::string, std::string>> attributes;
  };
  virtual void ReportAdRevenue(const AdRevenue& revenue) = 0;
  virtual void SetCustomUserId(std::string_view userId) = 0;
  virtual void UnsetCustomUserId() = 0;
  // Replaces a property of that name that is already set.
  virtual void SetGlobalProperty(std::string_view name, std::string_view value) = 0;
  virtual void UnsetGlobalProperty(std::string_view name) = 0;
};

// Adapter to the attribution service: parameters travel as text attributes.
class SingularAnalyticsLogger final : public IAnalyticsLogger {
 public:
  explicit SingularAnalyticsLogger(std::shared_ptr<AttributionService> service)
      : service_(std::move(service)) {}

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const Parameters& parameters) override;
  void LogAdImpression(const AdImpressionData& data) override;
  void SetUserId(std::string_view userId) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;

 private:
  std::shared_ptr<AttributionService> service_;
};

}  // namespace quorvane::analytics
