#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/packed_date.hpp"

namespace golf {

// One notification channel of the app. Importance on the service's scale: None 0, Low 2,
// Default 3, High 4.
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<int64_t> vibrationPattern;
  int lockScreenVisibility = 0;
};

// A local notification as the game sends it.
struct GameNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  DateTime fireTime{};  // UTC
  std::string intentData;
};

enum class NotificationStatus : int32_t {
  Unavailable = -1,
  Unknown = 0,
  Scheduled = 1,
  Delivered = 2
};

// The device's local notification service.
class LocalNotificationService {
 public:
  struct Received {
    int32_t id = 0;
    std::string title;
    std::string text;
    std::string channel;
  };
  struct Launch {
    int32_t id = 0;
    std::string intentData;
  };

  virtual ~LocalNotificationService() = default;
  virtual bool Initialize() = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Schedules `notification`; returns its id.
  virtual int32_t SendNotification(const GameNotification& notification,
                                   const std::string& channel) = 0;
  virtual NotificationStatus CheckScheduledNotificationStatus(int32_t id) = 0;
  virtual void UpdateScheduledNotification(int32_t id, const GameNotification& notification,
                                           const std::string& channel) = 0;
  virtual void CancelNotification(int32_t id) = 0;
  virtual void CancelDisplayedNotification(int32_t id) = 0;
  // The notification whose tap opened the app, if one did.
  virtual std::optional<Launch> GetLastNotificationIntent() = 0;
  // Told of every notification delivered while the app runs. Empty: no one is told.
  virtual void OnNotificationReceived(std::function<void(const Received&)> listener) = 0;
  // Gives the service the main thread to deliver what fell due, for services that run inside
  // the game (the desktop's); the manager calls it about once a second.
  virtual void Poll() {}
};

}  // namespace golf
