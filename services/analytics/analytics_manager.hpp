#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/tutorial_step.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "services/ads/ad_mediation.hpp"
#include "services/ads/ad_placements.hpp"
#include "services/analytics/analytics_logger.hpp"

namespace golf {

// The game's one entry point to analytics: turns what happens in the game into named events
// and sends them through its fan-out logger (the analytics service, the attribution service,
// the debug logger, then any further destination). Lives across scene loads; a second copy
// destroys itself.
class AnalyticsManager : public engine::Component, public engine::SingleInstance<AnalyticsManager> {
 public:
  AnalyticsManager();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void LevelComplete(int32_t level, int32_t strokes, int32_t totalStrokes, bool gotPar,
                     bool collectedStars, int32_t totalCoins, bool isTutorial);
  void FinishBattleMode(int32_t battlePlayedCount, int32_t level, bool won, int32_t strokes,
                        int32_t oponentStrokes, bool isTutorial);
  void FinishedTutorialStep(TutorialStep step);
  void WatchReward(RewardedAdPlacement placement);
  void QuestEvent(bool isComplete, std::string_view questName, int32_t level);
  void CompleteWorld(int32_t world);
  // `powerup`: the power-up's name, "Trajectory" or "Rewinder".
  void UsePowerUp(std::string_view powerup, int32_t level);
  void BuyPowerUp(std::string_view powerup, int32_t amount, int32_t coinsSpent, int32_t level);
  // A shop item bought: the item type's name ("Coin_With_Diamond"...) and the name of the
  // currency it costs ("Coin", "Diamond", "RewardedAd").
  void PromotionalItem(std::string_view itemType, std::string_view currency, int32_t price,
                       int32_t amount);
  void AdImpression(const ImpressionData& impressionData);

  // The mediation service's name, reported as every impression's ad platform.
  static constexpr std::string_view kAdPlatform = "HouseAds";

  std::shared_ptr<quorvane::analytics::AggregatedAnalyticsLogger> logger;
  bool firebaseInitialized = false;

 private:
  engine::Routine StartAnalytics();
  // Sends through the fan-out; a destination that fails is logged, never thrown into the game.
  void Send(std::string_view name, const quorvane::analytics::Parameters& parameters);
  void Guard(const char* what, const std::function<void()>& call);

  bool owner_ = false;
};

}  // namespace golf
