/*
 * Gathers the platform services into one set of backends and keeps it on an object that survives
 * scene loads. DesktopBackends builds the set, StartDeviceServices hands it to the component, and
 * Current gives read access to it. AddDeviceServices works separately: it fills the settings with
 * functions that add managers and forward game events to them.
 */
#include "services/device_services.hpp"

#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/ads/house_ads.hpp"
#include "services/analytics/analytics_manager.hpp"
#include "services/analytics/local_analytics_service.hpp"
#include "services/notifications/desktop_notifications.hpp"
#include "services/notifications/notifications_manager.hpp"
#include "services/review/in_app_review_manager.hpp"
#include "services/review/review_service.hpp"

namespace golf {

namespace {

// The game's page in the store, where a review is written.
constexpr const char* kStorePage =
    "https://play.google.com/store/apps/details?id=com.orbitgolf.game";

HouseAdRules LoadHouseAdRules(engine::App& app) {
  const auto file = app.assetsDir() / "ads" / "placements.json";
  const std::optional<std::string> text = engine::Files::ReadText(file);
  if (!text) {
    engine::Log::Warning("Ads: {} is missing; every placement shows without a cap", file.string());
    return {};
  }
  std::string error;
  std::optional<HouseAdRules> rules = HouseAdRules::Parse(*text, error);
  if (!rules) {
    engine::Log::Warning("Ads: {} is not usable ({}); every placement shows without a cap",
                         file.string(), error);
    return {};
  }
  // Moved out of the optional, as returning *rules would copy them.
  return std::move(*rules);
}

}  // namespace

void DeviceServices::Awake() {
  if (Instance != nullptr && Instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  // Reached only by the component that becomes Instance, so a duplicate does not reset the limits.
  InAppReviewManager::ResetLimits();
}

void DeviceServices::OnDestroy() {
  // A duplicate ends here too and must not clear the first one's Instance.
  if (Instance == this) Instance = nullptr;
}

const DeviceBackends& DeviceServices::Current() {
  // Static, so the reference returned without an Instance stays valid; otherwise the result lives
  // only as long as that component.
  static const DeviceBackends kNone;
  return Instance != nullptr ? Instance->backends : kNone;
}

DeviceBackends DesktopBackends(engine::App& app) {
  DeviceBackends backends;
  LocalAnalyticsService::Options analytics;
  analytics.dir = app.dataDir() / "analytics";
  analytics.post = app.MainThreadPoster();
  // The journal calls this from its writer thread, so the logging is posted to the main thread.
  // The poster is captured by value because the function outlives this call.
  analytics.warn = [post = app.MainThreadPoster()](std::string why) {
    post([why = std::move(why)] { engine::Log::Warning(why); });
  };
  backends.analytics = std::make_shared<LocalAnalyticsService>(std::move(analytics));
  backends.ads = std::make_shared<HouseAdMediation>(LoadHouseAdRules(app));
  backends.notifications = std::make_shared<DesktopNotificationService>(
      app.dataDir() / "notifications.json",
      app.headless() ? MakeLogPresenter() : MakeDesktopPresenter());
  backends.review = std::make_shared<StorePageReviewService>(kStorePage);
  return backends;
}

DeviceServices& StartDeviceServices(DeviceBackends backends) {
  engine::GameObject& object = engine::CreateObject("DeviceServices");
  engine::DontDestroyOnLoad(object);
  // Added before the notifications manager, so the backends are already in place when that one is
  // created.
  auto& services = object.AddComponent<DeviceServices>(std::move(backends));
  engine::GameObject& notifications = engine::CreateObject("NotificationsManager");
  engine::DontDestroyOnLoad(notifications);
  notifications.AddComponent<NotificationsManager>();
  return services;
}

void AddDeviceServices(GameManagerHost::Settings& settings) {
  settings.adsManager = [](engine::GameObject& g) { g.AddComponent<AdsManager>(); };
  settings.analyticsManager = [](engine::GameObject& g) { g.AddComponent<AnalyticsManager>(); };
  settings.hooks.finishedTutorialStep = [](TutorialStep step) {
    // Instance is looked up on each call, not captured, so the hook can be installed before the
    // manager exists; a step finished without one is dropped.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
      analytics->FinishedTutorialStep(step);
  };
  settings.hooks.sendNotification = [](NotificationType type, DateTime date) {
    // The same holds here: without a manager the request is dropped.
    if (NotificationsManager* notifications = NotificationsManager::Instance)
      notifications->SendNotification(type, date);
  };
}

}  // namespace golf
