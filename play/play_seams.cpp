#include "play/play_seams.hpp"

#include <string>

#include "core/game_manager_god.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/app.hpp"
#include "services/audio/audio_manager.hpp"

namespace golf {

namespace {

// The theme that plays while no audio manager does it.
struct FallbackMusic {
  engine::EventInstance theme;
  std::string name;
  ~FallbackMusic() {
    theme.Stop();
    theme.Release();
  }
};

// The event of one of the audio manager's fields ("clubSwing"), or empty.
std::string_view EventOfField(std::string_view field) {
  for (const AudioManager::EventField& f : AudioManager::EventFields())
    if (f.name == field) return f.path;
  return {};
}

}  // namespace

PlaySeams& Seams() { return engine::App::Get().Context<PlaySeams>(); }

bool RecordsMatch() {
  // The editor itself has no ball; its test play records like the other modes.
  return GameManagerGod::Instance != nullptr;
}

void PlaySound(std::string_view sound) {
  if (engine::App::Current() == nullptr) return;
  PlaySeams& seams = Seams();
  if (seams.playSound) {
    seams.playSound(sound);
    return;
  }
  if (AudioManager* audio = AudioManager::Instance) {  // honours the player's mute switch
    audio->PlayEventInstace(sound);
    return;
  }
  const std::string path(EventOfField(sound));
  engine::AudioSystem& audio = engine::App::Get().audio();
  if (!path.empty() && audio.HasEvent(path)) audio.PlayOneShot(path);
}

void PlayMusic(std::string_view music) {
  if (engine::App::Current() == nullptr) return;
  PlaySeams& seams = Seams();
  if (seams.playMusic) {
    seams.playMusic(music);
    return;
  }
  if (AudioManager* audio = AudioManager::Instance) {
    audio->PlayerMusic(music);
    return;
  }
  engine::App& app = engine::App::Get();
  FallbackMusic& fallback = app.Context<FallbackMusic>();
  if (music == fallback.name && fallback.theme.IsValid()) return;
  fallback.theme.Stop();
  fallback.theme.Release();
  fallback.name = std::string(music);
  const std::string_view field = music == AudioManager::kInGameMusic  ? "inGameMusic"
                                 : music == AudioManager::kIntroMusic ? "introMusic"
                                                                      : "";
  const std::string path(EventOfField(field));
  if (path.empty()) return;
  fallback.theme = app.audio().CreateInstance(path);
  fallback.theme.Start();
}

}  // namespace golf
