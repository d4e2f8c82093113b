/*
 * Keeps scheduled notifications in a map by id, mirrors that map to a JSON file, and hands entries
 * to the presenter once their time has come. Initialize must run first: it loads the file that
 * later saves replace whole, then delivers what fell due while the game was closed. After that
 * each Poll makes the same delivery pass for the running game. Changes to the map are followed by
 * a save, so ids and statuses carry over to the next run.
 */
#include "services/notifications/desktop_notifications.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

namespace golf {

namespace {

constexpr int kStoreVersion = 1;
constexpr int64_t kKeepDeliveredMs = 7LL * 24 * 3600 * 1000;

// Stored times are whole milliseconds; duration_cast cuts any finer part, so a time read back can
// be slightly earlier than the one sent.
int64_t UnixMs(DateTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

DateTime FromUnixMs(int64_t ms) {
  return DateTime(std::chrono::duration_cast<Ticks>(std::chrono::milliseconds(ms)));
}

class LogPresenter final : public NotificationPresenter {
 public:
  void Show(const std::string& title, const std::string& text) override {
    engine::Log::Message("Notification shown: {} — {}", title, text);
  }
};

}  // namespace

std::unique_ptr<NotificationPresenter> MakeLogPresenter() {
  return std::make_unique<LogPresenter>();
}

DesktopNotificationService::DesktopNotificationService(
    std::filesystem::path storeFile, std::unique_ptr<NotificationPresenter> presenter,
    std::function<DateTime()> clock)
    : file_(std::move(storeFile)), presenter_(std::move(presenter)), clock_(std::move(clock)) {}

DateTime DesktopNotificationService::Now() const { return clock_ ? clock_() : golf::Now(); }

std::string DesktopNotificationService::StoreText(const std::map<int32_t, Stored>& entries,
                                                  int32_t nextId) {
  // The ordered JSON type keeps the keys in the order written here, and the map yields ascending
  // ids, so equal contents give equal text.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [id, entry] : entries) {
    const GameNotification& n = entry.notification;
    list.push_back({{"id", id},
                    {"channel", entry.channel},
                    {"title", n.title},
                    {"text", n.text},
                    {"smallIcon", n.smallIcon},
                    {"largeIcon", n.largeIcon},
                    {"fireTime", UnixMs(n.fireTime)},
                    {"intentData", n.intentData},
                    {"delivered", entry.delivered},
                    {"deliveredAt", entry.deliveredAt}});
  }
  nlohmann::ordered_json root{
      {"version", kStoreVersion}, {"nextId", nextId}, {"notifications", list}};
  // With the replace handler, invalid UTF-8 in a title or text becomes a replacement character;
  // the default handler would throw and the store would not be written.
  return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Checks everything before touching the outputs: `entries` and `nextId` change only when the whole
// text is accepted. The first problem found sets `error` and ends the read, so one bad entry
// refuses the entire store.
bool DesktopNotificationService::ReadStore(const std::string& text,
                                           std::map<int32_t, Stored>& entries, int32_t& nextId,
                                           std::string& error) {
  // With exceptions off, a syntax error yields a discarded value, which is not an object and so
  // fails the next check.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!root.contains("version") || !root["version"].is_number_integer()) {
    error = "version: missing or not a whole number";
    return false;
  }
  // Only newer versions are refused; an older number passes and is read with the same field rules.
  if (root["version"].get<int>() > kStoreVersion) {
    error = fmt::format("version {} is newer than this game reads ({})", root["version"].get<int>(),
                        kStoreVersion);
    return false;
  }
  if (!root.contains("nextId") || !root["nextId"].is_number_integer() ||
      root["nextId"].get<int64_t>() < 1 || root["nextId"].get<int64_t>() > INT32_MAX) {
    error = "nextId: missing or not a whole number from 1";
    return false;
  }
  if (!root.contains("notifications") || !root["notifications"].is_array()) {
    error = "notifications: missing or not a list";
    return false;
  }
  std::map<int32_t, Stored> read;
  int32_t next = root["nextId"].get<int32_t>();
  const auto& list = root["notifications"];
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& item = list[i];
    const std::string where = fmt::format("notifications[{}]", i);
    auto textField = [&](const char* key, std::string& out) {
      if (!item.contains(key) || !item[key].is_string()) {
        error = fmt::format("{}.{}: missing or not a text", where, key);
        return false;
      }
      out = item[key].get<std::string>();
      return true;
    };
    auto whole = [&](const char* key, int64_t& out) {
      if (!item.contains(key) || !item[key].is_number_integer()) {
        error = fmt::format("{}.{}: missing or not a whole number", where, key);
        return false;
      }
      out = item[key].get<int64_t>();
      return true;
    };
    if (!item.is_object()) {
      error = where + ": not an object";
      return false;
    }
    Stored entry;
    int64_t id = 0, fire = 0;
    // The chain stops at the first bad field, whose name the helper has already put in `error`.
    if (!whole("id", id) || !whole("fireTime", fire) || !whole("deliveredAt", entry.deliveredAt) ||
        !textField("channel", entry.channel) || !textField("title", entry.notification.title) ||
        !textField("text", entry.notification.text) ||
        !textField("smallIcon", entry.notification.smallIcon) ||
        !textField("largeIcon", entry.notification.largeIcon) ||
        !textField("intentData", entry.notification.intentData))
      return false;
    if (!item.contains("delivered") || !item["delivered"].is_boolean()) {
      error = where + ".delivered: missing or not true or false";
      return false;
    }
    if (id < 1 || id > INT32_MAX) {
      error = where + ".id: not a whole number from 1";
      return false;
    }
    entry.id = static_cast<int32_t>(id);
    entry.delivered = item["delivered"].get<bool>();
    entry.notification.fireTime = FromUnixMs(fire);
    // When an id appears twice, the later entry in the list wins.
    read[entry.id] = std::move(entry);
    // The next id must lie above every id read, or a new notification would overwrite a stored
    // one. With a stored nextId of 3 and an entry with id 7, it becomes 8. The sum is done in 64
    // bits, so id + 1 cannot overflow before the cap.
    next = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(next, id + 1), INT32_MAX));
  }
  entries = std::move(read);
  nextId = next;
  return true;
}

bool DesktopNotificationService::Initialize() {
  // A repeated call neither rereads the file nor delivers again.
  if (initialized_) return true;
  // When no text comes back, the service begins with an empty map and id 1.
  if (auto text = engine::Files::ReadText(file_)) {
    std::string error;
    if (!ReadStore(*text, stored_, nextId_, error)) {
      // Kept aside, not overwritten: what the player had scheduled can still be looked at.
      auto aside = file_;
      aside += ".unreadable";
      std::error_code ec;
      std::filesystem::rename(file_, aside, ec);
      engine::Log::Warning("Notifications: {} is unreadable ({}); moved to {} and started empty",
                           file_.string(), error, aside.string());
      stored_.clear();
      nextId_ = 1;
    }
  }
  initialized_ = true;
  // Runs after loading, so entries that came due between runs are marked as start deliveries and
  // can set the launch notification.
  Deliver(true);
  return true;
}

// Channels live in memory only, so they have to be registered on each run. The same id replaces
// the earlier registration.
void DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
  channels_[channel.id] = channel;
}

int32_t DesktopNotificationService::SendNotification(const GameNotification& notification,
                                                     const std::string& channel) {
  // The raised counter is saved with the entry, which keeps a later run from giving out the same
  // id. A fire time already past is accepted and shown by the next delivery pass.
  const int32_t id = nextId_++;
  stored_[id] = {id, channel, notification, false, 0};
  Save();
  return id;
}

NotificationStatus DesktopNotificationService::CheckScheduledNotificationStatus(int32_t id) {
  if (!initialized_) return NotificationStatus::Unavailable;
  auto it = stored_.find(id);
  // Unknown also covers entries that were cancelled or dropped after their week.
  if (it == stored_.end()) return NotificationStatus::Unknown;
  return it->second.delivered ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void DesktopNotificationService::UpdateScheduledNotification(int32_t id,
                                                             const GameNotification& notification,
                                                             const std::string& channel) {
  auto it = stored_.find(id);
  // A delivered entry stays as it was shown; changing its fire time would not make it fire again.
  if (it == stored_.end() || it->second.delivered) return;
  it->second.notification = notification;
  it->second.channel = channel;
  Save();
}

void DesktopNotificationService::CancelNotification(int32_t id) {
  // Removes scheduled and delivered entries alike, and writes the file only if something was
  // removed.
  if (stored_.erase(id) > 0) Save();
}

void DesktopNotificationService::CancelDisplayedNotification(int32_t id) {
  auto it = stored_.find(id);
  // A notification still waiting is left alone, unlike in CancelNotification. Only the stored
  // record goes; the presenter is not told.
  if (it == stored_.end() || !it->second.delivered) return;
  stored_.erase(it);
  Save();
}

void DesktopNotificationService::Poll() {
  if (initialized_) Deliver(false);
}

// Works in two passes: the first drops delivered entries older than a week and collects the due
// ones, the second shows those in order of fire time. One reading of the clock serves both.
void DesktopNotificationService::Deliver(bool atStart) {
  const DateTime now = Now();
  const int64_t nowMs = UnixMs(now);
  bool changed = false;
  // Pointers to map entries stay valid while the first pass erases others, since std::map does not
  // move its nodes.
  std::vector<Stored*> due;
  for (auto it = stored_.begin(); it != stored_.end();) {
    Stored& entry = it->second;
    if (entry.delivered && nowMs - entry.deliveredAt > kKeepDeliveredMs) {
      it = stored_.erase(it);
      changed = true;
      continue;
    }
    if (!entry.delivered && entry.notification.fireTime <= now) due.push_back(&entry);
    ++it;
  }
  // Oldest first, as the map is ordered by id and not by time. At start each entry overwrites
  // `launch_`, so this order leaves the latest one there: with entries due at 08:00 and 10:00, the
  // 10:00 one remains.
  std::sort(due.begin(), due.end(), [](const Stored* a, const Stored* b) {
    return a->notification.fireTime < b->notification.fireTime;
  });
  for (Stored* entry : due) {
    entry->delivered = true;
    entry->deliveredAt = nowMs;
    changed = true;
    if (presenter_) presenter_->Show(entry->notification.title, entry->notification.text);
    if (atStart)
      launch_ = Launch{entry->id, entry->notification.intentData};
    else if (listener_)
      listener_({entry->id, entry->notification.title, entry->notification.text, entry->channel});
  }
  // Saved once after the whole batch, and not at all when nothing changed, so an idle Poll does
  // not touch the disk.
  if (changed) Save();
}

void DesktopNotificationService::Save() {
  // A failed write is only logged; the map keeps the change, and the next save writes it along
  // with everything else.
  if (!engine::Files::WriteTextAtomic(file_, StoreText(stored_, nextId_)))
    engine::Log::Warning("Notifications: could not write {}", file_.string());
}

}  // namespace golf
