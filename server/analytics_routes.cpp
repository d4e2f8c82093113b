/*
 * Takes uploads of analytics events over HTTP and serves their daily counts to operators. An
 * upload passes through authorisation, the size limit and JSON parsing; then
 * AnalyticsBatchFromJson sorts its entries into good and refused ones, and the good ones go to the
 * store under the caller's account. EventFromJson reads the day and the name out of the event's
 * own line, so the sender does not supply them separately. Parsing and checking report failures as
 * values, which the handlers turn into JSON error replies.
 */
#include "server/analytics_routes.hpp"

#include <httplib.h>

#include <algorithm>

#include <fmt/format.h>

#include "online/db/wire.hpp"

namespace golf::server {
namespace {

using Json = nlohmann::json;
using namespace golf::db;

// By default dump throws on text that is not valid UTF-8. The replace handler puts a substitute
// character there, so a reply can still be sent.
void Reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}
// A status of 0 means the one belonging to the error code. The upload route passes 413 for a body
// that is too large, which the code alone would not express.
void ReplyError(httplib::Response& res, const Error& e, int status = 0) {
  res.status = status != 0 ? status : HttpStatusOf(e.code);
  res.set_content(ErrorToJson(e).dump(-1, ' ', false, Json::error_handler_t::replace),
                  "application/json");
}

bool KeyChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' ||
         c == '-' || c == '_';
}

// "YYYY-MM-DD" at the start of an ISO time, else empty.
std::string DayOf(const std::string& time) {
  // The length is tested first, so the fixed positions below exist. "2026-03-10T15:30:00.250Z"
  // gives "2026-03-10".
  if (time.size() < 10 || time[4] != '-' || time[7] != '-') return {};
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (time[i] < '0' || time[i] > '9') return {};
  return time.substr(0, 10);
}

Result<AnalyticsStore::Event> EventFromJson(const Json& e) {
  if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("line") ||
      !e["line"].is_string())
    return InvalidArgument("needs a \"key\" and a \"line\" (texts)");
  AnalyticsStore::Event event;
  event.key = e["key"].get<std::string>();
  event.line = e["line"].get<std::string>();
  // The size and character checks cover the whole key, and an empty one is refused separately
  // because all_of is true for an empty range.
  if (event.key.empty() || event.key.size() > kMaxAnalyticsKeyBytes ||
      !std::all_of(event.key.begin(), event.key.end(), KeyChar))
    return InvalidArgument(
        fmt::format("the key must be 1 to {} of A-Z a-z 0-9 : - _", kMaxAnalyticsKeyBytes));
  // The length is checked before parsing, so an oversized line is never parsed.
  if (event.line.size() > kMaxAnalyticsLineBytes)
    return InvalidArgument(fmt::format("the line is over {} bytes", kMaxAnalyticsLineBytes));
  // With exceptions turned off, a bad line comes back as a discarded value, which the next check
  // turns into a refusal.
  const Json line = Json::parse(event.line, nullptr, false);
  if (line.is_discarded() || !line.is_object())
    return InvalidArgument("the line is not a JSON object");
  const auto time = line.find("time");
  const auto kind = line.find("kind");
  // The day is stored within the condition itself. The earlier tests must stay in front of it,
  // since get would throw on a time that is not text.
  if (time == line.end() || !time->is_string() ||
      (event.day = DayOf(time->get<std::string>())).empty())
    return InvalidArgument("the line has no \"time\" such as 2026-03-10T15:30:00.250Z");
  if (kind == line.end() || !kind->is_string() || kind->get<std::string>().empty())
    return InvalidArgument("the line has no \"kind\"");
  if (kind->get<std::string>() == "event") {
    const auto name = line.find("name");
    if (name == line.end() || !name->is_string() || name->get<std::string>().empty())
      return InvalidArgument("an event needs a \"name\"");
    event.name = name->get<std::string>();
  } else {
    // The brackets keep other kinds apart from events of the same name: kind "session" is counted
    // as "(session)", an event named "session" without brackets.
    event.name = "(" + kind->get<std::string>() + ")";
  }
  // The limit applies to the finished name, so the two brackets count: a kind can have at most 98
  // bytes when the limit is 100.
  if (event.name.size() > kMaxAnalyticsNameBytes)
    return InvalidArgument(fmt::format("the name is over {} bytes", kMaxAnalyticsNameBytes));
  return event;
}

}  // namespace

Result<AnalyticsBatch> AnalyticsBatchFromJson(const Json& body) {
  if (!body.is_object() || !body.contains("events") || !body["events"].is_array())
    return InvalidArgument("the body must be {\"events\": [...]}");
  const Json& list = body["events"];
  if (list.empty()) return InvalidArgument("the batch holds no events");
  if (list.size() > kMaxAnalyticsEvents)
    return InvalidArgument(
        fmt::format("a batch holds at most {} events (got {})", kMaxAnalyticsEvents, list.size()));
  AnalyticsBatch out;
  out.events.reserve(list.size());
  // The position in the sent list is kept with each refusal, so the sender can tell which entry
  // was meant even though the good ones are gathered separately.
  for (size_t i = 0; i < list.size(); ++i) {
    auto event = EventFromJson(list[i]);
    if (event)
      out.events.push_back(std::move(event.value()));
    else
      out.refused.push_back({i, event.error().message});
  }
  return out;
}

// The handlers keep a reference to the store, which must outlive the server's use of them, but
// each holds its own copy of authorize.
void AddAnalyticsRoutes(httplib::Server& h, AnalyticsStore& store, Authorize authorize) {
  h.Post("/v1/analytics", [&store, authorize](const httplib::Request& req, httplib::Response& res) {
    // An empty result ends the request without another reply, so authorize has to fill in the
    // refusal itself.
    auto caller = authorize(req, res);
    if (!caller) return;
    // The size is checked before the body is parsed, so an oversized upload costs no parsing.
    if (req.body.size() > kMaxAnalyticsBatchBytes)
      return ReplyError(res,
                        InvalidArgument(fmt::format("an analytics batch is over {} bytes",
                                                    kMaxAnalyticsBatchBytes)),
                        413);
    const Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded())
      return ReplyError(res, InvalidArgument("the request body is not JSON"));
    auto batch = AnalyticsBatchFromJson(body);
    if (!batch) return ReplyError(res, batch.error());
    int64_t stored = 0;
    // A batch whose entries were all refused skips the store and is still answered with 200, with
    // 0 stored and the reasons listed.
    if (!batch.value().events.empty()) {
      auto added = store.Append(caller->account, batch.value().events);
      if (!added) return ReplyError(res, added.error());
      stored = added.value();
    }
    Json refused = Json::array();
    for (const AnalyticsBatch::Refused& r : batch.value().refused)
      refused.push_back({{"event", r.index}, {"error", r.why}});
    // Accepted counts the entries that passed the checks, while stored is the number the store
    // returned. Three events of which the second has a bad key give accepted 2 and one refusal
    // with event 1, counted from 0.
    Reply(res, 200,
          {{"accepted", batch.value().events.size()},
           {"stored", stored},
           {"refused", std::move(refused)}});
  });

  h.Get("/v1/analytics/summary",
        [&store, authorize](const httplib::Request& req, httplib::Response& res) {
          auto caller = authorize(req, res);
          if (!caller) return;
          // The role is checked before the store is read, so other callers cause no summary query.
          if (!caller->operatorRole())
            return ReplyError(res, PermissionDenied("only operators read the analytics"));
          auto counts = store.Summary();
          if (!counts) return ReplyError(res, counts.error());
          Json out = Json::array();
          for (const AnalyticsStore::Count& c : counts.value())
            out.push_back({{"day", c.day}, {"event", c.name}, {"count", c.count}});
          Reply(res, 200, {{"counts", std::move(out)}});
        });
}

}  // namespace golf::server
