/*
 * Plays named sound events through SDL_mixer, or follows them on a silent clock when no device is
 * open. A JSON table is parsed into a shared Catalogue, and AudioState holds one system's mutable
 * side: buses, events, instances and channel ownership. EventInstance and Bus are handles that
 * lock a weak reference to that state, so they turn inert once the system is gone. Start puts an
 * instance into the sounding list, Update walks that list to run fades and detect ends, and Push
 * sends the resulting level to the channel. A system starts silent; OpenDevice must be called to
 * make it heard, and it moves sounds already playing onto channels.
 */
#include "engine/audio/audio_system.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/files.hpp"
#include "engine/platform/parsed_files.hpp"

namespace engine {

namespace {

// Highest table version accepted. A lower number, or a table with no version at all, is still
// read.
constexpr int kEventsVersion = 1;
constexpr int kFirstChannels = 32;
// TakeChannel doubles the pool when it is full, so from 32 it grows to 64, then 128, and stops
// there.
constexpr int kMaxChannels = 128;
constexpr const char* kMasterBus = "bus:/";

// SDL_mixer's channels are process-wide: only one system may own the device.
std::atomic<bool> gDeviceTaken{false};

// SDL_mixer and its codecs (dozens of libraries) are loaded when a device first opens, so
// silent runs (headless play, tools, tests) never pay for loading them.
struct MixerApi {
  // decltype takes the type from the header without evaluating the expression, so these members
  // create no link-time need for the library. A new member also needs its bind line in LoadMixer.
  decltype(&Mix_Init) Init;
  decltype(&Mix_Quit) Quit;
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed;
  decltype(&Mix_Volume) Volume;
  decltype(&Mix_Pause) Pause;
  decltype(&Mix_Resume) Resume;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_Playing) Playing;
};

// Set once a device is open; every call into SDL_mixer happens after that.
const MixerApi* gMix = nullptr;

// The library, or null with the reason in `error`.
const MixerApi* LoadMixer(std::string& error) {
  // The static runs the loader once per process and keeps a failure as well as a success, so later
  // calls return the same answer without trying again.
  static const std::pair<std::optional<MixerApi>, std::string> loaded =
      []() -> std::pair<std::optional<MixerApi>, std::string> {
    void* lib = nullptr;
    // RTLD_NOW resolves the library's symbols here, so an unmet dependency shows up as a load
    // failure rather than in the middle of a later call.
    for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer-2.0.so", "libSDL2_mixer.so"})
      if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (lib == nullptr) return {std::nullopt, dlerror()};
    MixerApi api{};
    bool complete = true;
    auto bind = [&](auto& fn, const char* symbol) {
      // fn is deduced as a reference to the member, so the reference has to be stripped to get the
      // pointer type that dlsym's result is cast to.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
      complete = complete && fn != nullptr;
    };
    bind(api.Init, "Mix_Init");
    bind(api.Quit, "Mix_Quit");
    bind(api.OpenAudio, "Mix_OpenAudio");
    bind(api.CloseAudio, "Mix_CloseAudio");
    bind(api.QuerySpec, "Mix_QuerySpec");
    bind(api.AllocateChannels, "Mix_AllocateChannels");
    bind(api.LoadWAV_RW, "Mix_LoadWAV_RW");
    bind(api.FreeChunk, "Mix_FreeChunk");
    bind(api.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(api.Volume, "Mix_Volume");
    bind(api.Pause, "Mix_Pause");
    bind(api.Resume, "Mix_Resume");
    bind(api.HaltChannel, "Mix_HaltChannel");
    bind(api.Playing, "Mix_Playing");
    // One missing symbol rejects the whole library, so callers can use any member of a non-null
    // MixerApi without checking it.
    if (!complete) return {std::nullopt, "a function is missing from the library"};
    return {api, {}};  // kept loaded for the process
  }();
  error = loaded.second;
  return loaded.first ? &*loaded.first : nullptr;
}

// "bus:/" alone, or followed by names split by single slashes: "bus:/SFX/UI".
bool ValidBusPath(std::string_view path) {
  constexpr std::string_view kPrefix = kMasterBus;
  if (!path.starts_with(kPrefix)) return false;
  const std::string_view names = path.substr(kPrefix.size());
  return names.empty() || (names.front() != '/' && names.back() != '/' &&
                           names.find("//") == std::string_view::npos);
}

// Cuts the last name off: "bus:/SFX/UI" gives "bus:/SFX", and "bus:/SFX" gives "bus:", which is
// mapped back to the master path. The master itself returns an empty string, which ends walks up
// the tree. Expects a path that ValidBusPath accepts.
std::string ParentBus(const std::string& path) {
  if (path == kMasterBus) return {};
  const auto slash = path.rfind('/');
  const std::string parent = path.substr(0, slash);
  return parent == "bus:" ? std::string(kMasterBus) : parent;
}

// Content files stay inside the audio folder.
bool SafeRelativeFile(const std::string& file) {
  if (file.empty()) return false;
  const std::filesystem::path p(file);
  if (p.is_absolute() || p.has_root_name()) return false;
  // The check goes by whole path components, so a name such as "a..b.ogg" passes while
  // "sfx/../hit.ogg" is refused.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

// Built from single bytes, so neither the host's byte order nor the alignment of p matters. Bytes
// 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t ReadLe32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint64_t ReadLe64(const unsigned char* p) {
  return std::uint64_t(ReadLe32(p)) | std::uint64_t(ReadLe32(p + 4)) << 32;
}

// Length is the data chunk's size divided by the byte rate from the "fmt " chunk: 352800 bytes at
// 176400 bytes per second is 2 seconds. Returns -1 when either is missing, or when the data chunk
// comes first and the rate is still 0.
double WavSeconds(std::ifstream& in) {
  unsigned char riff[12];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(riff), 12)) return -1;
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return -1;
  std::uint32_t byteRate = 0;
  unsigned char header[8];
  while (in.read(reinterpret_cast<char*>(header), 8)) {
    const std::uint32_t size = ReadLe32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
      byteRate = ReadLe32(fmt + 8);
      // Skips what is left of the format chunk beyond the 16 bytes read. RIFF chunks are padded to
      // an even length and the pad byte is not counted in size, hence the size & 1.
      in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(header, "data", 4) == 0) {
      return byteRate == 0 ? -1 : double(size) / double(byteRate);
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
  }
  return -1;
}

// Ogg Vorbis: the sample rate is in the identification header of the first
// page, the total sample count is the granule position of the last page.
double OggSeconds(std::ifstream& in) {
  // Room for the largest case: a 27-byte page header, a segment table of up to 255 entries, and
  // the 16 bytes of the identification packet that reach to the end of the sample rate.
  unsigned char first[27 + 255 + 16];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(first), 27)) return -1;
  const int segments = first[26];
  if (!in.read(reinterpret_cast<char*>(first + 27), segments + 16)) return -1;
  const unsigned char* packet = first + 27 + segments;
  // The packet opens with type 1 and "vorbis", then 4 bytes of version and 1 of channel count,
  // which puts the sample rate at offset 12. Other codecs in an Ogg container end here with -1.
  if (packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0) return -1;
  const std::uint32_t rate = ReadLe32(packet + 12);
  if (rate == 0) return -1;

  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // An Ogg page is at most 27 + 255 + 255 * 255 = 65307 bytes, so the last 65536 bytes of a file
  // are enough to hold its final page from the header on.
  const std::streamoff tail = std::min<std::streamoff>(size, 65536);
  std::vector<unsigned char> buf(static_cast<std::size_t>(tail));
  in.seekg(size - tail);
  if (!in.read(reinterpret_cast<char*>(buf.data()), tail)) return -1;
  // Searches backwards, so the first match is the last page. It starts where a full 27-byte header
  // still fits, which keeps the reads at i + 4 and i + 6 inside the buffer. The index is unsigned,
  // so the loop leaves at 0 before it could wrap.
  for (std::size_t i = buf.size() >= 27 ? buf.size() - 27 : 0;; --i) {
    if (std::memcmp(&buf[i], "OggS", 4) == 0 && buf[i + 4] == 0) {
      // The granule position counts samples per channel, so 96000 at 48000 Hz is 2 seconds.
      return double(ReadLe64(&buf[i + 6])) / double(rate);
    }
    if (i == 0) break;
  }
  return -1;
}

}  // namespace

// Picks the reader by the first four bytes, not by the file extension. A result of -1 means the
// length is unknown: the file could not be opened, is too short, or is in another format.
double SoundFileSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  char magic[4];
  if (!in.read(magic, 4)) return -1;
  if (std::memcmp(magic, "RIFF", 4) == 0) return WavSeconds(in);
  if (std::memcmp(magic, "OggS", 4) == 0) return OggSeconds(in);
  return -1;
}

// Reports faults in table.problems. A fault in the overall structure returns at once with no
// events, while a fault in one bus or event drops that entry and keeps the rest.
EventTable ParseEventTable(const std::string& jsonText) {
  EventTable table;
  // The last argument turns parse exceptions off; malformed text then yields a discarded value,
  // which the next check catches.
  const auto json = nlohmann::json::parse(jsonText, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    table.problems.push_back("not a JSON object");
    return table;
  }
  if (json.contains("version")) {
    if (!json["version"].is_number_integer()) {
      table.problems.push_back("'version' is not an integer");
      return table;
    }
    const int version = json["version"].get<int>();
    if (version > kEventsVersion) {
      table.problems.push_back("version " + std::to_string(version) +
                               " is newer than this game reads (" + std::to_string(kEventsVersion) +
                               ")");
      return table;
    }
  }
  if (!json.contains("events") || !json["events"].is_object()) {
    table.problems.push_back("no 'events' object");
    return table;
  }

  // The master is present from the start, so the upward walk in addBus has a place to stop and
  // index 0 is "bus:/".
  std::vector<std::string> buses{kMasterBus};
  auto addBus = [&buses](std::string path) {
    // A bus brings its parents: "bus:/SFX/UI" needs "bus:/SFX".
    std::vector<std::string> chain;
    // Collects missing buses from the child upwards, then appends them reversed. With only the
    // master known, "bus:/SFX/UI" collects UI then SFX and adds "bus:/SFX" before "bus:/SFX/UI".
    // MakeCatalogue depends on parents coming first. A known path adds nothing, so duplicates are
    // harmless.
    while (!path.empty() && std::find(buses.begin(), buses.end(), path) == buses.end()) {
      chain.push_back(path);
      path = ParentBus(path);
    }
    buses.insert(buses.end(), chain.rbegin(), chain.rend());
  };
  if (json.contains("buses")) {
    if (!json["buses"].is_array()) {
      table.problems.push_back("'buses' is not an array");
    } else {
      for (const auto& bus : json["buses"]) {
        if (bus.is_string() && ValidBusPath(bus.get<std::string>())) {
          addBus(bus.get<std::string>());
        } else {
          table.problems.push_back("bad bus path " + bus.dump());
        }
      }
    }
  }

  for (const auto& [path, entry] : json["events"].items()) {
    auto problem = [&table, &path = path](const std::string& what) {
      table.problems.push_back(path + ": " + what);
    };
    // "event:/" is 7 characters long, so a path of exactly that size has no name after the prefix.
    if (path.rfind("event:/", 0) != 0 || path.size() == 7) {
      problem("an event path starts with \"event:/\"");
      continue;
    }
    if (!entry.is_object()) {
      problem("not an object");
      continue;
    }
    EventDescription d;
    d.path = path;
    if (!entry.contains("file") || !entry["file"].is_string()) {
      problem("no 'file'");
      continue;
    }
    d.file = entry["file"].get<std::string>();
    if (!SafeRelativeFile(d.file)) {
      problem("'file' must be a path inside the audio folder");
      continue;
    }
    // Tested before the value() call below, which throws when the key exists with a type other
    // than the one asked for.
    if (entry.contains("type") && !entry["type"].is_string()) {
      problem("'type' must be a string");
      continue;
    }
    const std::string type = entry.value("type", std::string("oneshot"));
    if (type != "oneshot" && type != "instance") {
      problem("'type' is \"oneshot\" or \"instance\", not \"" + type + "\"");
      continue;
    }
    d.oneShot = type == "oneshot";
    // From here on faults are collected instead of skipping at the first, so one pass reports
    // every bad field of the entry among those below.
    bool ok = true;
    auto readNumber = [&](const char* key, float& into) {
      // A missing key leaves the default that EventDescription already holds.
      if (!entry.contains(key)) return;
      const auto& v = entry[key];
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
        problem(std::string("'") + key + "' must be a number >= 0");
        ok = false;
        return;
      }
      into = v.get<float>();
    };
    readNumber("volume", d.volume);
    readNumber("fadeIn", d.fadeIn);
    readNumber("fadeOut", d.fadeOut);
    if (entry.contains("loop")) {
      if (!entry["loop"].is_boolean()) {
        problem("'loop' must be true or false");
        ok = false;
      } else {
        d.loop = entry["loop"].get<bool>();
      }
    }
    if (entry.contains("bus")) {
      if (!entry["bus"].is_string() || !ValidBusPath(entry["bus"].get<std::string>())) {
        problem("bad 'bus' path");
        ok = false;
      } else {
        d.bus = entry["bus"].get<std::string>();
      }
    }
    if (!ok) continue;
    // Runs after the ok check, so a rejected event adds no bus. It also brings in a bus that the
    // 'buses' array did not list, which lets MakeCatalogue find an index for each event's bus.
    addBus(d.bus);
    table.events.push_back(std::move(d));
  }
  table.buses = std::move(buses);
  return table;
}

namespace audio_detail {

// What an events.json text declares: shared, never written, by every system that reads it.
struct Catalogue {
  std::vector<std::string> busPaths;  // "bus:/" first, every parent before its children
  std::vector<int> busParents;        // -1 for "bus:/"
  // EventState::desc points into this vector, so it must not change once a system has been built
  // on it.
  std::vector<EventDescription> events;
  // Parallel to events: the bus index of the event at the same position.
  std::vector<int> eventBuses;
  std::unordered_map<std::string, int> eventIndex;
  std::unordered_map<std::string, int> busIndex;
  std::vector<std::string> problems;  // logged by every system made from it
};

// One system's settings for a bus, at the same index as its path in the catalogue. Parent -1 ends
// the walks up the chain.
struct BusState {
  int parent = -1;
  float volume = 1.0f;
  bool paused = false;
};

struct EventState {
  const EventDescription* desc = nullptr;  // in the catalogue
  int bus = 0;
  // Means that loading was tried, not that it worked.
  bool loaded = false;
  // Owned by this system and freed in ~AudioSystem. Null while silent or after a failed load.
  Mix_Chunk* chunk = nullptr;
  double seconds = -1;  // < 0: unknown, a silent play ends at the next Update
};

// One playback of an event. Playback goes from Stopped to Playing, then back to Stopped, directly
// or through Stopping while a fade-out runs.
struct InstanceState {
  int event = 0;
  float volume = 1.0f;
  bool paused = false;
  // No handle reaches it any more; it is erased once its playback is Stopped.
  bool released = false;
  PlaybackState playback = PlaybackState::Stopped;
  double position = 0;  // seconds played on the silent clock
  float fadeInLeft = 0;
  float fadeOutLeft = 0;
  float fadeOutTotal = 0;
  int channel = -1;  // -1: not on a device channel
};

struct AudioState {
  std::filesystem::path audioFolder;
  bool silent = true;
  bool readLengths = true;  // silent: each sound's length from its file
  bool wantDevice = false;  // made to sound; OpenDevice not called yet
  bool ownsDevice = false;
  std::shared_ptr<const Catalogue> catalogue;
  std::vector<BusState> buses;
  std::vector<EventState> events;
  std::map<std::uint32_t, InstanceState> instances;  // ordered: deterministic updates
  // Ids of the instances the frame's update advances, ascending: it walks these rather than
  // every instance (most are reusable sounds at rest, or loops done fading in, unheard).
  std::vector<std::uint32_t> sounding;
  bool retireDue = false;  // a released instance stopped since the last Retire
  // Starts at 1 because 0 marks a free entry in channelOwner.
  std::uint32_t nextId = 1;
  std::unordered_set<std::string> warned;
  std::vector<std::string> problems;
  std::vector<std::uint32_t> channelOwner;  // 0: free

  // The key decides what counts as a repeat, not the text, so the same key with a different
  // message stays quiet. Callers put a prefix such as "load:" or "event:" on it to keep different
  // faults on one path apart.
  void WarnOnce(const std::string& key, const std::string& text) {
    if (!warned.insert(key).second) return;
    spdlog::warn("{}", text);
    problems.push_back(text);
  }

  void Error(const std::string& text) {
    spdlog::error("{}", text);
    problems.push_back(text);
  }

  InstanceState* Find(std::uint32_t id) {
    const auto it = instances.find(id);
    return it == instances.end() ? nullptr : &it->second;
  }

  // A handle-reachable instance: existing and not released.
  InstanceState* FindLive(std::uint32_t id) {
    InstanceState* inst = Find(id);
    return inst && !inst->released ? inst : nullptr;
  }

  // Multiplies the bus's own volume with that of each ancestor: 0.8 on "bus:/SFX" under a master
  // at 0.5 gives 0.4.
  float BusChainVolume(int bus) const {
    float v = 1.0f;
    for (int b = bus; b >= 0; b = buses[b].parent) v *= buses[b].volume;
    return v;
  }

  bool BusChainPaused(int bus) const {
    for (int b = bus; b >= 0; b = buses[b].parent) {
      if (buses[b].paused) return true;
    }
    return false;
  }

  // A bus counts as under itself, so stopping a bus covers events placed directly on it as well as
  // on its descendants.
  bool IsUnder(int bus, int ancestor) const {
    for (int b = bus; b >= 0; b = buses[b].parent) {
      if (b == ancestor) return true;
    }
    return false;
  }

  bool EffectivelyPaused(const InstanceState& inst) const {
    return inst.paused || BusChainPaused(events[inst.event].bus);
  }

  // Combines instance, event and bus volumes with the fades. Volumes 1, 0.8 and 0.5 with 1 second
  // left of a 2-second fade-in give 0.4 * 0.5 = 0.2. Stopping during a fade-in applies both fade
  // factors. The result can exceed 1; Push clamps it for the device.
  float AudibleVolume(const InstanceState& inst) const {
    if (inst.playback == PlaybackState::Stopped || EffectivelyPaused(inst)) return 0.0f;
    const EventState& ev = events[inst.event];
    float v = inst.volume * ev.desc->volume * BusChainVolume(ev.bus);
    if (inst.fadeInLeft > 0 && ev.desc->fadeIn > 0) v *= 1.0f - inst.fadeInLeft / ev.desc->fadeIn;
    if (inst.playback == PlaybackState::Stopping && inst.fadeOutTotal > 0) {
      v *= inst.fadeOutLeft / inst.fadeOutTotal;
    }
    return v;
  }

  void LoadSound(EventState& ev) {
    if (ev.loaded) return;
    // Set before the attempt, so a file that fails is not opened again on each play. Adopt clears
    // it to allow one more try when the device opens.
    ev.loaded = true;
    const auto file = audioFolder / ev.desc->file;
    if (!silent) {
      // The 1 makes SDL_mixer close the SDL_RWops itself, also when loading fails.
      ev.chunk = gMix->LoadWAV_RW(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
      if (ev.chunk) {
        int freq = 0;
        Uint16 format = 0;
        int channels = 0;
        gMix->QuerySpec(&freq, &format, &channels);
        const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        // The chunk is already converted to the device format, so its length is bytes / frame size
        // / rate: 176400 bytes of 16-bit stereo at 44100 Hz is 176400 / 4 / 44100 = 1 second.
        if (freq > 0 && frameBytes > 0) ev.seconds = double(ev.chunk->alen) / frameBytes / freq;
        return;
      }
      // After this warning the code goes on to read the length from the file, so a sound that
      // cannot be heard still lasts as long as it should if its header is readable. Mix_GetError
      // is SDL's own SDL_GetError, so it needs no entry in MixerApi.
      WarnOnce("load:" + ev.desc->path, "Audio: cannot load " + file.string() + " for " +
                                            ev.desc->path + ": " + Mix_GetError());
    }
    if (!readLengths) return;  // ends at the next Update
    ev.seconds = SoundFileSeconds(file);
    if (ev.seconds < 0) {
      WarnOnce("length:" + ev.desc->path,
               "Audio: cannot read the length of " + file.string() + " for " + ev.desc->path);
    }
  }

  // Takes the lowest free channel for the id, doubling the pool when all are in use, and returns
  // -1 at kMaxChannels. The pool must not be empty and a device must be open. A caller whose play
  // call then fails has to set the owner back to 0.
  int TakeChannel(std::uint32_t id) {
    for (std::size_t c = 0; c < channelOwner.size(); ++c) {
      if (channelOwner[c] == 0) {
        channelOwner[c] = id;
        return int(c);
      }
    }
    if (channelOwner.size() >= std::size_t(kMaxChannels)) return -1;
    const std::size_t old = channelOwner.size();
    channelOwner.resize(old * 2, 0);
    gMix->AllocateChannels(int(channelOwner.size()));
    channelOwner[old] = id;
    return int(old);
  }

  // Sends level and pause state to the channel; without a channel it does nothing, so callers need
  // not check. An audible volume of 0.5 becomes 64 of MIX_MAX_VOLUME's 128.
  void Push(const InstanceState& inst) {
    if (inst.channel < 0) return;
    const int level =
        int(std::lround(std::clamp(AudibleVolume(inst), 0.0f, 1.0f) * MIX_MAX_VOLUME));
    gMix->Volume(inst.channel, level);
    if (EffectivelyPaused(inst)) {
      gMix->Pause(inst.channel);
    } else {
      gMix->Resume(inst.channel);
    }
  }

  void PushAll() {
    for (auto& [id, inst] : instances) Push(inst);
  }

  // Frees the channel and clears the playback data, but only marks a released instance for
  // removal. Callers hold a reference to it or are iterating over instances, so erasing it here
  // would leave them with a dangling one.
  void StopNow(InstanceState& inst) {
    if (inst.released) retireDue = true;
    if (inst.channel >= 0) {
      gMix->HaltChannel(inst.channel);
      channelOwner[inst.channel] = 0;
      inst.channel = -1;
    }
    inst.playback = PlaybackState::Stopped;
    inst.position = 0;
    inst.fadeInLeft = 0;
    inst.fadeOutLeft = 0;
    inst.fadeOutTotal = 0;
  }

  void Start(std::uint32_t id, InstanceState& inst) {
    // A restart drops the old channel and position first. For a released instance this also sets
    // retireDue, which does no harm because Retire skips anything that is not Stopped.
    StopNow(inst);
    EventState& ev = events[inst.event];
    LoadSound(ev);
    inst.playback = PlaybackState::Playing;
    Sound(id);
    inst.fadeInLeft = ev.desc->fadeIn;
    if (!silent && ev.chunk) {
      const int channel = TakeChannel(id);
      if (channel < 0) {
        WarnOnce("channels:" + ev.desc->path,
                 "Audio: no free channel for " + ev.desc->path + "; it plays unheard");
      } else {
        inst.channel = channel;
        gMix->Volume(channel, 0);  // Push sets the real level before anything is heard
        // Loop count -1 repeats for ever and 0 plays once; the final -1 sets no time limit.
        if (gMix->PlayChannelTimed(channel, ev.chunk, ev.desc->loop ? -1 : 0, -1) < 0) {
          WarnOnce("play:" + ev.desc->path,
                   "Audio: cannot play " + ev.desc->path + ": " + Mix_GetError());
          // Giving the channel back leaves the instance at channel -1, so it runs on the silent
          // clock and still ends.
          channelOwner[channel] = 0;
          inst.channel = -1;
        }
      }
    }
    Push(inst);
  }

  // Walked by the next updates.
  void Sound(std::uint32_t id) {
    // Keeps the list sorted and free of duplicates; an id listed twice would be advanced twice in
    // one update.
    if (const auto at = std::lower_bound(sounding.begin(), sounding.end(), id);
        at == sounding.end() || *at != id)
      sounding.insert(at, id);
  }

  // A loop past its fade-in on the silent clock: nothing changes for it until it is stopped or
  // given a channel (each puts it back), so the updates leave it alone.
  bool Resting(const InstanceState& inst) const {
    return inst.playback == PlaybackState::Playing && inst.channel < 0 && inst.fadeInLeft <= 0 &&
           events[inst.event].desc->loop;
  }

  void Stop(std::uint32_t id, InstanceState& inst, StopMode mode) {
    if (inst.playback == PlaybackState::Stopped) return;
    const float fade = events[inst.event].desc->fadeOut;
    // An immediate stop also cuts short a fade that is already running.
    if (mode == StopMode::Immediate || fade <= 0) {
      StopNow(inst);
      return;
    }
    // A second fading stop leaves the running fade alone rather than starting it over.
    if (inst.playback == PlaybackState::Stopping) return;
    inst.playback = PlaybackState::Stopping;
    inst.fadeOutLeft = fade;
    inst.fadeOutTotal = fade;
    // A resting loop has left the list, and without being put back its fade-out would not advance.
    Sound(id);
    Push(inst);
  }

  void Advance(InstanceState& inst, float dt) {
    // Pausing the instance or a bus above it freezes its fades and its position together.
    if (inst.playback == PlaybackState::Stopped || EffectivelyPaused(inst)) return;
    // Mix_Playing still reports a paused channel as playing, so 0 means that the sound has run to
    // its end.
    if (inst.channel >= 0 && !gMix->Playing(inst.channel)) {
      StopNow(inst);
      return;
    }
    inst.fadeInLeft = std::max(0.0f, inst.fadeInLeft - dt);
    if (inst.playback == PlaybackState::Stopping) {
      inst.fadeOutLeft -= dt;
      if (inst.fadeOutLeft <= 0) {
        StopNow(inst);
        return;
      }
    }
    if (inst.channel < 0) {
      const EventState& ev = events[inst.event];
      inst.position += dt;
      // An unknown length of -1 is treated as 0, so such a sound ends at its first unpaused
      // update. A looping event does not end by position.
      if (!ev.desc->loop && inst.position >= std::max(0.0, ev.seconds)) {
        StopNow(inst);
        return;
      }
    }
    Push(inst);
  }

  void Advance(float dt) {
    // Find can return null: releasing a stopped instance erases it at once while its id may still
    // be listed here. The clean-up below drops such ids, and waits until the walk is over so that
    // the list does not change under it.
    for (const std::uint32_t id : sounding)
      if (InstanceState* inst = Find(id)) Advance(*inst, dt);
    std::erase_if(sounding, [this](std::uint32_t id) {
      const InstanceState* inst = Find(id);
      return !inst || inst->playback == PlaybackState::Stopped || Resting(*inst);
    });
    if (retireDue) Retire();
  }

  // The device opened while sounds were playing on the silent clock: they go on through it.
  void Adopt() {
    // Clearing the flag makes LoadSound run again, now with silent off, so it decodes a chunk for
    // the device.
    for (auto& ev : events)
      if (!ev.chunk) ev.loaded = false;  // lengths only, from the silent clock
    // Events of type "instance" are decoded now; one-shots wait for their first play unless one is
    // already under way.
    for (auto& ev : events)
      if (!ev.desc->oneShot) LoadSound(ev);
    for (auto& [id, inst] : instances) {
      if (inst.playback == PlaybackState::Stopped || inst.channel >= 0) continue;
      EventState& ev = events[inst.event];
      LoadSound(ev);
      if (!ev.chunk) continue;
      const int channel = TakeChannel(id);
      // An instance that gets no channel simply stays on the silent clock.
      if (channel < 0) continue;
      gMix->Volume(channel, 0);
      if (gMix->PlayChannelTimed(channel, ev.chunk, ev.desc->loop ? -1 : 0, -1) < 0) {
        channelOwner[channel] = 0;
        continue;
      }
      inst.channel = channel;
      // A loop may have been resting; with a channel it has to be walked again so that its level
      // is kept up to date and its end is noticed.
      Sound(id);
      Push(inst);
    }
  }

  // Erases released instances that have stopped. Call it only when no reference or iterator to an
  // instance is still in use.
  void Retire() {
    retireDue = false;
    for (auto it = instances.begin(); it != instances.end();) {
      if (it->second.released && it->second.playback == PlaybackState::Stopped) {
        it = instances.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The new instance is Stopped and is not advanced until Start lists it. Map nodes stay in place,
  // so references to other instances survive the insertion.
  std::uint32_t NewInstance(int event) {
    const std::uint32_t id = nextId++;
    InstanceState inst;
    inst.event = event;
    instances.emplace(id, inst);
    return id;
  }

  int EventFor(const std::string& path) {
    const auto it = catalogue->eventIndex.find(path);
    if (it != catalogue->eventIndex.end()) return it->second;
    WarnOnce("event:" + path, "Audio: unknown event " + path);
    return -1;
  }
};

}  // namespace audio_detail

using audio_detail::AudioState;

// ---------------------------------------------------------------- EventInstance

bool EventInstance::IsValid() const {
  const auto state = state_.lock();
  return state && state->FindLive(id_);
}

// Returns a reference into the catalogue, or to a static empty string when the handle is no longer
// valid.
const std::string& EventInstance::GetPath() const {
  static const std::string kNone;
  const auto state = state_.lock();
  if (!state) return kNone;
  const auto* inst = state->FindLive(id_);
  return inst ? state->events[inst->event].desc->path : kNone;
}

void EventInstance::Start() {
  const auto state = state_.lock();
  if (!state) return;
  if (auto* inst = state->FindLive(id_)) state->Start(id_, *inst);
}

void EventInstance::Stop(StopMode mode) {
  const auto state = state_.lock();
  if (!state) return;
  if (auto* inst = state->FindLive(id_)) state->Stop(id_, *inst, mode);
}

PlaybackState EventInstance::GetPlaybackState() const {
  const auto state = state_.lock();
  if (!state) return PlaybackState::Stopped;
  const auto* inst = state->FindLive(id_);
  return inst ? inst->playback : PlaybackState::Stopped;
}

bool EventInstance::IsPlaying() const { return GetPlaybackState() != PlaybackState::Stopped; }

// Sets the instance's own flag, separate from the pause of its buses; the sound goes on only when
// both are clear.
void EventInstance::SetPaused(bool paused) {
  const auto state = state_.lock();
  if (!state) return;
  if (auto* inst = state->FindLive(id_)) {
    inst->paused = paused;
    state->Push(*inst);
  }
}

bool EventInstance::GetPaused() const {
  const auto state = state_.lock();
  if (!state) return false;
  const auto* inst = state->FindLive(id_);
  return inst && inst->paused;
}

void EventInstance::SetVolume(float volume) {
  const auto state = state_.lock();
  if (!state || !std::isfinite(volume)) return;
  if (auto* inst = state->FindLive(id_)) {
    // Negative values become 0. Values above 1 are kept, since event and bus volumes may bring the
    // product back down before Push clamps it.
    inst->volume = std::max(0.0f, volume);
    state->Push(*inst);
  }
}

float EventInstance::GetVolume() const {
  const auto state = state_.lock();
  if (!state) return 0.0f;
  const auto* inst = state->FindLive(id_);
  return inst ? inst->volume : 0.0f;
}

// Worked out from the state rather than asked of the device, so it also gives the level while
// silent.
float EventInstance::GetAudibleVolume() const {
  const auto state = state_.lock();
  if (!state) return 0.0f;
  const auto* inst = state->FindLive(id_);
  return inst ? state->AudibleVolume(*inst) : 0.0f;
}

// The handle goes dead at once, but a playing sound carries on to its end. A stopped one is erased
// here because no later stop would mark it for Retire.
void EventInstance::Release() {
  const auto state = state_.lock();
  if (!state) return;
  if (auto* inst = state->FindLive(id_)) {
    inst->released = true;
    if (inst->playback == PlaybackState::Stopped) state->instances.erase(id_);
  }
}

// ---------------------------------------------------------------------- Bus

bool Bus::IsValid() const {
  const auto state = state_.lock();
  return state && index_ >= 0 && index_ < int(state->buses.size());
}

const std::string& Bus::GetPath() const {
  static const std::string kNone;
  const auto state = state_.lock();
  // The locked state is used only when IsValid holds, which requires the state to exist; the local
  // shared_ptr keeps it alive for the rest of the call.
  return IsValid() ? state->catalogue->busPaths[index_] : kNone;
}

void Bus::SetVolume(float volume) {
  const auto state = state_.lock();
  if (!IsValid() || !std::isfinite(volume)) return;
  state->buses[index_].volume = std::max(0.0f, volume);
  // Any instance on this bus or below it may change level, so all are pushed; those without a
  // channel return at once.
  state->PushAll();
}

float Bus::GetVolume() const {
  const auto state = state_.lock();
  return IsValid() ? state->buses[index_].volume : 0.0f;
}

void Bus::SetPaused(bool paused) {
  const auto state = state_.lock();
  if (!IsValid()) return;
  state->buses[index_].paused = paused;
  state->PushAll();
}

bool Bus::GetPaused() const {
  const auto state = state_.lock();
  return IsValid() && state->buses[index_].paused;
}

// Acts on the bus and everything below it. Stop does not erase, so the loop's iterator stays
// valid, and the removal is left to the Retire call after it.
void Bus::StopAllEvents(StopMode mode) {
  const auto state = state_.lock();
  if (!IsValid()) return;
  for (auto& [id, inst] : state->instances) {
    if (state->IsUnder(state->events[inst.event].bus, index_)) state->Stop(id, inst, mode);
  }
  state->Retire();
}

// -------------------------------------------------------------- AudioSystem

namespace {

// Claims the process-wide flag, loads the library, starts SDL audio and opens the device, in that
// order. Each failure undoes the steps before it and clears the flag, so another system can try.
bool OpenMixerDevice(AudioState& state) {
  bool expected = false;
  if (!gDeviceTaken.compare_exchange_strong(expected, true)) {
    state.WarnOnce("device", "Audio: another audio system holds the device; this one stays silent");
    return false;
  }
  std::string why;
  gMix = LoadMixer(why);
  if (gMix == nullptr) {
    state.WarnOnce("device", "Audio: SDL_mixer cannot be loaded (" + why + "); running silent");
    gDeviceTaken = false;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    state.WarnOnce("device", std::string("Audio: no audio subsystem (") + SDL_GetError() +
                                 "); running silent");
    gDeviceTaken = false;
    return false;
  }
  // Missing Ogg support is only warned about, because WAV files can still be played.
  if ((gMix->Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
    state.WarnOnce("ogg", std::string("Audio: no Ogg Vorbis support (") + Mix_GetError() + ")");
  }
  // Stereo output with a buffer of 1024 sample frames.
  if (gMix->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    state.WarnOnce("device", std::string("Audio: cannot open the audio device (") + Mix_GetError() +
                                 "); running silent");
    gMix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDeviceTaken = false;
    return false;
  }
  gMix->AllocateChannels(kFirstChannels);
  return true;
}

// Every game of a process reads the same events.json: it is parsed once.
ParsedFiles<audio_detail::Catalogue>& Manifests() {
  static ParsedFiles<audio_detail::Catalogue> manifests;
  return manifests;
}

// Turns lists of paths into indices. It relies on each parent coming before its children and each
// event's bus being listed, as ParseEventTable arranges; otherwise at() would throw.
std::shared_ptr<const audio_detail::Catalogue> MakeCatalogue(EventTable table,
                                                             const std::string& manifest) {
  auto catalogue = std::make_shared<audio_detail::Catalogue>();
  for (const auto& problem : table.problems)
    catalogue->problems.push_back("Audio: " + manifest + ": " + problem);
  // A table rejected early, or none at all, still gets a master bus.
  if (table.buses.empty()) table.buses.push_back(kMasterBus);
  for (auto& path : table.buses) {
    const std::string parent = ParentBus(path);
    catalogue->busParents.push_back(parent.empty() ? -1 : catalogue->busIndex.at(parent));
    // The size before the push is the new entry's index. The path has to be indexed before the
    // next line moves it away; the event loop below keeps the same order.
    catalogue->busIndex[path] = int(catalogue->busPaths.size());
    catalogue->busPaths.push_back(std::move(path));
  }
  for (auto& desc : table.events) {
    catalogue->eventBuses.push_back(catalogue->busIndex.at(desc.bus));
    catalogue->eventIndex[desc.path] = int(catalogue->events.size());
    catalogue->events.push_back(std::move(desc));
  }
  return catalogue;
}

// For the system that owns the device, after its chunks are freed. The flag is cleared last, so
// another system cannot open the device while this one is still closing it.
void CloseDevice() {
  gMix->HaltChannel(-1);
  gMix->CloseAudio();
  gMix->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDeviceTaken = false;
}

}  // namespace

// Reads the table and sets up the state but opens no device. Without a readable manifest the
// system still works, with the master bus and no events.
AudioSystem::AudioSystem(std::filesystem::path assetsFolder, bool silent, bool readLengths)
    : state_(std::make_shared<AudioState>()) {
  state_->audioFolder = assetsFolder / "audio";
  state_->wantDevice = !silent;
  state_->readLengths = readLengths;

  const auto manifest = state_->audioFolder / "events.json";
  if (const auto text = Files::ReadText(manifest)) {
    state_->catalogue = Manifests().Get(manifest.string(), *text, [&](const std::string& t) {
      return MakeCatalogue(ParseEventTable(t), manifest.string());
    });
  } else {
    state_->Error("Audio: cannot read " + manifest.string() + "; no sound events");
    state_->catalogue = MakeCatalogue({}, manifest.string());
  }
  const audio_detail::Catalogue& catalogue = *state_->catalogue;
  // The catalogue may be shared, but its problems are logged and recorded for each system.
  for (const auto& problem : catalogue.problems) state_->Error(problem);
  for (const int parent : catalogue.busParents) state_->buses.push_back({.parent = parent});
  for (std::size_t i = 0; i < catalogue.events.size(); ++i)
    state_->events.push_back({.desc = &catalogue.events[i], .bus = catalogue.eventBuses[i]});
}

void AudioSystem::OpenDevice() {
  if (!state_->wantDevice) return;
  // Cleared before the attempt, so a failed open is not repeated and the system stays silent.
  state_->wantDevice = false;
  if (!OpenMixerDevice(*state_)) return;
  state_->ownsDevice = true;
  // Must be set, with the channel table filled, before Adopt, because LoadSound looks at silent
  // and TakeChannel needs a pool to search.
  state_->silent = false;
  state_->channelOwner.assign(kFirstChannels, 0);
  // Reusable instances are the frequent sounds: load them before their first play.
  state_->Adopt();
}

AudioSystem::~AudioSystem() {
  // Channels are halted before their chunks are freed, and the chunks are freed before the device
  // closes.
  for (auto& [id, inst] : state_->instances) state_->StopNow(inst);
  state_->instances.clear();
  for (auto& ev : state_->events) {
    if (ev.chunk) gMix->FreeChunk(ev.chunk);
    ev.chunk = nullptr;
  }
  if (state_->ownsDevice) CloseDevice();
}

bool AudioSystem::IsSilent() const { return state_->silent; }

void AudioSystem::Update(float realSeconds) {
  if (state_->sounding.empty() && !state_->retireDue) return;  // most frames: nothing to advance
  // A negative or non-finite time counts as 0; the walk still takes place, so ended channels are
  // noticed.
  const float dt = std::isfinite(realSeconds) ? std::max(0.0f, realSeconds) : 0.0f;
  state_->Advance(dt);
}

void AudioSystem::PlayOneShot(const std::string& path) {
  const int event = state_->EventFor(path);
  if (event < 0) return;
  // No handle is returned, so a loop started here could be stopped only through a bus.
  if (state_->events[event].desc->loop) {
    state_->WarnOnce("loop:" + path, "Audio: " + path + " loops and cannot play as a one-shot");
    return;
  }
  const std::uint32_t id = state_->NewInstance(event);
  auto& inst = state_->instances.at(id);
  // Marked released from the start, so it is removed by itself once it ends.
  inst.released = true;
  state_->Start(id, inst);
}

// Returns a stopped instance that stays in the state until it is released, or an empty handle for
// an unknown path.
EventInstance AudioSystem::CreateInstance(const std::string& path) {
  const int event = state_->EventFor(path);
  if (event < 0) return {};
  return EventInstance(state_, state_->NewInstance(event));
}

// An unknown path is warned about once and gives an empty handle, whose setters do nothing.
Bus AudioSystem::GetBus(const std::string& path) {
  const auto it = state_->catalogue->busIndex.find(path);
  if (it == state_->catalogue->busIndex.end()) {
    state_->WarnOnce("bus:" + path, "Audio: unknown bus " + path);
    return {};
  }
  return Bus(state_, it->second);
}

bool AudioSystem::HasEvent(const std::string& path) const {
  return state_->catalogue->eventIndex.count(path) != 0;
}

// The pointer leads into the catalogue; null means the path is unknown, and unlike EventFor this
// logs no warning.
const EventDescription* AudioSystem::FindEvent(const std::string& path) const {
  const auto& index = state_->catalogue->eventIndex;
  const auto it = index.find(path);
  return it == index.end() ? nullptr : state_->events[it->second].desc;
}

std::vector<std::string> AudioSystem::EventPaths() const {
  std::vector<std::string> paths;
  for (const auto& ev : state_->events) paths.push_back(ev.desc->path);
  return paths;
}

// Counts stopped instances that still have a handle, and released ones that have not been removed
// yet.
std::size_t AudioSystem::LiveInstanceCount() const { return state_->instances.size(); }

const std::vector<std::string>& AudioSystem::Problems() const { return state_->problems; }

}  // namespace engine
