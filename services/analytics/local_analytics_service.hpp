#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "services/analytics/event_journal.hpp"
#include "services/analytics/service_loggers.hpp"

namespace golf {

// The analytics service on the desktop: every call becomes one JSON line in
// "<data>/analytics/events.jsonl" (rotated; see EventJournal), written off the main thread.
// A line carries the UTC time, the session, the user id and instance id known then, and the
// call: {"kind":"event","name":...,"params":{...}}, {"kind":"user_id","value":...},
// {"kind":"user_property","name":...,"value":...} or {"kind":"collection","enabled":...}.
// A session ends after the inactivity time-out without an event. While collection is off,
// events are dropped, as the hosted service does.
class LocalAnalyticsService final : public quorvane::analytics::AnalyticsService {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  struct Options {
    std::filesystem::path dir;  // "<data>/analytics"
    EventJournal::Limits limits;
    // Runs a function on the main thread (the instance id's answer). Empty: calls it at once.
    std::function<void(std::function<void()>)> post;
    EventJournal::Warn warn;
    Clock clock;  // empty: the system clock
  };

  explicit LocalAnalyticsService(Options options);

  void LogEvent(std::string_view name,
                const quorvane::analytics::ServiceParameters& parameters) override;
  void SetUserId(std::string_view userId) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void SetSessionTimeoutDuration(std::chrono::seconds timeout) override;
  void GetAnalyticsInstanceId(std::function<void(std::string)> done) override;

  EventJournal& journal() { return journal_; }
  const std::string& sessionId() const { return session_; }

 private:
  // Adds the time, session and ids to `line` and queues it.
  void Write(nlohmann::ordered_json line);
  std::chrono::system_clock::time_point Now() const;

  Options options_;
  EventJournal journal_;
  bool collecting_ = true;
  std::chrono::seconds timeout_{30 * 60};
  std::string session_;
  std::chrono::system_clock::time_point lastEvent_{};
  std::string userId_;
  std::string instanceId_;
};

}  // namespace golf
