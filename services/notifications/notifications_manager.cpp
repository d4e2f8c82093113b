/*
 * Plans the game's reminders and passes them to the device's notification service, remembering
 * each type's service id in the preferences. Awake claims the single instance and starts the
 * service; Start subscribes to application events, each of which recalculates the trophy and shop
 * reminders. Update gives the service regular time to deliver. The notification's data carries its
 * type as a number, which is read back when a notification opened the app.
 */
#include "services/notifications/notifications_manager.hpp"

#include <charconv>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "services/device_services.hpp"

namespace golf {

namespace {

constexpr auto kTrofyReminder = std::chrono::hours(6);
constexpr auto kPromoHour = std::chrono::hours(9);

std::optional<NotificationType> TypeFromIntent(std::string_view text) {
  int32_t value = 0;
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number from 0 to 4: "3" passes, while "3x" stops at the x and is
  // refused. The upper bound has to grow with the enum.
  if (error != std::errc() || at != text.data() + text.size() || value < 0 || value > 4)
    return std::nullopt;
  return static_cast<NotificationType>(value);
}

}  // namespace

NotificationsManager::NotificationsManager() = default;

// These names form the preference keys and the localization terms, so changing one loses track of
// ids already stored and of its texts.
std::string_view NotificationsManager::TypeName(NotificationType type) {
  switch (type) {
    case NotificationType::Ranking: return "Ranking";
    case NotificationType::PromotionShop: return "PromotionShop";
    case NotificationType::Trofy: return "Trofy";
    case NotificationType::None: return "None";
    case NotificationType::Teste: return "Teste";
  }
  return "None";
}

std::string NotificationsManager::PreferenceKey(NotificationType type) {
  return "notif_" + std::string(TypeName(type));
}

void NotificationsManager::Awake() {
  // A second copy leaves before `owner_` is set, so its Start and OnDestroy do nothing to the
  // first one's state.
  if (Instance != nullptr && Instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  owner_ = true;
  Initialized = false;
  engine::DontDestroyOnLoad(gameObject());
  service_ = DeviceServices::Current().notifications;
  // On failure the instance stays in place with Initialized false, and later requests return
  // without reaching the service.
  if (!service_ || !service_->Initialize()) {
    engine::Log::Warning("Android notification failed initialization");
    return;
  }
  channel.id = "channel_1";
  channel.name = "Golf News";
  channel.description = "New items for you";
  channel.importance = 3;
  service_->RegisterChannel(channel);
  Initialized = true;
}

void NotificationsManager::Start() {
  if (!owner_) return;
  // Subscribed even when the service failed; the checks then end in SendNotification after its log
  // line.
  appEvents_ =
      engine::App::Get().applicationEvents().Subscribe([this](engine::AppEvent) { CheckAll(); });
  if (!Initialized) return;
  RecordLaunch();
  service_->OnNotificationReceived([](const LocalNotificationService::Received& received) {
    engine::Log::Message("Notification received : " + std::to_string(received.id) + "\n" +
                         "\n Notification received: " + "\n .Title: " + received.title +
                         "\n .Body: " + received.text + "\n .Channel: " + received.channel);
  });
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr && gm->developmentBuild)
    SendNotification(NotificationType::Teste, Now() + std::chrono::minutes(1));
}

void NotificationsManager::RecordLaunch() {
  const std::optional<LocalNotificationService::Launch> launch =
      service_->GetLastNotificationIntent();
  if (!launch) return;
  const std::optional<NotificationType> type = TypeFromIntent(launch->intentData);
  if (!type) {
    engine::Log::Warning(
        "Notifications: the app was opened by a notification whose data \"{}\" "
        "names no notification type",
        launch->intentData);
  } else if (GameManagerGod* gm = GameManagerGod::Instance) {
    gm->notificationExecuted = *type;
  }
  // Dismissed even when its data named no type. The desktop service thereby forgets the id, so the
  // next request for that type schedules a new notification.
  service_->CancelDisplayedNotification(launch->id);
}

void NotificationsManager::Update() {
  if (!Initialized) return;
  // Unscaled time keeps deliveries going when the game's time is slowed or paused.
  sincePoll_ += engine::Time::unscaledDeltaTime();
  if (sincePoll_ < kPollPeriod) return;
  // The excess is dropped, so the period is a minimum: with frames of 0.4 s the poll comes at 1.2
  // s and counting restarts from 0.
  sincePoll_ = 0;
  service_->Poll();
}

void NotificationsManager::OnDestroy() {
  if (!owner_) return;
  // The app may already be gone at shutdown, and an id of 0 means Start never subscribed.
  if (engine::App* app = engine::App::Current(); app != nullptr && appEvents_ != 0)
    app->applicationEvents().Unsubscribe(appEvents_);
  if (Instance == this) {
    Instance = nullptr;
    Initialized = false;
  }
}

void NotificationsManager::CheckAll() {
  CheckTrofyNotification();
  CheckPromoNotification();
}

GameNotification NotificationsManager::BuildNotification(NotificationType type,
                                                         DateTime date) const {
  const std::string name(TypeName(type));
  GameNotification notification;
  notification.title = engine::Loc::Get("notif_title_" + name);
  notification.text = engine::Loc::Get("notif_text_" + name);
  notification.smallIcon = std::string(kSmallIcon);
  notification.largeIcon = std::string(kLargeIcon);
  notification.fireTime = date;
  // TypeFromIntent reads this number back at the next launch, so both must keep the same form.
  notification.intentData = std::to_string(static_cast<int32_t>(type));
  return notification;
}

void NotificationsManager::SendNotification(NotificationType notificationType, DateTime date) {
  engine::Log::Message(fmt::format("Preparing to send notification. Type {}  ||  Date {}",
                                   TypeName(notificationType), FormatDate(date)));
  if (!Initialized) return;
  const GameNotification notification = BuildNotification(notificationType, date);
  const std::string key = PreferenceKey(notificationType);
  if (engine::PlayerPrefs::HasKey(key)) {
    const int32_t id = engine::PlayerPrefs::GetInt(key);
    // The stored id decides what happens: a waiting notification is updated in place, which keeps
    // it to one per type.
    switch (service_->CheckScheduledNotificationStatus(id)) {
      case NotificationStatus::Scheduled:
        service_->UpdateScheduledNotification(id, notification, channel.id);
        return;
      // Here the shown notification is only removed and nothing is scheduled. The key stays, so
      // with a service that forgets cancelled ids, such as the desktop one, the next request finds
      // Unknown and sends afresh.
      case NotificationStatus::Delivered: service_->CancelNotification(id); return;
      case NotificationStatus::Unavailable: return;
      case NotificationStatus::Unknown: break;
    }
  }
  const int32_t id = service_->SendNotification(notification, channel.id);
  engine::PlayerPrefs::SetInt(key, id);
}

void NotificationsManager::RemoveNotification(NotificationType notificationType) {
  if (!Initialized) return;
  const std::string key = PreferenceKey(notificationType);
  if (!engine::PlayerPrefs::HasKey(key)) return;
  const int32_t id = engine::PlayerPrefs::GetInt(key);
  if (service_->CheckScheduledNotificationStatus(id) != NotificationStatus::Unknown)
    service_->CancelNotification(id);
  // The key goes whatever the status was, so the next request for this type starts with a new id.
  engine::PlayerPrefs::DeleteKey(key);
}

void NotificationsManager::CheckTrofyNotification() {
  const std::string key(GameManagerGod::kLastTicketKey);
  if (!engine::PlayerPrefs::HasKey(key)) return;
  const std::optional<DateTime> last = UnpackDateText(engine::PlayerPrefs::GetString(key));
  if (!last) return;
  // With a ticket at 10:00 and server time 12:00, 10:00 is later than 06:00 and the reminder is
  // set for 16:00. From 16:00 on the test fails and nothing is sent.
  if (*last > ServerTime() - kTrofyReminder)
    SendNotification(NotificationType::Trofy, *last + kTrofyReminder);
}

void NotificationsManager::CheckPromoNotification() {
  const std::string key(kPromotionKey);
  if (!engine::PlayerPrefs::HasKey(key)) return;
  std::optional<DateTime> next = UnpackDateText(engine::PlayerPrefs::GetString(key));
  if (!next) return;
  const DateTime now = ServerTime();
  // A stored time already past is replaced by the coming midnight: at 14:00 on the 5th that is
  // 00:00 on the 6th, and the reminder fires at 09:00 that day.
  if (*next < now) next = std::chrono::floor<std::chrono::days>(now) + std::chrono::days(1);
  SendNotification(NotificationType::PromotionShop, *next + kPromoHour);
}

}  // namespace golf
