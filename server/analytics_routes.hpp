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

// Limits of one upload: a batch is refused whole when it breaks one.
constexpr size_t kMaxAnalyticsBatchBytes = 1u << 20;
constexpr size_t kMaxAnalyticsEvents = 500;
constexpr size_t kMaxAnalyticsLineBytes = 16u << 10;
constexpr size_t kMaxAnalyticsKeyBytes = 64;
constexpr size_t kMaxAnalyticsNameBytes = 100;

// The events of a POST /v1/analytics body {"events": [{"key", "line"}]}, each line read for its
// day and name; the first problem found, by event index, otherwise.
db::Result<std::vector<AnalyticsStore::Event>> AnalyticsBatchFromJson(const nlohmann::json& body);

using Authorize = std::function<std::optional<Caller>(const httplib::Request&, httplib::Response&)>;

// POST /v1/analytics (any signed-in caller) and GET /v1/analytics/summary (operators).
void AddAnalyticsRoutes(httplib::Server& http, AnalyticsStore& store, Authorize authorize);

}  // namespace golf::server
