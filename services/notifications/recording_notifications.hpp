#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/notifications/notification_service.hpp"

namespace golf {

// A notification service that keeps what it is asked in memory, for tests and tools: the
// channels, every call, and the notifications pending by id. Statuses follow the calls; a test
// marks a notification delivered or forgotten with Deliver and Forget.
class RecordingNotificationService final : public LocalNotificationService {
 public:
  struct Entry {
    GameNotification notification;
    std::string channel;
    NotificationStatus status = NotificationStatus::Scheduled;
  };

  bool initializeSucceeds = true;
  std::optional<Launch> launch;

  std::vector<NotificationChannel> channels;
  std::map<int32_t, Entry> notifications;  // by id; cancelled ones are removed
  std::vector<std::string> calls;          // "send 1", "update 1", "cancel 1", "dismiss 1"

  bool Initialize() override { return initializeSucceeds; }
  void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int32_t SendNotification(const GameNotification& notification,
                           const std::string& channel) override;
  NotificationStatus CheckScheduledNotificationStatus(int32_t id) override;
  void UpdateScheduledNotification(int32_t id, const GameNotification& notification,
                                   const std::string& channel) override;
  void CancelNotification(int32_t id) override;
  void CancelDisplayedNotification(int32_t id) override;
  std::optional<Launch> GetLastNotificationIntent() override { return launch; }
  void OnNotificationReceived(std::function<void(const Received&)> listener) override {
    listener_ = std::move(listener);
  }

  void Deliver(int32_t id);
  // The service loses the id (a reinstall, a reboot): its status becomes Unknown.
  void Forget(int32_t id) { notifications.erase(id); }
  // The notification pending or delivered for `intentData`, if any.
  const Entry* Find(const std::string& intentData) const;

 private:
  int32_t nextId_ = 1;
  std::function<void(const Received&)> listener_;
};

}  // namespace golf
