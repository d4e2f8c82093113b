/*
 * Builds a fan-out logger and turns gameplay calls into named events with parameters. Awake claims
 * the single instance and creates the logger, so it has to run before an event is reported; Start
 * then launches a routine that waits for the cloud and switches collection on. The event methods
 * shape their arguments and hand them to the logger through Guard, which turns a thrown exception
 * into a warning. OnDestroy undoes the global registrations, but only for the copy that made them.
 */
#include "services/analytics/analytics_manager.hpp"

#include <exception>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "services/analytics/service_loggers.hpp"
#include "services/device_services.hpp"

namespace golf {

namespace qa = quorvane::analytics;

namespace {
constexpr auto kSessionTimeout = std::chrono::minutes(30);
}

AnalyticsManager::AnalyticsManager() { wantsUpdate = false; }

void AnalyticsManager::Awake() {
  // A duplicate leaves before owner_ is set, so its Start and OnDestroy do nothing and cannot
  // disturb the surviving copy's logger or Instance.
  if (Instance != nullptr && Instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  owner_ = true;
  engine::DontDestroyOnLoad(gameObject());

  const DeviceBackends& backends = DeviceServices::Current();
  // Without a game manager the debug logger is created non-verbose.
  const bool verbose =
      GameManagerGod::Instance != nullptr && GameManagerGod::Instance->developmentBuild;
  logger = std::make_shared<qa::AggregatedAnalyticsLogger>(
      std::initializer_list<std::shared_ptr<qa::IAnalyticsLogger>>{
          std::make_shared<qa::FirebaseAnalyticsLogger>(backends.analytics),
          std::make_shared<qa::SingularAnalyticsLogger>(backends.attribution),
          std::make_shared<qa::DebugAnalyticsLogger>(verbose)});
  for (const auto& destination : backends.analyticsDestinations)
    logger->RegisterLogger(destination);
  // The global holds a raw pointer while this component's shared_ptr keeps the logger alive, which
  // is why OnDestroy has to clear it.
  qa::AnalyticsLogger::SetLogger(logger.get());
}

void AnalyticsManager::Start() {
  if (owner_) StartRoutine(StartAnalytics(), "StartAnalytics");
}

void AnalyticsManager::OnDestroy() {
  if (!owner_) return;
  // Cleared only while it still points at our logger, so one registered later by other code stays
  // in place.
  if (qa::AnalyticsLogger::Logger() == logger.get()) qa::AnalyticsLogger::SetLogger(nullptr);
  if (Instance == this) Instance = nullptr;
}

engine::Routine AnalyticsManager::StartAnalytics() {
  // Held by value because the routine can be suspended across frames. An empty function means
  // there is nothing to wait for.
  const std::function<bool()> cloudUp = DeviceServices::Current().cloudInitialized;
  if (cloudUp) {
    // Named first: g++ 12 destroys an owning lambda given in the co_await expression twice.
    auto ready = engine::Until([cloudUp] { return cloudUp(); });
    co_await ready;
  }
  engine::Log::Message("Enabling data collection.");
  std::shared_ptr<qa::AnalyticsService> service = DeviceServices::Current().analytics;
  if (service) {
    service->SetAnalyticsCollectionEnabled(true);
    service->SetUserProperty(qa::kSignUpMethodProperty, "Google");
    service->SetUserId(engine::App::Get().device().uniqueIdentifier());
    service->SetSessionTimeoutDuration(kSessionTimeout);
  }
  // Set even when there is no analytics service: it records that this routine got past the wait,
  // not that a service exists.
  firebaseInitialized = true;
  if (service) {
    // The callback captures nothing, so it does not matter if it runs after this component is
    // gone.
    service->GetAnalyticsInstanceId(
        [](std::string id) { engine::Log::Message("App instance ID: " + id); });
  }
}

// Runs the call before returning, so callers may capture their locals by reference. Only
// exceptions derived from std::exception are caught; others still reach the game.
void AnalyticsManager::Guard(const char* what, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::Log::Warning(fmt::format("Analytics: {} failed: {}", what, e.what()));
  }
}

void AnalyticsManager::Send(std::string_view name, const qa::Parameters& parameters) {
  Guard("event", [&] { logger->LogEvent(name, parameters); });
}

void AnalyticsManager::LevelComplete(int32_t level, int32_t strokes, int32_t totalStrokes,
                                     bool gotPar, bool collectedStars, int32_t totalCoins,
                                     bool isTutorial) {
  // strokesLeft is derived: 5 strokes out of 8 gives 3. These shared parameters leave the level
  // out, because the tutorial event carries it in its name.
  qa::Parameters parameters{{"strokes", strokes},
                            {"strokesLeft", totalStrokes - strokes},
                            {"gotPar", gotPar},
                            {"collectedStars", collectedStars},
                            {"totalCoins", totalCoins}};
  qa::Parameters withLevel = parameters;
  // Levels count from zero in the code and from one in the reports, so level 0 is sent as 1, and
  // in a tutorial also as "Tutorial_LevelComplete_1".
  withLevel.emplace("level", level + 1);
  Send("LevelComplete", withLevel);
  if (isTutorial) Send(fmt::format("Tutorial_LevelComplete_{}", level + 1), parameters);
}

void AnalyticsManager::FinishBattleMode(int32_t battlePlayedCount, int32_t level, bool won,
                                        int32_t strokes, int32_t oponentStrokes, bool isTutorial) {
  const qa::Parameters parameters{{"win", won},
                                  {"level", level + 1},
                                  {"strokes", strokes},
                                  {"opponentStrokes", oponentStrokes}};
  // The battle count is a parameter of the general event only. The tutorial event puts it in the
  // name instead, as passed: count 2 gives "Tutorial_FinishBattleMode_2".
  qa::Parameters withCount = parameters;
  withCount.emplace("battlePlayedCount", battlePlayedCount);
  Send("FinishBattleMode", withCount);
  if (isTutorial) Send(fmt::format("Tutorial_FinishBattleMode_{}", battlePlayedCount), parameters);
}

void AnalyticsManager::FinishedTutorialStep(TutorialStep step) {
  const std::string name = "Tutorial_Step_" + TutorialStepName(step);
  // Calls the logger directly rather than through Send because this event has no parameters; it
  // still needs Guard for the same protection.
  Guard("event", [&] { logger->LogEvent(name); });
}

void AnalyticsManager::WatchReward(RewardedAdPlacement placement) {
  Send("RewardVideo", {{"placement", std::string(PlacementName(placement))}});
}

void AnalyticsManager::QuestEvent(bool isComplete, std::string_view questName, int32_t level) {
  // The level goes out as passed here, without the + 1 that LevelComplete adds.
  Send(isComplete ? "MissionComplete" : "MissionCollect",
       {{"level", level}, {"mission", std::string(questName)}});
}

void AnalyticsManager::CompleteWorld(int32_t world) {
  Send("CompleteWorld", {{"world", world + 1}});
}

void AnalyticsManager::UsePowerUp(std::string_view powerup, int32_t level) {
  Send("UsePowerUp", {{"level", level + 1}, {"powerUp", std::string(powerup)}});
}

// One purchase makes two events: the first names the power-up and level, the second records the
// spending. Buying 3 for 150 coins sends value 150 and quantity 3 under the item name
// "Powerup_With_Coin".
void AnalyticsManager::BuyPowerUp(std::string_view powerup, int32_t amount, int32_t coinsSpent,
                                  int32_t level) {
  Send("BuyPowerUp", {{"level", level + 1}, {"powerUp", std::string(powerup)}});
  PromotionalItem("Powerup_With_Coin", "Coin", coinsSpent, amount);
}

void AnalyticsManager::PromotionalItem(std::string_view itemType, std::string_view currency,
                                       int32_t price, int32_t amount) {
  Send("SpendVirtualCurrency", {{"currency", std::string(currency)},
                                {"value", price},
                                {"itemName", std::string(itemType)},
                                {"quantity", amount}});
}

void AnalyticsManager::AdImpression(const ImpressionData& impressionData) {
  qa::AdImpressionData data;
  data.AdPlatform = std::string(kAdPlatform);
  data.AdNetwork = impressionData.adNetwork;
  // Source and target names differ from here on: the ad unit becomes the type, the auction id the
  // impression id, and the instance name and id the ad unit's.
  data.AdType = impressionData.adUnit;
  data.ImpressionId = impressionData.auctionId;
  data.Country = impressionData.country;
  data.AbGroup = impressionData.ab;
  data.SegmentName = impressionData.segmentName;
  data.Placement = impressionData.placement;
  data.AdUnitName = impressionData.instanceName;
  data.AdUnitId = impressionData.instanceId;
  data.Precision = impressionData.precision;
  data.Revenue = impressionData.revenue;
  data.LifetimeRevenue = impressionData.lifetimeRevenue;
  data.ConversionValue = impressionData.conversionValue;
  Guard("ad impression", [&] { logger->LogAdImpression(data); });
}

}  // namespace golf
