#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.hpp"
#include "services/ads/ad_mediation.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace golf {

// How often a placement may show, as an operator sets it in "ads/placements.json".
struct PlacementRule {
  double pacingSeconds = 0;  // least real time between two shows; 0: no pacing
  int perSession = 0;        // most shows in one run of the game; 0: no cap
};

struct HouseAdRules {
  double rewardedSeconds = 5;      // a rewarded video pays once watched this long
  double interstitialSeconds = 3;  // an interstitial can be closed after this long
  std::map<std::string, PlacementRule, std::less<>> placements;

  // Reads the rules; a value that is not a number of the right kind is named in `error` and the
  // built-in rules are kept.
  static std::optional<HouseAdRules> Parse(std::string_view json, std::string& error);
};

class HouseAdScreen;

// The ad-mediation service on the desktop: the game's own promotions, always in stock, shown on
// a screen above everything with a countdown and a close button. Closing a rewarded video
// before its countdown ends forfeits the reward. Time on the screen is real time (the game's
// clock is stopped while it shows) and stands still while the app is in the background.
class HouseAdMediation final : public AdMediation {
 public:
  // `clock`: real seconds (pacing); empty: the game's real clock.
  explicit HouseAdMediation(HouseAdRules rules, std::function<double()> clock = {});
  ~HouseAdMediation() override;

  void Init(Events events) override;
  void Shutdown() override;
  void SetClientSideCallbacks(bool clientSide) override { clientSide_ = clientSide; }

  bool IsRewardedVideoAvailable() override;
  bool IsRewardedVideoPlacementCapped(std::string_view placement) override;
  void ShowRewardedVideo(std::string_view placement) override;

  bool IsInterstitialReady() override { return interstitialLoaded_; }
  void LoadInterstitial() override { interstitialLoaded_ = true; }
  bool IsInterstitialPlacementCapped(std::string_view placement) override;
  void ShowInterstitial(std::string_view placement) override;

  void OnApplicationPause(bool paused) override;

  // The screen showing now, or null.
  HouseAdScreen* screen() const;
  const HouseAdRules& rules() const { return rules_; }

  // Called by the screen when the player closes it.
  void Closed(AdFormat format, const std::string& placement, bool completed);

 private:
  bool Capped(std::string_view placement) const;
  void Show(AdFormat format, std::string_view placement);
  double Now() const;

  HouseAdRules rules_;
  std::function<double()> clock_;
  Events events_;
  bool initialized_ = false;
  bool clientSide_ = true;
  bool interstitialLoaded_ = false;
  bool paused_ = false;
  engine::Weak<HouseAdScreen> screen_;
  struct Shown {
    int count = 0;
    std::optional<double> last;
  };
  std::map<std::string, Shown, std::less<>> shown_;
  int impressions_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The house ad on screen: a promotion, a countdown and the close button.
class HouseAdScreen : public engine::Component {
 public:
  static constexpr const char* kCloseButton = "HouseAdClose";

  HouseAdScreen(HouseAdMediation& owner, std::shared_ptr<bool> ownerAlive, AdFormat format,
                std::string placement, double seconds);

  void Start() override { Refresh(); }
  void Update() override;
  void Close();

  AdFormat format() const { return format_; }
  const std::string& placement() const { return placement_; }
  bool completed() const { return remaining_ <= 0; }
  double remaining() const { return remaining_; }
  bool paused = false;

  engine::ui::Text* countdown = nullptr;
  engine::ui::Button* closeButton = nullptr;

 private:
  void Refresh();

  HouseAdMediation* owner_;
  std::shared_ptr<bool> ownerAlive_;
  AdFormat format_;
  std::string placement_;
  double remaining_;
  int shownSecond_ = -1;
  bool closed_ = false;
};

// The screen's objects, built in the scene kept across loads and drawn above every canvas.
HouseAdScreen& BuildHouseAdScreen(HouseAdMediation& owner, std::shared_ptr<bool> ownerAlive,
                                  AdFormat format, std::string placement, double seconds);

}  // namespace golf
