#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace golf {

// What the mediation service tells about one ad impression.
struct ImpressionData {
  std::string auctionId;
  std::string adUnit;  // "rewarded_video", "interstitial"
  std::string adNetwork;
  std::string instanceName;
  std::string instanceId;
  std::string country;
  std::string ab;
  std::string segmentName;
  std::string placement;
  std::string precision;
  std::optional<double> revenue;
  std::optional<double> lifetimeRevenue;
  std::optional<int32_t> conversionValue;
};

enum class AdFormat { Rewarded, Interstitial };

// The ad-mediation service: rewarded videos and interstitials by placement name, and the
// events of the ads it shows. Events come on the main thread, in the order the ad lives them:
// opened, then at most one of closed or show-failed; a rewarded video that was watched to its
// end also reports rewarded (before or after closed, as the network sends it). A show that
// cannot start reports show-failed without opened.
class AdMediation {
 public:
  struct Events {
    std::function<void(std::string_view placement)> rewarded;
    std::function<void(AdFormat)> opened;
    std::function<void(AdFormat)> closed;
    std::function<void(AdFormat, std::string_view reason)> showFailed;
    std::function<void(const ImpressionData&)> impression;
  };

  virtual ~AdMediation() = default;

  // Starts the service; `events` stay in force until Shutdown.
  virtual void Init(Events events) = 0;
  virtual void Shutdown() = 0;
  // Rewards are granted on the device rather than confirmed by a server.
  virtual void SetClientSideCallbacks(bool clientSide) = 0;

  virtual bool IsRewardedVideoAvailable() = 0;
  virtual bool IsRewardedVideoPlacementCapped(std::string_view placement) = 0;
  virtual void ShowRewardedVideo(std::string_view placement) = 0;

  virtual bool IsInterstitialReady() = 0;
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialPlacementCapped(std::string_view placement) = 0;
  virtual void ShowInterstitial(std::string_view placement) = 0;

  virtual void OnApplicationPause(bool paused) = 0;
};

}  // namespace golf
