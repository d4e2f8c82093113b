/*
 * Each analytics call becomes a small JSON record, stamped with the time, session and known ids,
 * and is queued on the journal, whose thread writes the file. Write is the single way out and also
 * decides when a new session starts. The session, ids and collecting flag have no lock, so calls
 * must come from one thread at a time.
 */
#include "services/analytics/local_analytics_service.hpp"

#include <random>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/platform/files.hpp"

namespace golf {

namespace {

std::string RandomHex(int digits) {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kHex[rd() & 15];
  return out;
}

// "2026-01-07T09:30:00.250Z"
std::string IsoTime(std::chrono::system_clock::time_point t) {
  // Cut to milliseconds first, then split: 09:30:00.007 gives the second 09:30:00 and the
  // remainder 7, padded to 007.
  const auto ms = std::chrono::time_point_cast<std::chrono::milliseconds>(t);
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", std::chrono::floor<std::chrono::seconds>(ms),
                     static_cast<int>(ms.time_since_epoch().count() % 1000));
}

nlohmann::ordered_json ToJson(const quorvane::analytics::ServiceValue& value) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}

}  // namespace

// journal_ reads options_, not the moved-from argument, which relies on options_ being declared
// before journal_.
LocalAnalyticsService::LocalAnalyticsService(Options options)
    : options_(std::move(options)), journal_(options_.dir, options_.limits, options_.warn) {}

std::chrono::system_clock::time_point LocalAnalyticsService::Now() const {
  return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

void LocalAnalyticsService::Write(nlohmann::ordered_json line) {
  const auto now = Now();
  // With the default time-out, a gap of exactly 30 minutes keeps the session and a longer one
  // draws a new id. A user property counts as activity as much as an event.
  if (session_.empty() || now - lastEvent_ > timeout_) session_ = RandomHex(16);
  lastEvent_ = now;
  nlohmann::ordered_json out;
  out["time"] = IsoTime(now);
  out["session"] = session_;
  if (!userId_.empty()) out["user"] = userId_;
  if (!instanceId_.empty()) out["instance"] = instanceId_;
  for (auto& [key, value] : line.items()) out[key] = std::move(value);
  // Texts come from the game and the player (a quest's name): invalid UTF-8 is replaced, not
  // thrown, so one odd byte cannot stop the game's reports.
  journal_.Append(out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void LocalAnalyticsService::LogEvent(std::string_view name,
                                     const quorvane::analytics::ServiceParameters& parameters) {
  if (!collecting_) return;
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : parameters) params[key] = ToJson(value);
  Write({{"kind", "event"}, {"name", name}, {"params", std::move(params)}});
}

void LocalAnalyticsService::SetUserId(std::string_view userId) {
  // Kept even while collection is off, so lines written once it is on again carry the id.
  userId_ = std::string(userId);
  if (collecting_) Write({{"kind", "user_id"}, {"value", userId}});
}

void LocalAnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
  if (collecting_) Write({{"kind", "user_property"}, {"name", name}, {"value", value}});
}

// Write does not test collecting_, so the switch to off is recorded too; a call that changes
// nothing adds no line.
void LocalAnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  if (enabled == collecting_) return;
  collecting_ = enabled;
  Write({{"kind", "collection"}, {"enabled", enabled}});
}

void LocalAnalyticsService::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
  timeout_ = timeout;
}

void LocalAnalyticsService::GetAnalyticsInstanceId(std::function<void(std::string)> done) {
  if (instanceId_.empty()) {
    // One id per installation, kept beside the events.
    const auto file = options_.dir / "instance-id";
    // Only the first 32 characters are used, so a trailing newline is ignored; a missing or
    // shorter file leads to a new id.
    if (auto text = engine::Files::ReadText(file); text && text->size() >= 32) {
      instanceId_ = text->substr(0, 32);
    } else {
      instanceId_ = RandomHex(32);
      engine::Files::WriteTextAtomic(file, instanceId_);
    }
  }
  // An empty callback still loads the id, so later lines carry it.
  if (!done) return;
  if (options_.post)
    options_.post([done = std::move(done), id = instanceId_] { done(id); });
  else
    done(instanceId_);
}

}  // namespace golf
