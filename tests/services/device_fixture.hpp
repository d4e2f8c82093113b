/*
 * Lets a test run the device services without a device: recorders stand in for analytics and the
 * ad network, and a headless game is built around them. The game fixture loads an empty first
 * scene, adds its analytics recorder to the caller's backends and then starts the services; the
 * managers come only with a separate call. Calls and log lines collect in plain vectors in arrival
 * order, and the test reads them back. The ad network reports no outcome by itself: a show request
 * is only noted, and the test plays what follows through the stored callbacks.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/selectable.hpp"
#include "services/ads/ad_mediation.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/analytics/analytics_logger.hpp"
#include "services/analytics/analytics_manager.hpp"
#include "services/audio/audio_manager.hpp"
#include "services/device_services.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {

// Every call an analytics destination receives, as "name {key=value, ...}" lines.
class RecordingAnalytics final : public quorvane::analytics::IAnalyticsLogger {
 public:
  struct Event {
    std::string name;
    quorvane::analytics::Parameters parameters;
  };
  std::vector<Event> events;
  std::vector<quorvane::analytics::AdImpressionData> impressions;
  // One line per call of whatever kind, in arrival order, such as "event LevelComplete".
  // Parameters are left out, so read those from `events`.
  std::vector<std::string> calls;

  void LogEvent(std::string_view name) override {
    events.push_back({std::string(name), {}});
    calls.push_back("event " + std::string(name));
  }
  void LogEvent(std::string_view name, const quorvane::analytics::Parameters& p) override {
    events.push_back({std::string(name), p});
    calls.push_back("event " + std::string(name));
  }
  void LogAdImpression(const quorvane::analytics::AdImpressionData& data) override {
    impressions.push_back(data);
    calls.push_back("impression " + data.Placement);
  }
  void SetUserId(std::string_view id) override { calls.push_back("user " + std::string(id)); }
  void SetUserProperty(std::string_view name, std::string_view value) override {
    calls.push_back("property " + std::string(name) + "=" + std::string(value));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.name);
    return out;
  }
};

// An ad network the test drives: it reports what it was asked, and the test plays the ad's
// events (opened, rewarded, closed, failed) through `events`.
class ScriptedMediation final : public AdMediation {
 public:
  Events events;
  bool rewardedReady = true;
  bool interstitialReady = false;
  // Rewarded and interstitial checks share this set, so a name in it is capped for both. The
  // transparent comparator lets `count` take a string_view without building a string.
  std::set<std::string, std::less<>> capped;
  std::vector<std::string> calls;

  void Init(Events e) override {
    events = std::move(e);
    calls.push_back("init");
  }
  void Shutdown() override { calls.push_back("shutdown"); }
  void SetClientSideCallbacks(bool on) override {
    calls.push_back(on ? "client-side" : "server-side");
  }
  bool IsRewardedVideoAvailable() override { return rewardedReady; }
  bool IsRewardedVideoPlacementCapped(std::string_view p) override { return capped.count(p) > 0; }
  void ShowRewardedVideo(std::string_view p) override {
    calls.push_back("rewarded " + std::string(p));
  }
  bool IsInterstitialReady() override { return interstitialReady; }
  // The load completes at once. Showing an ad does not clear the flag, so a test that needs a
  // second load must reset it.
  void LoadInterstitial() override {
    calls.push_back("load");
    interstitialReady = true;
  }
  bool IsInterstitialPlacementCapped(std::string_view p) override { return capped.count(p) > 0; }
  void ShowInterstitial(std::string_view p) override {
    calls.push_back("interstitial " + std::string(p));
  }
  void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
  // Matches whole lines: "rewarded FreeCoins" counts that placement alone, and "rewarded" by
  // itself finds nothing.
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

// A headless game with the device services started on `backends` and the long-lived managers
// the game manager would create (audio, ads, analytics), listening to the log.
class DeviceGame {
 public:
  HeadlessGame game;
  engine::App& app;
  std::vector<std::pair<engine::LogLevel, std::string>> log;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();

  explicit DeviceGame(DeviceBackends backends = {}, engine::AppOptions options = {})
      : game(options), app(*game.app) {
    engine::Time::SetTimeScale(1);
    // Added before the scene loads and the services start, so that their lines are caught too. The
    // lambda keeps `this`, so the fixture must stay at one address.
    app.logger().AddListener(
        [this](engine::LogLevel level, const std::string& line) { log.emplace_back(level, line); });
    app.RegisterScene("InitialScene", [](engine::Scene&) {});
    app.RegisterScene("InGameScene", [](engine::Scene&) {});
    app.LoadSceneImmediate("InitialScene");
    backends.analyticsDestinations.push_back(analytics);
    StartDeviceServices(std::move(backends));
  }
  // The managers the game manager creates, in its order.
  void CreateManagers() {
    engine::CreateObject("AudioManager").AddComponent<AudioManager>();
    engine::CreateObject("AdsManager").AddComponent<AdsManager>();
    engine::CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
    app.Step(1);
  }
  // The game goes first: it still logs as it ends, into `log`.
  ~DeviceGame() {
    engine::Time::SetTimeScale(1);
    // Members are destroyed in reverse order, which would take `log` away before `game`. Ending
    // the app here keeps the listener's target alive.
    game.app.reset();
  }

  // Rounds to the nearest frame at 60 a second: 0.5 s gives 30 steps, 0.005 s gives none.
  void Seconds(double s) { app.Step(static_cast<long>(s * 60.0 + 0.5)); }
  bool Logged(const std::string& text, engine::LogLevel level) const {
    return std::any_of(log.begin(), log.end(), [&](const auto& l) {
      return l.first == level && l.second.find(text) != std::string::npos;
    });
  }
};

}  // namespace golf::testing
