#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/engine_adapters.hpp"
#include "core/game_manager_god.hpp"
#include "engine/core/object.hpp"

namespace golf {

// The game object that carries GameManagerGod through every scene load. Put it in the first
// scene; a copy met in a later scene, while a manager runs, destroys itself.
class GameManagerHost : public engine::Component {
 public:
  struct Settings {
    std::filesystem::path assetsDir;  // empty: the running game's assets folder
    // Content read beforehand (a tool playing many games keeps it between them); null: the
    // content of the assets folder, read at start-up.
    std::shared_ptr<const GameContent> content;
    // Service templates, created in this order at start-up; each kept across scene loads.
    engine::Prefab audioManager;
    engine::Prefab adsManager;
    engine::Prefab analyticsManager;
    // One connectivity check; the host runs it every 30 s of real time for the life of the app.
    std::function<void()> connectivityCheck;
    PlayerRecordServer* server = nullptr;
    GameManagerHooks hooks;  // createServices and startConnectivityCheck are the host's own
  };

  static constexpr double kConnectivityPeriod = 30.0;

  GameManagerHost();
  explicit GameManagerHost(Settings settings);
  ~GameManagerHost() override;

  void Awake() override;
  void Update() override;

  // Null on a copy that stood down.
  GameManagerGod* manager() const { return manager_.get(); }

 private:
  void CreateServices();

  Settings settings_;
  std::unique_ptr<EnginePreferences> prefs_;
  EngineLogSink log_;
  std::unique_ptr<GameManagerGod> manager_;
  bool checkingConnectivity_ = false;
  double sinceConnectivityCheck_ = 0;  // real seconds
};

}  // namespace golf
