#include "play/play_seams.hpp"

#include "services/audio/audio_manager.hpp"

#include <array>
#include <utility>

#include "engine/audio/audio_system.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"

namespace golf {

namespace {
thread_local PlaySeams tSeams;

// The audio manager's fields that play uses, with their events; used only while no audio
// manager has taken over the seam.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kSounds = {{
    {"backInteraction", "event:/SFX/Interaction/Back"},
    {"confirmInteraction", "event:/SFX/Interaction/Confirm"},
    {"clubSwing", "event:/SFX/Gameplay/Swing"},
    {"ballcollides", "event:/SFX/Gameplay/BallCollides"},
    {"ballDestroyed", "event:/SFX/Gameplay/BallDestroyed"},
    {"ballHole", "event:/SFX/Gameplay/BallHole"},
    {"ballSinks", "event:/SFX/Gameplay/BallSinks"},
    {"coinCollected", "event:/SFX/Gameplay/CoinsCollected"},
    {"forceFieldOff", "event:/SFX/Gameplay/ForceFieldOff"},
    {"gameStart", "event:/SFX/Gameplay/GameStart"},
    {"ballBurnedOven", "event:/SFX/Gameplay/BallBurnt"},
    {"lastSwing", "event:/SFX/Gameplay/LastSwing"},
    {"levelComplete", "event:/SFX/Gameplay/LevelComplete"},
    {"portal", "event:/SFX/Gameplay/Portal"},
    {"powerup", "event:/SFX/Gameplay/PowerUp"},
    {"floorButton", "event:/SFX/Gameplay/Switch"},
    {"heatOven", "event:/SFX/Gameplay/FirePanHeat"},
    {"cannonEnter", "event:/SFX/Gameplay/CannonBallSuck"},
    {"cannonExit", "event:/SFX/Gameplay/CannonBallRelease"},
    {"switchInteraction", "event:/SFX/Interaction/Select"},
    {"negativeFeedback", "event:/SFX/Interaction/NegativeFeedback"},
    {"goalAniamtionEnter", "event:/SFX/Gameplay/GoalsAnimation"},
}};

// The theme that plays while no audio manager does it.
thread_local engine::EventInstance tMusic;
thread_local std::string tMusicName;
}  // namespace

PlaySeams& Seams() { return tSeams; }

std::string_view PlayEventName(PlayEvent::Kind kind) {
  switch (kind) {
    case PlayEvent::Kind::Shot: return "shot";
    case PlayEvent::Kind::Stop: return "stop";
    case PlayEvent::Kind::Hazard: return "hazard";
    case PlayEvent::Kind::Hole: return "hole";
    case PlayEvent::Kind::EndOfStrokes: return "endOfStrokes";
    case PlayEvent::Kind::Saved: return "saved";
  }
  return "unknown";
}

void PlaySound(std::string_view sound) {
  if (tSeams.playSound) {
    tSeams.playSound(sound);
    return;
  }
  if (AudioManager* audio = AudioManager::Instance) {  // honours the player's mute switch
    audio->PlayEventInstace(sound);
    return;
  }
  engine::App* app = engine::App::Current();
  if (app == nullptr) return;
  for (const auto& [field, path] : kSounds) {
    if (field != sound) continue;
    if (app->audio().HasEvent(std::string(path))) app->audio().PlayOneShot(std::string(path));
    return;
  }
}

void PlayMusic(std::string_view music) {
  if (tSeams.playMusic) {
    tSeams.playMusic(music);
    return;
  }
  if (AudioManager* audio = AudioManager::Instance) {
    audio->PlayerMusic(music);
    return;
  }
  engine::App* app = engine::App::Current();
  if (app == nullptr || (music == tMusicName && tMusic.IsValid())) return;
  tMusic.Stop();
  tMusic.Release();
  tMusicName = std::string(music);
  const char* path = music == "InGame"  ? "event:/Music/GameplayTheme"
                     : music == "Intro" ? "event:/Music/IntroTheme"
                                        : nullptr;
  if (path == nullptr) return;
  tMusic = app->audio().CreateInstance(path);
  tMusic.Start();
}

void ReportPlayEvent(PlayEvent::Kind kind, engine::Vector2 position, bool isRemote,
                     std::string detail) {
  if (!tSeams.onPlayEvent) return;
  PlayEvent e;
  e.kind = kind;
  e.time = engine::Time::time();
  e.position = position;
  e.isRemote = isRemote;
  e.detail = std::move(detail);
  tSeams.onPlayEvent(e);
}

}  // namespace golf
