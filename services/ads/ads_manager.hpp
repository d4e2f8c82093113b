#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "services/ads/ad_mediation.hpp"
#include "services/ads/ad_placements.hpp"

namespace golf {

// Rewarded videos and interstitials through the ad-mediation service. While an ad is on screen
// the game clock stands still and the music and effects are silent; however the ad ends
// (closed early, watched to the end, or failing to show after it opened) the time scale from
// before it and the player's sound setting come back. Every impression goes to analytics.
// Lives across scene loads; a later copy does not replace the first.
class AdsManager : public engine::Component, public engine::SingleInstance<AdsManager> {
 public:
  // The interstitial stock is checked this long after start, then every period (real seconds).
  static constexpr double kFirstInterstitialRequest = 0.1;
  static constexpr double kInterstitialRequestPeriod = 20;

  AdsManager();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A rewarded video is ready and the placement is not capped.
  bool HaveRewardedToShow(RewardedAdPlacement placement);
  // Shows a rewarded video; `rewardCallback` runs once if the player watches it to the end. It
  // replaces a callback still waiting from an earlier video.
  void ShowRewardedAd(RewardedAdPlacement placement, std::function<void()> rewardCallback);
  // Shows an interstitial unless the placement is capped (logged).
  void ShowInterstitial(InterstitialAdPlacement placement);

  // True while an ad holds the game paused.
  bool adOpen() const { return adOpen_; }
  AdMediation* mediation() const { return mediation_.get(); }

  std::function<void()> rewardCallback;
  float timeScaleBeforeAd = 1;
  // Set when an ad opens; the menus clear it when the app comes back from the background.
  static inline thread_local bool ShowedAds = false;

 private:
  void OnRewarded(std::string_view placement);
  void OnOpened(AdFormat format);
  void OnClosed(AdFormat format);
  void OnShowFailed(AdFormat format, std::string_view reason);
  void OnImpression(const ImpressionData& data);
  void Resume();
  engine::Routine InterstitialRequests();

  std::shared_ptr<AdMediation> mediation_;
  bool owner_ = false;
  bool started_ = false;
  bool adOpen_ = false;
  int appEvents_ = 0;
};

}  // namespace golf
