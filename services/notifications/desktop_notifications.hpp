#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/notifications/notification_service.hpp"

namespace golf {

// Puts a notification in front of the player.
class NotificationPresenter {
 public:
  virtual ~NotificationPresenter() = default;
  virtual void Show(const std::string& title, const std::string& text) = 0;
};

// The desktop's notification service (libnotify), loaded when first needed and driven from a
// thread of its own, so that a slow or missing notification daemon never holds a frame. Without
// the library or a daemon, notifications are only written to the game's log.
std::unique_ptr<NotificationPresenter> MakeDesktopPresenter();
// Writes each notification to the game's log (headless runs).
std::unique_ptr<NotificationPresenter> MakeLogPresenter();

// Local notifications on the desktop. What is scheduled is kept in a small store
// ("<data>/notifications.json", replaced whole on every change), so that it outlives the game:
// while the game runs, Poll shows what fell due; at the next start, what fell due while the
// game was closed is shown then, and the latest of those counts as the notification that
// opened the app. Delivered entries are kept a week so that their status can be asked.
class DesktopNotificationService final : public LocalNotificationService {
 public:
  struct Stored {
    int32_t id = 0;
    std::string channel;
    GameNotification notification;
    bool delivered = false;
    int64_t deliveredAt = 0;  // Unix ms
  };

  // `clock`: now, UTC; empty: the device's clock.
  DesktopNotificationService(std::filesystem::path storeFile,
                             std::unique_ptr<NotificationPresenter> presenter,
                             std::function<DateTime()> clock = {});

  bool Initialize() override;
  void RegisterChannel(const NotificationChannel& channel) override;
  int32_t SendNotification(const GameNotification& notification,
                           const std::string& channel) override;
  NotificationStatus CheckScheduledNotificationStatus(int32_t id) override;
  void UpdateScheduledNotification(int32_t id, const GameNotification& notification,
                                   const std::string& channel) override;
  void CancelNotification(int32_t id) override;
  void CancelDisplayedNotification(int32_t id) override;
  std::optional<Launch> GetLastNotificationIntent() override { return launch_; }
  void OnNotificationReceived(std::function<void(const Received&)> listener) override {
    listener_ = std::move(listener);
  }
  void Poll() override;

  const std::map<int32_t, Stored>& stored() const { return stored_; }

  // The store's text and its reader; the reader names what it refuses.
  static std::string StoreText(const std::map<int32_t, Stored>& entries, int32_t nextId);
  static bool ReadStore(const std::string& text, std::map<int32_t, Stored>& entries,
                        int32_t& nextId, std::string& error);

 private:
  // Shows what fell due; `atStart` for what fell due while the game was closed.
  void Deliver(bool atStart);
  void Save();
  DateTime Now() const;

  std::filesystem::path file_;
  std::unique_ptr<NotificationPresenter> presenter_;
  std::function<DateTime()> clock_;
  std::map<int32_t, Stored> stored_;
  std::map<std::string, NotificationChannel> channels_;
  int32_t nextId_ = 1;
  std::optional<Launch> launch_;
  std::function<void(const Received&)> listener_;
  bool initialized_ = false;
};

}  // namespace golf
