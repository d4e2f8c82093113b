#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/notification_type.hpp"
#include "core/packed_date.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "services/notifications/notification_service.hpp"

namespace golf {

// The game's local notifications: at most one pending per type, its service id kept in the
// preference "notif_" + the type's name so that a later request updates or cancels it. Titles
// and texts are the terms "notif_title_" and "notif_text_" + the type's name. Lives for the
// whole run; a second copy destroys itself.
class NotificationsManager : public engine::Component,
                             public engine::SingleInstance<NotificationsManager> {
 public:
  static constexpr std::string_view kPromotionKey = "promtional_button_group_key";
  static constexpr std::string_view kSmallIcon = "icon_default_small";
  static constexpr std::string_view kLargeIcon = "icon_default_large";
  static constexpr double kPollPeriod = 1;  // real seconds between deliveries of what fell due

  NotificationsManager();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SendNotification(NotificationType notificationType, DateTime date);
  void RemoveNotification(NotificationType notificationType);
  // The trophy reminder: 6 hours after the stored "LastTicket", while that is still ahead.
  void CheckTrofyNotification();
  // The shop reminder: 09:00 of the day the next promotion arrives.
  void CheckPromoNotification();

  static std::string_view TypeName(NotificationType type);
  static std::string PreferenceKey(NotificationType type);
  GameNotification BuildNotification(NotificationType type, DateTime date) const;

  // True once the service started and the channel is registered (for the running game).
  static inline thread_local bool Initialized = false;
  NotificationChannel channel;

 private:
  void RecordLaunch();
  void CheckAll();

  std::shared_ptr<LocalNotificationService> service_;
  bool owner_ = false;
  int appEvents_ = 0;
  double sincePoll_ = 0;
};

}  // namespace golf
