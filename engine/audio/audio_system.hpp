#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace audio_detail {
struct AudioState;
}

enum class StopMode {
  AllowFadeOut,  // the event's own fade-out, when it has one
  Immediate,
};

enum class PlaybackState {
  Stopped,
  Playing,
  Stopping,  // fading out; still audible
};

// One event of assets/audio/events.json.
struct EventDescription {
  std::string path;     // "event:/SFX/Interaction/Confirm"
  std::string file;     // relative to the audio folder
  bool oneShot = true;  // false: a reusable instance, loaded at start-up
  bool loop = false;
  float volume = 1.0f;
  float fadeIn = 0.0f;   // seconds
  float fadeOut = 0.0f;  // seconds, used by StopMode::AllowFadeOut
  std::string bus = "bus:/";
};

// A handle to one playing (or ready) sound. Cheap to copy; every call on a
// released instance, or after the AudioSystem is gone, does nothing.
class EventInstance {
 public:
  EventInstance() = default;

  bool IsValid() const;
  const std::string& GetPath() const;

  // Starts from the beginning, also when already playing.
  void Start();
  void Stop(StopMode mode = StopMode::AllowFadeOut);
  PlaybackState GetPlaybackState() const;
  bool IsPlaying() const;  // playing or fading out

  void SetPaused(bool paused);
  bool GetPaused() const;

  void SetVolume(float volume);  // the instance's own factor, clamped to >= 0
  float GetVolume() const;
  // What reaches the speaker: own volume x event volume x every bus up to
  // "bus:/"; 0 when stopped or paused by itself or by a bus.
  float GetAudibleVolume() const;

  // The handle becomes invalid; the sound plays on until it ends.
  void Release();

 private:
  friend class AudioSystem;
  EventInstance(std::weak_ptr<audio_detail::AudioState> state, std::uint32_t id)
      : state_(std::move(state)), id_(id) {}

  std::weak_ptr<audio_detail::AudioState> state_;
  std::uint32_t id_ = 0;
};

// A mixer bus: "bus:/" (master) and the buses below it ("bus:/Music").
class Bus {
 public:
  Bus() = default;

  bool IsValid() const;
  const std::string& GetPath() const;

  void SetVolume(float volume);  // clamped to >= 0
  float GetVolume() const;
  void SetPaused(bool paused);
  bool GetPaused() const;
  // Stops every instance routed to this bus or to a bus below it.
  void StopAllEvents(StopMode mode = StopMode::AllowFadeOut);

 private:
  friend class AudioSystem;
  Bus(std::weak_ptr<audio_detail::AudioState> state, int index)
      : state_(std::move(state)), index_(index) {}

  std::weak_ptr<audio_detail::AudioState> state_;
  int index_ = -1;
};

// Events and buses by path over SDL_mixer. A silent system opens no device
// (headless runs, tests) but keeps every state: instances play for the length
// of their sound file on the clock advanced by Update, buses scale and pause.
class AudioSystem {
 public:
  // `assetsFolder` holds audio/events.json. A system that is not silent
  // opens its device in OpenDevice; until then it plays on the silent clock.
  // `readLengths` false: the silent clock reads no sound file and every sound
  // ends at the next Update.
  AudioSystem(std::filesystem::path assetsFolder, bool silent, bool readLengths = true);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool IsSilent() const;
  // Opens the device of a system made to sound (the game calls it once its first
  // frame is on screen, so start-up does not wait for the sound card); sounds
  // already playing go on through it from their start. A device that cannot be
  // opened logs a warning and leaves the system silent. Does nothing after the
  // first call or for a silent system.
  void OpenDevice();

  // Advances fades and the silent clock, and retires finished sounds.
  // Call once per frame with real (unscaled) seconds.
  void Update(float realSeconds);

  // Plays the event once and forgets it. A looping event would never end,
  // so it is refused with a warning.
  void PlayOneShot(const std::string& path);
  // An invalid handle when the path is unknown.
  EventInstance CreateInstance(const std::string& path);
  // An invalid handle when the path is unknown.
  Bus GetBus(const std::string& path);

  bool HasEvent(const std::string& path) const;
  const EventDescription* FindEvent(const std::string& path) const;
  std::vector<std::string> EventPaths() const;
  // Instances that exist, released ones still sounding included.
  std::size_t LiveInstanceCount() const;
  // Every warning and error this system has logged, in order; each distinct
  // warning appears once, as it is logged once.
  const std::vector<std::string>& Problems() const;

 private:
  std::shared_ptr<audio_detail::AudioState> state_;
};

// Parses events.json text. Entries with a problem are skipped and described
// in `problems` ("event:/X: no 'file'"); a text that is not a JSON object
// with an "events" object yields no events and one problem.
struct EventTable {
  std::vector<EventDescription> events;
  std::vector<std::string> buses;  // every bus path, parents included, "bus:/" first
  std::vector<std::string> problems;
};
EventTable ParseEventTable(const std::string& jsonText);

// Length in seconds of a WAV or Ogg Vorbis file read from its headers;
// a negative value when the file is missing or not understood.
double SoundFileSeconds(const std::filesystem::path& file);

}  // namespace engine
