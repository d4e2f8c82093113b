/*
 * Creates the game's reusable sounds from one table, plays them by field or by name, and mutes by
 * setting the volume of two buses. Awake must run before a field is played: it claims the single
 * Instance, fills the fields, fetches the buses and then applies the stored mute choice. The same
 * table drives the lookup by name and the release in OnDestroy. isMute holds the player's choice,
 * which the bus volume may differ from during a pause.
 */
#include "services/audio/audio_manager.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"

namespace golf {

namespace {

using M = AudioManager;

// Each row ties a name to a member pointer, so a loop can reach the field through
// this->*field.instance. The array size must equal the number of rows: a spare row would hold a
// null member pointer, which Awake and OnDestroy would follow.
constexpr std::array<M::EventField, 24> kEventFields = {{
    {"introMusic", "event:/Music/IntroTheme", &M::introMusic},
    {"inGameMusic", "event:/Music/GameplayTheme", &M::inGameMusic},
    {"backInteraction", "event:/SFX/Interaction/Back", &M::backInteraction},
    {"confirmInteraction", "event:/SFX/Interaction/Confirm", &M::confirmInteraction},
    {"switchInteraction", "event:/SFX/Interaction/Select", &M::switchInteraction},
    {"negativeFeedback", "event:/SFX/Interaction/NegativeFeedback", &M::negativeFeedback},
    {"clubSwing", "event:/SFX/Gameplay/Swing", &M::clubSwing},
    {"ballcollides", "event:/SFX/Gameplay/BallCollides", &M::ballcollides},
    {"ballDestroyed", "event:/SFX/Gameplay/BallDestroyed", &M::ballDestroyed},
    {"ballHole", "event:/SFX/Gameplay/BallHole", &M::ballHole},
    {"ballSinks", "event:/SFX/Gameplay/BallSinks", &M::ballSinks},
    {"coinCollected", "event:/SFX/Gameplay/CoinsCollected", &M::coinCollected},
    {"forceFieldOff", "event:/SFX/Gameplay/ForceFieldOff", &M::forceFieldOff},
    {"gameStart", "event:/SFX/Gameplay/GameStart", &M::gameStart},
    {"ballBurnedOven", "event:/SFX/Gameplay/BallBurnt", &M::ballBurnedOven},
    {"goalAniamtionEnter", "event:/SFX/Gameplay/GoalsAnimation", &M::goalAniamtionEnter},
    {"lastSwing", "event:/SFX/Gameplay/LastSwing", &M::lastSwing},
    {"levelComplete", "event:/SFX/Gameplay/LevelComplete", &M::levelComplete},
    {"portal", "event:/SFX/Gameplay/Portal", &M::portal},
    {"powerup", "event:/SFX/Gameplay/PowerUp", &M::powerup},
    {"floorButton", "event:/SFX/Gameplay/Switch", &M::floorButton},
    {"heatOven", "event:/SFX/Gameplay/FirePanHeat", &M::heatOven},
    {"cannonEnter", "event:/SFX/Gameplay/CannonBallSuck", &M::cannonEnter},
    {"cannonExit", "event:/SFX/Gameplay/CannonBallRelease", &M::cannonExit},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Both ends are given, so texts of different length compare unequal. The cast is needed because
  // tolower is undefined for a negative char.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns a view into the caller's text, which must outlive the result; blank text gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const AudioManager::EventField> AudioManager::EventFields() { return kEventFields; }

// The answer means "muted", although the preference key is "Sound": " true " gives true, while "1"
// or empty text gives nothing.
std::optional<bool> AudioManager::ParseSoundPreference(std::string_view text) {
  text = Trimmed(text);
  if (EqualsIgnoringCase(text, "True")) return true;
  if (EqualsIgnoringCase(text, "False")) return false;
  return std::nullopt;
}

std::string_view AudioManager::SoundPreferenceText(bool mute) { return mute ? "True" : "False"; }

// Sounds are driven by calls, and the engine advances playback itself.
AudioManager::AudioManager() { wantsUpdate = false; }

void AudioManager::Awake() {
  if (Instance != nullptr && Instance != this) {
    // The first manager holds the playing music and the mute state; a copy would play over it.
    engine::Destroy(gameObject());
    // owner_ is still false here, so the copy's OnDestroy leaves the first manager's sounds and
    // Instance alone.
    return;
  }
  Instance = this;
  owner_ = true;
  engine::DontDestroyOnLoad(gameObject());

  engine::AudioSystem& audio = engine::App::Get().audio();
  for (const EventField& field : kEventFields) {
    this->*field.instance = audio.CreateInstance(std::string(field.path));
  }
  musicBus = audio.GetBus(std::string(kMusicBusPath));
  sfxBus = audio.GetBus(std::string(kSfxBusPath));
  // Comes last because it sets the volume of the buses fetched just above.
  ApplySoundPreference();
}

void AudioManager::ApplySoundPreference() {
  const std::string key(kSoundKey);
  // With nothing stored, the buses keep their volume and isMute stays as it is.
  if (!engine::PlayerPrefs::HasKey(key)) return;
  const std::string stored = engine::PlayerPrefs::GetString(key);
  const std::optional<bool> mute = ParseSoundPreference(stored);
  if (!mute) {
    // Left as stored: the settings screen rewrites it on the next toggle.
    engine::Log::Warning("Audio: preference \"{}\" holds \"{}\", not True or False; sound stays on",
                         key, stored);
    return;
  }
  SetMasterVolume(*mute);
}

void AudioManager::OnDestroy() {
  if (!owner_) return;
  // A released instance plays on to its end, and a theme loops forever: stop them first.
  for (const EventField& field : kEventFields) {
    engine::EventInstance& instance = this->*field.instance;
    instance.Stop(engine::StopMode::AllowFadeOut);
    instance.Release();
  }
  // Lets a later manager pass the check in Awake.
  if (Instance == this) Instance = nullptr;
}

void AudioManager::PlayEventInstace(engine::EventInstance& eventToPlay) { eventToPlay.Start(); }

bool AudioManager::PlayEventInstace(std::string_view fieldName) {
  engine::EventInstance* instance = FindEventInstance(fieldName);
  if (instance == nullptr) {
    // The insert succeeds only the first time a name is seen, so a wrong name asked for on every
    // frame logs one line.
    if (warnedFields_.emplace(fieldName).second) {
      engine::Log::Warning("Audio: no sound field named \"{}\"", fieldName);
    }
    return false;
  }
  PlayEventInstace(*instance);
  return true;
}

engine::EventInstance* AudioManager::FindEventInstance(std::string_view fieldName) {
  for (const EventField& field : kEventFields) {
    // The match is exact, letter case included, and the pointer is valid only as long as this
    // manager.
    if (field.name == fieldName) return &(this->*field.instance);
  }
  return nullptr;
}

void AudioManager::PlayConfirm() { PlayEventInstace(confirmInteraction); }
void AudioManager::PlayBack() { PlayEventInstace(backInteraction); }
void AudioManager::PlayNegative() { PlayEventInstace(negativeFeedback); }
void AudioManager::PlaySwitch() { PlayEventInstace(switchInteraction); }

void AudioManager::PlayGenericFx(const std::string& soundFxPath) {
  engine::App::Get().audio().PlayOneShot(soundFxPath);
}

void AudioManager::PlayerMusic(std::string_view musciToPlay) {
  if (musciToPlay == currentMusic) return;
  // Both themes are stopped, whichever is playing. Going from "Intro" to "InGame" fades the first
  // out as the second starts; an unknown name starts neither but is still remembered, so a later
  // "Intro" starts that theme again.
  introMusic.Stop(engine::StopMode::AllowFadeOut);
  inGameMusic.Stop(engine::StopMode::AllowFadeOut);
  if (musciToPlay == kIntroMusic) {
    introMusic.Start();
  } else if (musciToPlay == kInGameMusic) {
    inGameMusic.Start();
  }
  currentMusic = std::string(musciToPlay);
}

void AudioManager::SetMasterVolume(bool mute) {
  // Remembered so that ResumeMasterVolume can return to it; the stored preference is not written
  // here.
  isMute = mute;
  SetBusVolumes(mute ? 0.0f : 1.0f);
  engine::Log::Message("Is muted: {}", SoundPreferenceText(mute));
}

// Leaves isMute alone. Pauses are not counted, so one resume ends any number of them.
void AudioManager::PauseMasterVolume() { SetBusVolumes(0.0f); }

void AudioManager::ResumeMasterVolume() { SetBusVolumes(isMute ? 0.0f : 1.0f); }

void AudioManager::SetBusVolumes(float volume) {
  musicBus.SetVolume(volume);
  sfxBus.SetVolume(volume);
}

}  // namespace golf
