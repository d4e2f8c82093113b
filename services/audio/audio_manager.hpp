#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"

namespace golf {

// The single owner of the game's sound: one reusable instance per frequent sound, one-shots by
// path for the rare ones, the two music themes, and the mute switch over the music and effects
// buses. Lives on an object kept across scene loads; a second copy destroys itself.
class AudioManager : public engine::Component, public engine::SingleInstance<AudioManager> {
 public:
  // The mute flag as the settings screen and the in-game canvas store it: "True" or "False".
  static constexpr std::string_view kSoundKey = "Sound";
  static constexpr std::string_view kMusicBusPath = "bus:/Music";
  static constexpr std::string_view kSfxBusPath = "bus:/SFX";
  static constexpr std::string_view kIntroMusic = "Intro";
  static constexpr std::string_view kInGameMusic = "InGame";

  // A reusable sound: the field that holds its instance and the event it plays.
  struct EventField {
    std::string_view name;  // the field's name, e.g. "clubSwing"
    std::string_view path;  // "event:/SFX/Gameplay/Swing"
    engine::EventInstance AudioManager::*instance;
  };
  static std::span<const EventField> EventFields();

  // "True"/"False" in any letter case, spaces around allowed; nothing for any other text.
  static std::optional<bool> ParseSoundPreference(std::string_view text);
  static std::string_view SoundPreferenceText(bool mute);

  AudioManager();

  void Awake() override;
  void OnDestroy() override;

  // Restarts `eventToPlay` (one of the fields below) from its beginning.
  void PlayEventInstace(engine::EventInstance& eventToPlay);
  // The same by field name, for callers that only know the name ("gameStart"). False, with a
  // warning the first time, for a name that is no field.
  bool PlayEventInstace(std::string_view fieldName);
  // Null for a name that is no field.
  engine::EventInstance* FindEventInstance(std::string_view fieldName);

  void PlayConfirm();
  void PlayBack();
  void PlayNegative();
  void PlaySwitch();
  // Plays the event at `soundFxPath` once; an unknown path is logged once and plays nothing.
  void PlayGenericFx(const std::string& soundFxPath);

  // kIntroMusic or kInGameMusic; any other name stops the music. Asking for the music that
  // is already playing does nothing, so it does not restart.
  void PlayerMusic(std::string_view musciToPlay);

  void SetMasterVolume(bool mute);
  // Silences both buses while something else has the speaker (an ad); Resume restores the
  // player's choice, so a muted player stays muted.
  void PauseMasterVolume();
  void ResumeMasterVolume();

  bool isMute = false;
  std::string currentMusic;  // "Intro", "InGame", or empty before the first request

  engine::Bus musicBus;
  engine::Bus sfxBus;

  engine::EventInstance introMusic;
  engine::EventInstance inGameMusic;
  engine::EventInstance backInteraction;
  engine::EventInstance confirmInteraction;
  engine::EventInstance switchInteraction;
  engine::EventInstance negativeFeedback;
  engine::EventInstance clubSwing;
  engine::EventInstance ballcollides;
  engine::EventInstance ballDestroyed;
  engine::EventInstance ballHole;
  engine::EventInstance ballSinks;
  engine::EventInstance coinCollected;
  engine::EventInstance forceFieldOff;
  engine::EventInstance gameStart;
  engine::EventInstance ballBurnedOven;
  engine::EventInstance goalAniamtionEnter;
  engine::EventInstance lastSwing;
  engine::EventInstance levelComplete;
  engine::EventInstance portal;
  engine::EventInstance powerup;
  engine::EventInstance floorButton;
  engine::EventInstance heatOven;
  engine::EventInstance cannonEnter;
  engine::EventInstance cannonExit;

 private:
  void SetBusVolumes(float volume);
  void ApplySoundPreference();

  bool owner_ = false;  // false on a copy that stood down
  std::set<std::string, std::less<>> warnedFields_;
};

}  // namespace golf
