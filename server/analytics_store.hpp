#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/db/error.hpp"

namespace golf::server {

// The analytics events the games upload, kept apart from the documents: a table of its own
// ("analytics_events") in the server's database, which no document route reads or writes.
// Each event is stored once per (account, key): a batch sent again after a lost answer adds
// nothing.
class AnalyticsStore {
 public:
  struct Event {
    std::string key;   // the sender's id of the line, unique for its account
    std::string day;   // "YYYY-MM-DD" of the event's UTC time
    std::string name;  // the event's name, or the kind of a call that is not an event
    std::string line;  // the line as the game wrote it
  };
  struct Count {
    std::string day;
    std::string name;
    int64_t count = 0;
  };

  virtual ~AnalyticsStore() = default;
  // Adds the events of one batch in one transaction; the number that were new.
  virtual db::Result<int64_t> Append(const std::string& account,
                                     const std::vector<Event>& events) = 0;
  // Events per day and name, by day then name.
  virtual db::Result<std::vector<Count>> Summary() = 0;

  // The table in the store named by "sqlite:FILE" or "postgresql://..." (created when missing).
  static db::Result<std::unique_ptr<AnalyticsStore>> Open(const std::string& spec);
};

}  // namespace golf::server
