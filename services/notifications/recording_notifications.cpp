/*
 * A notification service held in memory that writes sends, updates and cancellations to `calls` as
 * short texts, in order, and shows nothing. Delivery happens only when Deliver is called for an
 * id, whatever its fire time.
 */
#include "services/notifications/recording_notifications.hpp"

namespace golf {

int32_t RecordingNotificationService::SendNotification(const GameNotification& notification,
                                                       const std::string& channel) {
  const int32_t id = nextId_++;
  notifications[id] = {notification, channel, NotificationStatus::Scheduled};
  calls.push_back("send " + std::to_string(id));
  return id;
}

NotificationStatus RecordingNotificationService::CheckScheduledNotificationStatus(int32_t id) {
  auto it = notifications.find(id);
  return it == notifications.end() ? NotificationStatus::Unknown : it->second.status;
}

void RecordingNotificationService::UpdateScheduledNotification(int32_t id,
                                                               const GameNotification& notification,
                                                               const std::string& channel) {
  // Recorded before the lookup, so a request for an unknown id still appears in `calls`.
  calls.push_back("update " + std::to_string(id));
  auto it = notifications.find(id);
  if (it == notifications.end()) return;
  // The status is left as it is, so updating a delivered entry does not schedule it again.
  it->second.notification = notification;
  it->second.channel = channel;
}

void RecordingNotificationService::CancelNotification(int32_t id) {
  calls.push_back("cancel " + std::to_string(id));
  notifications.erase(id);
}

void RecordingNotificationService::CancelDisplayedNotification(int32_t id) {
  // Only the request is recorded; the entry and its status remain.
  calls.push_back("dismiss " + std::to_string(id));
}

void RecordingNotificationService::Deliver(int32_t id) {
  auto it = notifications.find(id);
  if (it == notifications.end()) return;
  it->second.status = NotificationStatus::Delivered;
  // The status is set first, so a listener that asks for it already sees Delivered.
  if (listener_)
    listener_(
        {id, it->second.notification.title, it->second.notification.text, it->second.channel});
}

const RecordingNotificationService::Entry* RecordingNotificationService::Find(
    const std::string& intentData) const {
  // Returns the first match in the container's order, or null when there is none.
  for (const auto& [id, entry] : notifications)
    if (entry.notification.intentData == intentData) return &entry;
  return nullptr;
}

}  // namespace golf
