#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/db/error.hpp"
#include "server/analytics_store.hpp"
#include "server/keys.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace golf::server {

// Limits of one upload. A batch over the first two is refused whole; an event over the others
// is refused alone.
constexpr size_t kMaxAnalyticsBatchBytes = 1u << 20;
constexpr size_t kMaxAnalyticsEvents = 500;
constexpr size_t kMaxAnalyticsLineBytes = 16u << 10;
constexpr size_t kMaxAnalyticsKeyBytes = 64;
constexpr size_t kMaxAnalyticsNameBytes = 100;

struct AnalyticsBatch {
  std::vector<AnalyticsStore::Event> events;  // the good ones, each line read for its day and name
  struct Refused {
    size_t index = 0;  // in the batch
    std::string why;
  };
  std::vector<Refused> refused;
};

// A POST /v1/analytics body {"events": [{"key", "line"}]}. One bad event does not cost the
// others their place: it is listed with its reason. An error when the body itself is wrong.
db::Result<AnalyticsBatch> AnalyticsBatchFromJson(const nlohmann::json& body);

using Authorize = std::function<std::optional<Caller>(const httplib::Request&, httplib::Response&)>;

// POST /v1/analytics (any signed-in caller) and GET /v1/analytics/summary (operators).
void AddAnalyticsRoutes(httplib::Server& http, AnalyticsStore& store, Authorize authorize);

}  // namespace golf::server
