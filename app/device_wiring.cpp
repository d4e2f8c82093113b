/*
 * Starts the ad, analytics and review services and connects play and the menus to them by filling
 * in function hooks. InstallDeviceServices picks the backends, starts the services, then the
 * analytics upload, and connects the hooks last. Hooks that need a manager look up its static
 * Instance at each call, so they do nothing, or answer false, while there is none. Ad placements
 * arrive as text and are parsed here, and an unknown name is logged and dropped.
 */
#include "app/device_wiring.hpp"

#include "engine/platform/log.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_seams.hpp"
#include "online/db/remote_client.hpp"
#include "online/firebase_manager.hpp"
#include "online/remote_config_manager.hpp"
#include "play/play_seams.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/analytics/analytics_manager.hpp"
#include "services/analytics/analytics_uploader.hpp"
#include "services/device_services.hpp"
#include "services/review/rate_popup.hpp"

namespace golf {

namespace {

// Shared by the three menu hooks that take a rewarded placement. The warning is written at each
// call, so a menu that keeps asking about a misspelt name keeps logging it.
std::optional<RewardedAdPlacement> Rewarded(std::string_view placement) {
  std::optional<RewardedAdPlacement> parsed = ParseRewardedPlacement(placement);
  if (!parsed) engine::Log::Warning("Ads: no rewarded placement named '{}'", placement);
  return parsed;
}

}  // namespace

// The online services must be started before this, if they are to run at all: whether
// FirebaseManager exists is looked at once, here, to decide on the two cloud hooks.
void InstallDeviceServices(engine::App& app) {
  DeviceBackends backends = DesktopBackends(app);
  // With the cloud services running, analytics waits for the SDK and the review prompt reads the
  // remote configuration; a run without them (an offline --db) leaves both hooks empty.
  if (FirebaseManager::Instance != nullptr) {
    // Both hooks read the cloud's state when they are called, so the SDK need not have finished
    // starting at this point.
    backends.cloudInitialized = [] { return FirebaseManager::Initialized(); };
    backends.remoteLong = [](std::string_view key) { return RemoteConfigManager::GetLong(key); };
  }
  StartDeviceServices(std::move(backends));
  StartAnalyticsUpload(app);
  ConnectDeviceServices(app);
}

void StartAnalyticsUpload(engine::App& app) {
  AnalyticsUploader::Options options;
  options.dir = app.dataDir() / "analytics";
  // The uploader works on a thread of its own, so its warnings are posted to the main thread to be
  // logged. The text is moved into the posted function, which may run after `warn` has returned.
  options.warn = [post = app.MainThreadPoster()](std::string why) {
    post([why = std::move(why)] { engine::Log::Warning(why); });
  };
  // With --db http://... the events go to that server once the cloud is up; the embedded
  // database, or a cloud that failed to start, has nowhere to send them.
  auto source = []() -> std::optional<std::shared_ptr<db::HttpStore>> {
    // There are three answers. An optional holding a null store means there is nowhere to send
    // events; std::nullopt means the cloud is not there yet, so it is too early to tell; a store
    // is the server to send to. Returning nullptr gives the first of these, not an empty optional.
    if (FirebaseManager::Instance == nullptr || FirebaseManager::StartupFailed()) return nullptr;
    CloudApp* cloud = FirebaseManager::App();
    if (cloud == nullptr) return std::nullopt;
    // The cast tells the databases apart: it gives null for anything but a RemoteClient, such as
    // the embedded one.
    auto* remote = dynamic_cast<db::RemoteClient*>(cloud->Database());
    return remote != nullptr ? remote->store() : nullptr;
  };
  engine::GameObject& object = engine::CreateObject("AnalyticsUpload");
  // Made before the first scene, the object has to survive every scene load to keep uploading.
  engine::DontDestroyOnLoad(object);
  object.AddComponent<AnalyticsUpload>(std::move(options), std::move(source));
}

// Call it once per app. The hooks are merely assigned again, but the subscription at the end would
// be added a second time.
void ConnectDeviceServices(engine::App& app) {
  PlaySeams& play = Seams();
  play.showInterstitial = [](std::string_view placement) {
    const std::optional<InterstitialAdPlacement> parsed = ParseInterstitialPlacement(placement);
    if (!parsed) {
      engine::Log::Warning("Ads: no interstitial placement named '{}'", placement);
      return;
    }
    // The name is checked first, so a misspelt placement is reported even in a run without ads.
    if (AdsManager* ads = AdsManager::Instance) ads->ShowInterstitial(*parsed);
  };
  play.analyticsUsePowerUp = [](std::string_view powerup, int32_t levelInSequence) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
      analytics->UsePowerUp(powerup, levelInSequence);
  };
  play.analyticsCompleteWorld = [](int32_t world) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance) analytics->CompleteWorld(world);
  };

  play.analyticsLevelComplete = [](int32_t level, int32_t strokes, int32_t maxStrokes, bool gotPar,
                                   bool collectedCoins, int32_t coins, bool inTutorial) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
      analytics->LevelComplete(level, strokes, maxStrokes, gotPar, collectedCoins, coins,
                               inTutorial);
  };

  MenuSeams& menus = MenuHooks();
  menus.tryOpenRatePopup = [] { RatePopup::Get().TryOpenPopup(); };
  menus.rewardedAdAvailable = [](std::string_view placement) {
    const std::optional<RewardedAdPlacement> parsed = Rewarded(placement);
    AdsManager* ads = AdsManager::Instance;
    // `parsed` comes first because reading *parsed while it is empty is undefined.
    return parsed && ads != nullptr && ads->HaveRewardedToShow(*parsed);
  };
  menus.showRewardedAd = [](std::string_view placement, std::function<void()> onReward) {
    const std::optional<RewardedAdPlacement> parsed = Rewarded(placement);
    // When the name is unknown or there is no ads manager, onReward is dropped without being
    // called, so the player is given nothing.
    if (AdsManager* ads = AdsManager::Instance; parsed && ads != nullptr)
      ads->ShowRewardedAd(*parsed, std::move(onReward));
  };
  // The flag is static, so it can be cleared without an AdsManager.
  menus.clearShowedAds = [] { AdsManager::ShowedAds = false; };
  menus.analyticsBuyPowerUp = [](std::string_view powerup, int32_t amount, int32_t cost,
                                 int32_t level) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance)
      analytics->BuyPowerUp(powerup, amount, cost, level);
  };
  menus.analyticsWatchReward = [](std::string_view placement) {
    const std::optional<RewardedAdPlacement> parsed = Rewarded(placement);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance; parsed && analytics != nullptr)
      analytics->WatchReward(*parsed);
  };

  app.applicationEvents().Subscribe([](engine::AppEvent event) {
    if (event != engine::AppEvent::Resumed) return;
    if (InitialSceneManager* menu = InitialSceneManager::Instance) menu->OnApplicationResumed();
  });
}

}  // namespace golf
