#include "services/ads/ads_manager.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "services/analytics/analytics_manager.hpp"
#include "services/audio/audio_manager.hpp"
#include "services/device_services.hpp"

namespace golf {

namespace {

// Both buses at `volume`, through the audio manager when it runs (it knows the mute switch).
void SetGameAudio(bool silent) {
  if (AudioManager* audio = AudioManager::Instance) {
    if (silent)
      audio->PauseMasterVolume();
    else
      audio->ResumeMasterVolume();
    return;
  }
  engine::App* app = engine::App::Current();
  if (app == nullptr) return;
  const std::string key(AudioManager::kSoundKey);
  const bool muted =
      engine::PlayerPrefs::HasKey(key) &&
      AudioManager::ParseSoundPreference(engine::PlayerPrefs::GetString(key)).value_or(false);
  const float volume = silent || muted ? 0.0f : 1.0f;
  for (std::string_view path : {AudioManager::kMusicBusPath, AudioManager::kSfxBusPath})
    app->audio().GetBus(std::string(path)).SetVolume(volume);
}

}  // namespace

AdsManager::AdsManager() { wantsUpdate = false; }

void AdsManager::Awake() {
  if (Instance != nullptr && Instance != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  owner_ = true;
  engine::DontDestroyOnLoad(gameObject());
  mediation_ = DeviceServices::Current().ads;
}

void AdsManager::Start() {
  if (!owner_) return;
  engine::App& app = engine::App::Get();
  appEvents_ = app.applicationEvents().Subscribe([this](engine::AppEvent event) {
    if (!mediation_) return;
    if (event == engine::AppEvent::Paused) mediation_->OnApplicationPause(true);
    if (event == engine::AppEvent::Resumed) mediation_->OnApplicationPause(false);
  });
  if (!mediation_) return;
  StartRoutine(InterstitialRequests(), "InterstitialRequests");
  mediation_->SetClientSideCallbacks(true);
  AdMediation::Events events;
  events.rewarded = [this](std::string_view placement) { OnRewarded(placement); };
  events.opened = [this](AdFormat format) { OnOpened(format); };
  events.closed = [this](AdFormat format) { OnClosed(format); };
  events.showFailed = [this](AdFormat format, std::string_view reason) {
    OnShowFailed(format, reason);
  };
  events.impression = [this](const ImpressionData& data) { OnImpression(data); };
  mediation_->Init(std::move(events));
  started_ = true;
}

void AdsManager::OnDestroy() {
  if (!owner_) return;
  if (engine::App* app = engine::App::Current(); app != nullptr && appEvents_ != 0)
    app->applicationEvents().Unsubscribe(appEvents_);
  if (mediation_ && started_) mediation_->Shutdown();
  // A game that ends with an ad on screen leaves the clock and the sound as it found them.
  if (adOpen_) Resume();
  if (Instance == this) Instance = nullptr;
}

engine::Routine AdsManager::InterstitialRequests() {
  co_await engine::RealSeconds(kFirstInterstitialRequest);
  for (;;) {
    if (!mediation_->IsInterstitialReady()) mediation_->LoadInterstitial();
    co_await engine::RealSeconds(kInterstitialRequestPeriod);
  }
}

bool AdsManager::HaveRewardedToShow(RewardedAdPlacement placement) {
  return started_ && mediation_->IsRewardedVideoAvailable() &&
         !mediation_->IsRewardedVideoPlacementCapped(PlacementName(placement));
}

void AdsManager::ShowRewardedAd(RewardedAdPlacement placement,
                                std::function<void()> rewardCallback) {
  // One ad at a time: a second one would take the callback of the ad on screen, and its failure
  // to show would unfreeze the game under that ad.
  if (adOpen_) {
    engine::Log::Warning("Ads: rewarded video '{}' not shown: an ad is on screen",
                         PlacementName(placement));
    return;
  }
  this->rewardCallback = std::move(rewardCallback);
  if (!started_) {
    engine::Log::Warning("Ads: no ad service; rewarded video '{}' not shown",
                         PlacementName(placement));
    return;
  }
  mediation_->ShowRewardedVideo(PlacementName(placement));
}

void AdsManager::ShowInterstitial(InterstitialAdPlacement placement) {
  if (!started_ || adOpen_) return;
  const std::string_view name = PlacementName(placement);
  if (mediation_->IsInterstitialPlacementCapped(name)) {
    engine::Log::Message("Interstitial placement '{}' is capped", name);
    return;
  }
  mediation_->ShowInterstitial(name);
}

void AdsManager::OnRewarded(std::string_view /*placement*/) {
  if (!rewardCallback) return;
  // Cleared before it runs, so a callback that shows another ad keeps that ad's callback.
  std::function<void()> callback = std::move(rewardCallback);
  rewardCallback = nullptr;
  callback();
}

void AdsManager::OnOpened(AdFormat /*format*/) {
  ShowedAds = true;
  // A second open before the close would otherwise take the paused clock (0) as the one to
  // come back to, and the game would stay frozen after the ad.
  if (adOpen_) return;
  adOpen_ = true;
  timeScaleBeforeAd = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  SetGameAudio(true);
}

void AdsManager::OnClosed(AdFormat /*format*/) {
  if (adOpen_) Resume();
}

void AdsManager::OnShowFailed(AdFormat format, std::string_view reason) {
  engine::Log::Warning("Ads: {} failed to show: {}",
                       format == AdFormat::Rewarded ? "rewarded video" : "interstitial", reason);
  // Failing after it opened, the ad sends no close: the game comes back here instead.
  if (adOpen_) Resume();
}

void AdsManager::Resume() {
  adOpen_ = false;
  engine::Time::SetTimeScale(timeScaleBeforeAd);
  SetGameAudio(false);
}

void AdsManager::OnImpression(const ImpressionData& data) {
  if (AnalyticsManager* analytics = AnalyticsManager::Instance) analytics->AdImpression(data);
}

}  // namespace golf
