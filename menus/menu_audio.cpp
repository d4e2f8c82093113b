/*
 * Plays the menus' sounds and music by handing them to the game's shared audio calls.
 */
#include "menus/menu_audio.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/app.hpp"
#include "play/play_seams.hpp"
#include "services/audio/audio_manager.hpp"

namespace golf {

void PlayMenuSound(std::string_view field) { PlaySound(field); }

void PlayEventByPath(const std::string& path) {
  if (AudioManager::Instance != nullptr) {
    // The audio manager takes the path when it exists; otherwise the engine plays it, once the
    // event is known to exist.
    AudioManager::Instance->PlayGenericFx(path);
    return;
  }
  engine::App* app = engine::App::Current();
  if (app != nullptr && app->audio().HasEvent(path)) app->audio().PlayOneShot(path);
}

void PlayMenuMusic(std::string_view music) { PlayMusic(music); }

}  // namespace golf
