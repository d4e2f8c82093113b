/*
 * Sets up a GameManagerGod and drives it from the engine's callbacks. Awake settles the content,
 * server and connectivity check, builds the manager with hooks that call back into this host, then
 * initializes it. Update retries unsaved progress and, once the connectivity hook has run, repeats
 * that check on a timer.
 */
#include "core/game_manager_host.hpp"

#include "core/content_loader.hpp"
#include "core/server_time.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"

namespace golf {

GameManagerHost::GameManagerHost(Settings settings) : settings_(std::move(settings)) {}

GameManagerHost::GameManagerHost() : GameManagerHost(Settings{}) {}

GameManagerHost::~GameManagerHost() = default;

void GameManagerHost::Awake() {
  // Returning here leaves manager_ null and checkingConnectivity_ false, so Update does nothing on
  // this copy.
  if (GameManagerGod::Instance != nullptr) {
    engine::Destroy(gameObject());
    return;
  }
  engine::DontDestroyOnLoad(gameObject());

  engine::App& app = engine::App::Get();
  const auto assets = settings_.assetsDir.empty() ? app.assetsDir() : settings_.assetsDir;
  std::vector<std::string> problems;
  // Shared content is copied, so moving it into the manager below leaves the caller's intact. A
  // failed load is logged and the game starts with an empty GameContent.
  auto content = settings_.content ? ParseResult<GameContent>::Ok(*settings_.content)
                                   : LoadGameContent(assets, problems);
  for (const std::string& problem : problems) engine::Log::Warning(problem);
  if (!content) engine::Log::Error(content.error);

  // Settings that name no server or check take the ones installed for this game.
  if (settings_.server == nullptr) settings_.server = CurrentPlayerRecordServer();
  if (!settings_.connectivityCheck) settings_.connectivityCheck = ConnectivityCheck();
  GameManagerHooks hooks = settings_.hooks;
  hooks.createServices = [this] { CreateServices(); };
  hooks.startConnectivityCheck = [this] {
    if (!settings_.connectivityCheck) return;
    checkingConnectivity_ = true;
    settings_.connectivityCheck();
  };
  // Built before the manager, which is handed a reference to it.
  prefs_ = std::make_unique<EnginePreferences>(app.prefs());
  manager_ = std::make_unique<GameManagerGod>(content ? std::move(*content.value) : GameContent{},
                                              *prefs_, log_, std::move(hooks), settings_.server);
  manager_->Initialize();
  if (app.prefs().movedAside()) manager_->ReportStorageNotice(StorageNotice::kPreferencesReset);
}

void GameManagerHost::CreateServices() {
  const std::pair<const engine::Prefab*, const char*> services[] = {
      {&settings_.audioManager, "AudioManager"},
      {&settings_.adsManager, "AdsManager"},
      {&settings_.analyticsManager, "AnalyticsManager"}};
  for (const auto& [prefab, name] : services) {
    if (*prefab) engine::DontDestroyOnLoad(engine::Instantiate(*prefab, name));
  }
}

// Counted in real time so that a paused game still notices the network coming back and
// still retries a save that failed.
void GameManagerHost::Update() {
  const float dt = engine::Time::unscaledDeltaTime();
  if (manager_) manager_->RetryUnsavedProgress(dt);
  // The flag is set only when a check exists, so the call below needs no test of its own.
  if (!checkingConnectivity_) return;
  sinceConnectivityCheck_ += dt;
  if (sinceConnectivityCheck_ < kConnectivityPeriod) return;
  // Subtracting keeps the remainder: a check at 30.4 s leaves 0.4, so the next comes 29.6 s later.
  // After a 95 s frame, 65 remains and the next two updates check too.
  sinceConnectivityCheck_ -= kConnectivityPeriod;
  settings_.connectivityCheck();
}

}  // namespace golf
