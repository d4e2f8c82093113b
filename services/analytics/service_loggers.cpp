/*
 * Two adapters share one logger interface and reshape its calls for services with different needs.
 * The analytics side keeps numbers as numbers and passes parameters on as an ordered list, while
 * the attribution side turns each value into text in a map sorted by key. Both hold a shared
 * service pointer that may be null, in which case a logging call does nothing.
 */
#include "services/analytics/service_loggers.hpp"

namespace quorvane::analytics {

// ---------------------------------------------------------------- analytics service adapter

ServiceValue FirebaseAnalyticsLogger::Convert(const ParameterValue& value) {
  return std::visit(
      [](const auto& v) -> ServiceValue {
        using V = std::decay_t<decltype(v)>;
        // The branch is picked at compile time for each type the value can hold, and the result is
        // exactly one of the service's three types: true becomes the integer 1, a float 0.5 the
        // double 0.5.
        if constexpr (std::is_same_v<V, std::monostate>)
          return std::string("null");
        else if constexpr (std::is_same_v<V, bool>)
          return int64_t{v ? 1 : 0};
        else if constexpr (std::is_integral_v<V>)
          return static_cast<int64_t>(v);
        else if constexpr (std::is_floating_point_v<V>)
          return static_cast<double>(v);
        else
          return ToText(v);
      },
      value);
}

ServiceParameters FirebaseAnalyticsLogger::Convert(const Parameters& parameters) {
  ServiceParameters out;
  out.reserve(parameters.size());
  // Order and repeated keys are kept as given.
  for (const auto& [key, value] : parameters) out.emplace_back(key, Convert(value));
  return out;
}

ServiceParameters FirebaseAnalyticsLogger::ImpressionParameters(const AdImpressionData& data) {
  ServiceParameters out;
  const auto text = [&out](std::string_view key, const std::string& value) {
    if (!value.empty()) out.emplace_back(std::string(key), value);
  };
  using N = AdImpressionNames;
  text(N::kAdPlatform, data.AdPlatform);
  // Tests that a revenue is present, not that it is above zero: a revenue of 0 still sends a value
  // of 0, while a missing one sends neither value nor currency, even if a currency is set.
  if (data.Revenue) {
    text(N::kCurrency, data.Currency);
    out.emplace_back(std::string(N::kValue), *data.Revenue);
  }
  text(N::kAdFormat, data.AdType);
  text(N::kAdSource, data.AdNetwork);
  text(N::kAdUnitName, data.AdUnitName);
  if (data.LifetimeRevenue) out.emplace_back("lifetime_revenue", *data.LifetimeRevenue);
  text("ad_impression_id", data.ImpressionId);
  text("country", data.Country);
  text("ab_group", data.AbGroup);
  text("segment_name", data.SegmentName);
  text("placement", data.Placement);
  text("ad_unit_id", data.AdUnitId);
  text("precision", data.Precision);
  return out;
}

void FirebaseAnalyticsLogger::LogEvent(std::string_view name) {
  if (service_) service_->LogEvent(name, {});
}

void FirebaseAnalyticsLogger::LogEvent(std::string_view name, const Parameters& parameters) {
  if (service_) service_->LogEvent(name, Convert(parameters));
}

void FirebaseAnalyticsLogger::LogAdImpression(const AdImpressionData& data) {
  if (service_) service_->LogEvent(AdImpressionNames::kEvent, ImpressionParameters(data));
}

void FirebaseAnalyticsLogger::SetUserId(std::string_view userId) {
  if (service_) service_->SetUserId(userId);
}

void FirebaseAnalyticsLogger::SetUserProperty(std::string_view name, std::string_view value) {
  if (service_) service_->SetUserProperty(name, value);
}

// ---------------------------------------------------------------- attribution service adapter

void SingularAnalyticsLogger::LogEvent(std::string_view name) {
  if (service_) service_->Event(name, {});
}

void SingularAnalyticsLogger::LogEvent(std::string_view name, const Parameters& parameters) {
  if (!service_) return;
  std::map<std::string, std::string, std::less<>> attributes;
  // emplace leaves an existing key alone, so of two parameters with the same name the first is
  // sent.
  for (const auto& [key, value] : parameters) attributes.emplace(key, ToText(value));
  service_->Event(name, attributes);
}

void SingularAnalyticsLogger::LogAdImpression(const AdImpressionData& data) {
  if (!service_) return;
  AttributionService::AdRevenue report;
  report.platform = data.AdPlatform;
  // Unlike on the analytics side, an impression without revenue still reports an amount: with
  // currency and revenue both missing it goes out as USD and 0.
  report.currency = data.Currency.empty() ? "USD" : data.Currency;
  report.revenue = data.Revenue.value_or(0);
  // Holds pointers into `data`, which outlives the loop below, so only the texts that are sent get
  // copied.
  const std::pair<const char*, const std::string*> extras[] = {
      {"impression_id", &data.ImpressionId}, {"ad_type", &data.AdType},
      {"placement", &data.Placement},        {"network", &data.AdNetwork},
      {"unit_name", &data.AdUnitName},       {"unit_id", &data.AdUnitId},
      {"precision", &data.Precision}};
  for (const auto& [key, value] : extras)
    if (!value->empty()) report.attributes.emplace_back(key, *value);
  service_->ReportAdRevenue(report);
}

void SingularAnalyticsLogger::SetUserId(std::string_view userId) {
  if (!service_) return;
  // An empty id removes the custom id instead of setting an empty one.
  if (userId.empty())
    service_->UnsetCustomUserId();
  else
    service_->SetCustomUserId(userId);
}

void SingularAnalyticsLogger::SetUserProperty(std::string_view name, std::string_view value) {
  if (!service_) return;
  // As with the user id, empty text means removal.
  if (value.empty())
    service_->UnsetGlobalProperty(name);
  else
    service_->SetGlobalProperty(name, value);
}

}  // namespace quorvane::analytics
