// Ads: the game clock and the sound stop while an ad is open and come back, as they were, however
// the ad ends; a rewarded video pays once and only when watched; capped placements show nothing.
#include <gtest/gtest.h>

#include "engine/ui/ui_input_system.hpp"
#include "services/ads/house_ads.hpp"
#include "tests/services/device_fixture.hpp"

namespace golf::testing {
namespace {

// A game whose ad network is a script: tests fire its events by hand and count the calls it
// received. network must be declared before g, because g is built from it; the shared pointer
// keeps it reachable for the test as well.
struct ScriptedGame {
  std::shared_ptr<ScriptedMediation> network = std::make_shared<ScriptedMediation>();
  DeviceGame g;
  ScriptedGame() : g(Backends(network)) { g.CreateManagers(); }
  // Static, because it runs in the initializer list, before g exists.
  static DeviceBackends Backends(std::shared_ptr<ScriptedMediation> network) {
    DeviceBackends b;
    b.ads = std::move(network);
    return b;
  }
  AdsManager& ads() { return *AdsManager::Instance; }
  AudioManager& audio() { return *AudioManager::Instance; }
  // Reads the bus itself, so the checks see the volume actually in force and not the player's
  // setting.
  float music() const { return AudioManager::Instance->musicBus.GetVolume(); }
  float effects() const { return AudioManager::Instance->sfxBus.GetVolume(); }
};

// Every way an ad can end, after the time scale the game had and the player's sound setting.
TEST(AdsPause, ClockAndSoundComeBackAfterEveryEndingOfAnAd) {
  // CompletedRewardAfterClose is there because the reward event may come on either side of the
  // close; both orders must restore the game.
  enum class End { ClosedEarly, Completed, CompletedRewardAfterClose, FailedAfterOpening };
  struct Case {
    const char* name;
    AdFormat format;
    End end;
    float timeScale;
    bool muted;
  };
  const Case cases[] = {
      {"rewarded closed early", AdFormat::Rewarded, End::ClosedEarly, 1, false},
      {"rewarded watched, reward first", AdFormat::Rewarded, End::Completed, 0.5f, false},
      {"rewarded watched, reward after close", AdFormat::Rewarded, End::CompletedRewardAfterClose,
       10, true},
      {"rewarded failing after it opened", AdFormat::Rewarded, End::FailedAfterOpening, 1, true},
      {"interstitial closed", AdFormat::Interstitial, End::ClosedEarly, 10, false},
      {"interstitial failing after it opened", AdFormat::Interstitial, End::FailedAfterOpening,
       0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so that no ad state carries over from the case before.
    ScriptedGame s;
    // The argument acts as a mute switch: true silences both buses, as the expected volume further
    // down shows.
    s.audio().SetMasterVolume(c.muted);
    // Set before the ad opens, since this is the value that has to come back. Using 0.5 and 10 as
    // well as 1 shows that it is restored and not just reset to 1.
    engine::Time::SetTimeScale(c.timeScale);
    auto& ev = s.network->events;
    ev.opened(c.format);
    EXPECT_TRUE(s.ads().adOpen());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(s.music(), 0);
    EXPECT_EQ(s.effects(), 0);
    const double before = engine::Time::time();
    // The app runs on for a second while the time scale is 0, so its frames go by but game time
    // must not move.
    s.g.Seconds(1);
    EXPECT_EQ(engine::Time::time(), before) << "the game clock stands still while the ad is open";

    switch (c.end) {
      case End::ClosedEarly: ev.closed(c.format); break;
      case End::Completed:
        ev.rewarded("FreeCoins");
        ev.closed(c.format);
        break;
      case End::CompletedRewardAfterClose:
        ev.closed(c.format);
        ev.rewarded("FreeCoins");
        break;
      case End::FailedAfterOpening: ev.showFailed(c.format, "network lost"); break;
    }
    EXPECT_FALSE(s.ads().adOpen());
    EXPECT_EQ(engine::Time::timeScale(), c.timeScale);
    // A player who had muted the sound must still have silence after the ad.
    const float expected = c.muted ? 0.0f : 1.0f;
    EXPECT_EQ(s.music(), expected);
    EXPECT_EQ(s.effects(), expected);
    EXPECT_TRUE(AdsManager::ShowedAds);
  }
}

TEST(AdsPause, ASecondOpenOrAStrayCloseDoesNotLoseTheTimeScale) {
  ScriptedGame s;
  engine::Time::SetTimeScale(0.5f);
  s.network->events.opened(AdFormat::Rewarded);
  // The scale is already 0 at this point. Were it saved again, the close would bring back 0 and
  // leave the game frozen; the 0.5 from the first open has to win.
  s.network->events.opened(AdFormat::Rewarded);  // some networks report it twice
  s.network->events.closed(AdFormat::Rewarded);
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  engine::Time::SetTimeScale(10);  // fast mode chosen after the ad
  // No ad is open now, so this close must not put the old 0.5 over the 10 just chosen.
  s.network->events.closed(AdFormat::Rewarded);
  s.network->events.showFailed(AdFormat::Interstitial, "nothing loaded");  // never opened
  EXPECT_EQ(engine::Time::timeScale(), 10);
  EXPECT_EQ(s.music(), 1);
}

TEST(AdsReward, NoSecondAdIsAskedForWhileOneIsOnScreen) {
  ScriptedGame s;
  int first = 0, second = 0;
  s.ads().ShowRewardedAd(RewardedAdPlacement::OpenCharBox, [&] { ++first; });
  s.network->events.opened(AdFormat::Rewarded);
  // Refused because an ad is open: the network is not asked, and the new callback must not take
  // the place of the first.
  s.ads().ShowRewardedAd(RewardedAdPlacement::FreeCoins, [&] { ++second; });
  s.ads().ShowInterstitial(InterstitialAdPlacement::VersusMode);
  EXPECT_EQ(s.network->Count("rewarded FreeCoins"), 0);
  EXPECT_EQ(s.network->Count("interstitial VersusMode"), 0);
  // This reward belongs to the ad on screen, so it runs the first callback even though another
  // show was tried in between.
  s.network->events.rewarded("OpenCharBox");
  s.network->events.closed(AdFormat::Rewarded);
  EXPECT_EQ(first, 1) << "the ad on screen keeps its callback";
  EXPECT_EQ(second, 0);
}

TEST(AdsReward, TheCallbackRunsOnceOnlyAfterARewardAndANewShowReplacesIt) {
  ScriptedGame s;
  int first = 0, second = 0;
  s.ads().ShowRewardedAd(RewardedAdPlacement::OpenCharBox, [&] { ++first; });
  EXPECT_EQ(s.network->Count("rewarded OpenCharBox"), 1);
  s.network->events.opened(AdFormat::Rewarded);
  // The close pays nothing, and the unpaid callback must not be left to fire on a later ad's
  // reward.
  s.network->events.closed(AdFormat::Rewarded);  // closed without the reward
  EXPECT_EQ(first, 0);

  s.ads().ShowRewardedAd(RewardedAdPlacement::FreeCoins, [&] { ++second; });
  s.network->events.opened(AdFormat::Rewarded);
  s.network->events.rewarded("FreeCoins");
  s.network->events.rewarded("FreeCoins");  // a repeated reward pays nothing more
  s.network->events.closed(AdFormat::Rewarded);
  EXPECT_EQ(first, 0) << "the replaced callback never runs";
  EXPECT_EQ(second, 1);
}

TEST(AdsPlacements, AvailabilityAndCapsAreThePlacementsOwn) {
  ScriptedGame s;
  EXPECT_EQ(s.network->Count("init"), 1);
  EXPECT_EQ(s.network->Count("client-side"), 1);
  EXPECT_TRUE(s.ads().HaveRewardedToShow(RewardedAdPlacement::FreeCoins));
  // A cap works by placement name: FreeCoins turns unavailable while FreeDiamonds, with the same
  // stock, does not.
  s.network->capped = {"FreeCoins", "ExploreMode"};
  EXPECT_FALSE(s.ads().HaveRewardedToShow(RewardedAdPlacement::FreeCoins));
  EXPECT_TRUE(s.ads().HaveRewardedToShow(RewardedAdPlacement::FreeDiamonds));
  // With no video in stock, even a placement that is not capped has nothing to show.
  s.network->rewardedReady = false;
  EXPECT_FALSE(s.ads().HaveRewardedToShow(RewardedAdPlacement::FreeDiamonds));

  s.ads().ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  EXPECT_EQ(s.network->Count("interstitial ExploreMode"), 0);
  // A capped interstitial is a normal outcome, so it is logged as a message and the network is
  // never asked to show it.
  EXPECT_TRUE(
      s.g.Logged("Interstitial placement 'ExploreMode' is capped", engine::LogLevel::Message));
  s.ads().ShowInterstitial(InterstitialAdPlacement::VersusMode);
  EXPECT_EQ(s.network->Count("interstitial VersusMode"), 1);
}

TEST(AdsPlacements, AnInterstitialIsLoadedSoonAfterStartAndAgainOnlyWhenUsed) {
  ScriptedGame s;
  // The first request does not wait for a whole period; it has gone out within 0.2 s of the start.
  s.g.Seconds(0.2);
  EXPECT_EQ(s.network->Count("load"), 1);
  // The extra second makes sure that a periodic check has really passed, so an unchanged count
  // means it chose not to load.
  s.g.Seconds(AdsManager::kInterstitialRequestPeriod + 1);
  EXPECT_EQ(s.network->Count("load"), 1) << "still in stock: nothing more is loaded";
  s.network->interstitialReady = false;  // shown meanwhile
  // The next periodic check finds the stock empty and loads again; using up the ad does not have
  // to trigger the load itself.
  s.g.Seconds(AdsManager::kInterstitialRequestPeriod);
  EXPECT_EQ(s.network->Count("load"), 2);
}

TEST(AdsPlacements, ImpressionsGoToAnalyticsAndBackgroundingToTheNetwork) {
  ScriptedGame s;
  ImpressionData data;
  data.adNetwork = "house";
  data.adUnit = "rewarded_video";
  data.placement = "OpenCharBox";
  data.auctionId = "a-1";
  data.revenue = 0.02;
  s.network->events.impression(data);
  ASSERT_EQ(s.g.analytics->impressions.size(), 1u);
  const auto& sent = s.g.analytics->impressions[0];
  EXPECT_EQ(sent.AdPlatform, AnalyticsManager::kAdPlatform);
  // The names change on the way: adUnit arrives as AdType and auctionId as ImpressionId. The
  // currency is filled in, since the data here sets none.
  EXPECT_EQ(sent.AdType, "rewarded_video");
  EXPECT_EQ(sent.ImpressionId, "a-1");
  EXPECT_EQ(sent.Currency, "USD");
  EXPECT_EQ(sent.Revenue, 0.02);

  s.g.app.NotifyApplication(engine::AppEvent::Paused);
  s.g.app.NotifyApplication(engine::AppEvent::Resumed);
  EXPECT_EQ(s.network->Count("pause"), 1);
  EXPECT_EQ(s.network->Count("resume"), 1);
}

TEST(AdsPlacements, WithoutAnAdServiceNothingIsReadyAndNothingShows) {
  // No ads backend is given, so the manager has to cope without a network: the shows are dropped,
  // and neither the callback nor the clock is touched.
  DeviceGame g;
  g.CreateManagers();
  bool paid = false;
  EXPECT_FALSE(AdsManager::Instance->HaveRewardedToShow(RewardedAdPlacement::FreeCoins));
  AdsManager::Instance->ShowRewardedAd(RewardedAdPlacement::FreeCoins, [&] { paid = true; });
  AdsManager::Instance->ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  g.Seconds(1);
  EXPECT_FALSE(paid);
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

// ---------------------------------------------------------------- the desktop's house ads

struct HouseGame {
  // Declared before g, which is built from it; the pointer is shared so that a test can look at
  // the screen and the rules.
  std::shared_ptr<HouseAdMediation> house;
  DeviceGame g;
  explicit HouseGame(HouseAdRules rules = {})
      : house(std::make_shared<HouseAdMediation>(std::move(rules))), g(Backends(house)) {
    g.CreateManagers();
  }
  static DeviceBackends Backends(std::shared_ptr<HouseAdMediation> house) {
    DeviceBackends b;
    b.ads = std::move(house);
    return b;
  }
  // Presses the ad's close button as a player would and lets the app run until the scripted input
  // is done, plus two steps for what the press set off. Returns false if the button could not be
  // pressed, for example while it is hidden.
  bool PressClose() {
    const bool pressed = engine::ui::PressControl(HouseAdScreen::kCloseButton);
    g.app.StepUntil([this] { return g.app.input().scriptIdle(); }, 120);
    g.app.Step(2);
    return pressed;
  }
};

TEST(HouseAds, ARewardedAdStopsGameTimeUntilClosedAndPaysOnce) {
  HouseGame h;
  int paid = 0;
  engine::Time::SetTimeScale(1);
  AdsManager::Instance->ShowRewardedAd(RewardedAdPlacement::OpenCharBox, [&] { ++paid; });
  ASSERT_NE(h.house->screen(), nullptr);
  const double gameTime = engine::Time::time();
  // The ad has to count down although the time scale is 0, so its timer cannot run on game time.
  // One second more than its length makes it complete.
  h.g.Seconds(h.house->rules().rewardedSeconds + 1);
  EXPECT_EQ(engine::Time::time(), gameTime) << "game time stood still while the ad played";
  EXPECT_TRUE(h.house->screen()->completed());
  EXPECT_EQ(paid, 0) << "the reward waits for the player to close the ad";

  ASSERT_TRUE(h.PressClose());
  EXPECT_EQ(h.house->screen(), nullptr);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  // Once the ad is gone, game time moves again and the callback must not run a second time.
  h.g.Seconds(1);
  EXPECT_GT(engine::Time::time(), gameTime);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(engine::Find("HouseAdCanvas"), nullptr);
  ASSERT_EQ(h.g.analytics->impressions.size(), 1u);
  EXPECT_EQ(h.g.analytics->impressions[0].Placement, "OpenCharBox");
}

// The close button of a rewarded ad works from the start, unlike an interstitial's, so the reward
// depends on the ad having completed and not on its being closed.
TEST(HouseAds, ClosingARewardedAdEarlyForfeitsTheReward) {
  HouseGame h;
  bool paid = false;
  engine::Time::SetTimeScale(10);
  AdsManager::Instance->ShowRewardedAd(RewardedAdPlacement::FreeCoins, [&] { paid = true; });
  h.g.Seconds(1);
  ASSERT_TRUE(h.PressClose());
  EXPECT_FALSE(paid);
  EXPECT_EQ(engine::Time::timeScale(), 10);
}

TEST(HouseAds, AnInterstitialClosesOnlyAfterItsCountdownAndBackgroundStopsIt) {
  HouseGame h;
  // An interstitial must be loaded before it can show, so this wait comes first.
  h.g.Seconds(0.2);  // the first interstitial request
  AdsManager::Instance->ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  HouseAdScreen* screen = h.house->screen();
  ASSERT_NE(screen, nullptr);
  h.g.Seconds(0.5);
  // The button is hidden during the countdown, and the press below confirms that it cannot be used
  // then.
  EXPECT_FALSE(screen->closeButton->gameObject().activeSelf());
  EXPECT_FALSE(h.PressClose());

  h.g.app.NotifyApplication(engine::AppEvent::Paused);
  // Read after the pause, then compared after more than a whole countdown has gone by: any ticking
  // in the background would show.
  const double left = screen->remaining();
  h.g.Seconds(h.house->rules().interstitialSeconds + 1);
  EXPECT_EQ(screen->remaining(), left) << "the countdown waits while the app is away";
  h.g.app.NotifyApplication(engine::AppEvent::Resumed);
  // Some of the countdown had run before the pause, so one full length is more than enough to
  // finish it.
  h.g.Seconds(h.house->rules().interstitialSeconds);
  EXPECT_TRUE(screen->closeButton->gameObject().activeSelf());
  ASSERT_TRUE(h.PressClose());
  EXPECT_EQ(h.house->screen(), nullptr);
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST(HouseAds, PacingAndSessionCapsFromTheRules) {
  std::string error;
  // Zero lengths let each ad be closed at once, so that only pacing and caps decide. ExploreMode
  // may show once in 60 s, FreeCoins once in a session.
  std::optional<HouseAdRules> rules = HouseAdRules::Parse(
      R"({"rewardedSeconds": 0, "interstitialSeconds": 0,
          "placements": {"ExploreMode": {"pacingSeconds": 60}, "FreeCoins": {"perSession": 1}}})",
      error);
  ASSERT_TRUE(rules) << error;
  HouseGame h(*rules);
  h.g.Seconds(0.2);
  AdsManager::Instance->ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  ASSERT_TRUE(h.PressClose());
  // Waits for a new load first, so that the refusal below comes from the pacing and not from an
  // empty stock.
  h.g.Seconds(AdsManager::kInterstitialRequestPeriod + 1);  // loaded again
  AdsManager::Instance->ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  EXPECT_EQ(h.house->screen(), nullptr) << "within its pacing";
  EXPECT_TRUE(
      h.g.Logged("Interstitial placement 'ExploreMode' is capped", engine::LogLevel::Message));
  // Together with the wait before the refused try, these 40 s take the time since the first show
  // past 60 s. The refused try must not start the pacing over.
  h.g.Seconds(40);
  AdsManager::Instance->ShowInterstitial(InterstitialAdPlacement::ExploreMode);
  EXPECT_NE(h.house->screen(), nullptr) << "after its pacing";
  ASSERT_TRUE(h.PressClose());

  EXPECT_TRUE(AdsManager::Instance->HaveRewardedToShow(RewardedAdPlacement::FreeCoins));
  AdsManager::Instance->ShowRewardedAd(RewardedAdPlacement::FreeCoins, [] {});
  ASSERT_TRUE(h.PressClose());
  // The single showing is used up even though nothing was done with its reward; FreeDiamonds has
  // no rule and stays open.
  EXPECT_FALSE(AdsManager::Instance->HaveRewardedToShow(RewardedAdPlacement::FreeCoins));
  EXPECT_TRUE(AdsManager::Instance->HaveRewardedToShow(RewardedAdPlacement::FreeDiamonds));
}

TEST(HouseAds, RulesThatAreNotUsableAreRefusedWithTheirPlace) {
  // Each entry pairs an input with a piece of the error it must cause. The piece names the path to
  // the wrong value, so that whoever edits the rules can find it.
  const std::pair<const char*, const char*> bad[] = {
      {"[1]", "not a JSON object"},
      {R"({"rewardedSeconds": "five"})", ".rewardedSeconds must be a number of seconds"},
      {R"({"placements": {"FreeCoins": {"perSession": -1}}})", "placements.FreeCoins.perSession"},
      {R"({"placements": {"ExploreMode": {"pacingSeconds": -3}}})",
       "placements.ExploreMode.pacingSeconds"},
      {R"({"placements": []})", "placements must be an object"},
  };
  for (const auto& [json, why] : bad) {
    std::string error;
    EXPECT_FALSE(HouseAdRules::Parse(json, error)) << json;
    // Only a part of the message is compared, so its wording around that part may change.
    EXPECT_NE(error.find(why), std::string::npos) << json << ": " << error;
  }
}

}  // namespace
}  // namespace golf::testing
