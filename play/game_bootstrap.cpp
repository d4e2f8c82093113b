#include "play/game_bootstrap.hpp"

#include "core/game_manager_host.hpp"
#include "engine/core/app.hpp"
#include "services/audio/audio_manager.hpp"
#include "services/device_services.hpp"

namespace golf {

GameManagerHost::Settings GameServices() {
  GameManagerHost::Settings settings;
  settings.audioManager = [](engine::GameObject& g) { g.AddComponent<AudioManager>(); };
  AddDeviceServices(settings);
  return settings;
}

GameManagerGod* EnsureGameManager() {
  if (GameManagerGod::Instance != nullptr) return GameManagerGod::Instance;
  // The host wakes at once outside a scene build and moves itself to the scene kept across loads.
  engine::GameObject& object = engine::CreateObject("GameManagerGod");
  auto& host = object.AddComponent<GameManagerHost>(GameServices());
  return host.manager();
}

}  // namespace golf
