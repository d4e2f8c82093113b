/*
 * Checks the engine's audio by its visible results: the length read from a sound file's headers,
 * the parsing of the event table, and the life of instances and buses. Fixture tests write a small
 * assets folder with sounds of known length, build an AudioSystem on it in silent mode and move
 * time by passing seconds to Update, so no test waits for real playback. What went wrong is read
 * back as text from Problems(). The last two tests turn to the game's own table and built sounds
 * instead. The folder has to be complete before a system is constructed on it.
 */
#include "engine/audio/audio_system.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AudioSystem;
using engine::PlaybackState;
using engine::StopMode;

// Other builds may run the same tests at the same time on this machine.
fs::path UniqueTempDir(const std::string& name) {
  // The clock's tick count sets runs apart, the name sets tests of one run apart. Only a path is
  // made here: the caller creates the folder and removes it.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return fs::temp_directory_path() / ("audio_test_" + name + "_" + std::to_string(stamp));
}

// Appends the low bytes of value, least significant first, as both WAV and Ogg store their
// numbers: 8000 (0x1F40) in 4 bytes becomes 40 1F 00 00. Higher bytes are dropped, so the value
// has to fit in the given count.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM WAV of silence, with an extra chunk before "data" to
// make the reader skip chunks.
void WriteWav(const fs::path& file, int rate, int frames) {
  std::string s = "RIFF";
  // The RIFF size counts all that follows this field: 4 for "WAVE", 24 for the fmt chunk, 12 for
  // the padded LIST chunk, 8 for the data header, then 2 bytes per frame. 4000 frames give 48 +
  // 8000 = 8048. A chunk added or resized below must be counted here too.
  PutLe(s, 4 + 24 + 12 + 8 + frames * 2, 4);
  s += "WAVEfmt ";
  PutLe(s, 16, 4);
  PutLe(s, 1, 2);  // PCM
  PutLe(s, 1, 2);  // mono
  PutLe(s, rate, 4);
  PutLe(s, rate * 2, 4);  // byte rate
  // Bytes per frame: one channel of 2 bytes. The byte rate above is the sample rate times this,
  // and the next field is the bits per sample, so the three must change together.
  PutLe(s, 2, 2);
  PutLe(s, 16, 2);
  s += "LIST";
  // The size stored is 3, without the padding byte, though the chunk takes 4 bytes in the file. A
  // reader that skips only 3 lands on the padding instead of on "data".
  PutLe(s, 3, 4);
  s += "abc";
  s.push_back('\0');  // odd chunks are padded
  s += "data";
  PutLe(s, frames * 2, 4);
  s.append(std::size_t(frames) * 2, '\0');
  std::ofstream(file, std::ios::binary) << s;
}

// Two Ogg pages: the Vorbis identification header and a last page whose
// granule position is the sample count. The reader needs nothing else.
void WriteOgg(const fs::path& file, int rate, std::uint64_t samples) {
  // Builds a page with one segment, whose length has to fit the single byte of the segment table.
  // Ogg ends a packet at a length below 255; the two packets used here have 30 and 40 bytes.
  auto page = [](std::uint64_t granule, const std::string& packet) {
    std::string p = "OggS";
    p.push_back('\0');  // version
    p.push_back('\0');  // header type
    PutLe(p, granule, 8);
    PutLe(p, 1, 4);  // serial
    PutLe(p, 0, 4);  // sequence
    PutLe(p, 0, 4);  // checksum (not checked)
    p.push_back(char(1));
    p.push_back(char(packet.size()));
    return p + packet;
  };
  std::string ident = "\x01vorbis";
  PutLe(ident, 0, 4);  // vorbis version
  ident.push_back(char(2));
  PutLe(ident, rate, 4);
  ident.append(14, '\0');
  // The body of the last page is filler, as is the 3000-byte run written between the pages. That
  // run keeps the last page from directly following the first, so the granule position has to be
  // found further on in the file.
  std::string last(40, '\x55');
  std::ofstream(file, std::ios::binary)
      << page(0, ident) << std::string(3000, '\x33') << page(samples, last);
}

// An assets folder with audio/events.json and WAVs of known length.
class AudioFixture : public ::testing::Test {
 protected:
  // Runs before each fixture test, so a test may delete or rewrite these files without touching
  // another's. The table holds one event for each behaviour: Click has its own volume, Rare relies
  // on the defaults and sits on a bus that is not listed, Missing names a file that is not
  // written, and Theme loops with a 1 s fade-in and a 2 s fade-out.
  void SetUp() override {
    root_ = UniqueTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "audio" / "sfx");
    WriteWav(root_ / "audio" / "sfx" / "half.wav", 8000, 4000);  // 0.5 s
    WriteWav(root_ / "audio" / "theme.wav", 8000, 8000);         // 1 s
    // The stream is a temporary, closed at the end of the statement, so the table is fully on disk
    // before a test builds a system from it.
    std::ofstream(root_ / "audio" / "events.json") << R"({
      "version": 1,
      "buses": ["bus:/Music", "bus:/SFX"],
      "events": {
        "event:/SFX/Click": {"file": "sfx/half.wav", "type": "instance", "volume": 0.8,
                             "bus": "bus:/SFX"},
        "event:/SFX/Rare": {"file": "sfx/half.wav", "bus": "bus:/SFX/UI"},
        "event:/SFX/Missing": {"file": "sfx/nothing.wav", "bus": "bus:/SFX"},
        "event:/Music/Theme": {"file": "theme.wav", "type": "instance", "loop": true,
                               "fadeIn": 1.0, "fadeOut": 2.0, "bus": "bus:/Music"}
      }
    })";
  }

  // GoogleTest calls this after a failed ASSERT as well, so the folder goes even when the test
  // body returns early.
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

// Matches by substring, so a short text also counts longer messages that contain it; the
// unknown-path test below relies on that.
int CountProblems(const AudioSystem& audio, const std::string& text) {
  int n = 0;
  for (const auto& problem : audio.Problems()) {
    if (problem.find(text) != std::string::npos) ++n;
  }
  return n;
}

TEST(SoundFileSeconds, ReadsWavAndOggHeaders) {
  const fs::path dir = UniqueTempDir("lengths");
  fs::create_directories(dir);
  WriteWav(dir / "a.wav", 22050, 11025);
  WriteOgg(dir / "b.ogg", 44100, 44100 * 3);
  std::ofstream(dir / "c.txt") << "not a sound";
  // 11025 frames at 22050 per second are 0.5 s; below, a granule position of 132300 at 44100 per
  // second is 3 s. A file that is no sound and a file that does not exist both give a negative
  // length, which sets them apart from a real one.
  EXPECT_DOUBLE_EQ(engine::SoundFileSeconds(dir / "a.wav"), 0.5);
  EXPECT_DOUBLE_EQ(engine::SoundFileSeconds(dir / "b.ogg"), 3.0);
  EXPECT_LT(engine::SoundFileSeconds(dir / "c.txt"), 0);
  EXPECT_LT(engine::SoundFileSeconds(dir / "none.wav"), 0);
  fs::remove_all(dir);
}

// Each bad entry sits beside a good one in the same table. The good event must survive and exactly
// one problem must be told, so one bad entry neither spoils the rest nor is reported twice.
TEST(ParseEventTable, SkipsBadEntriesAndNamesThem) {
  struct Case {
    const char* entry;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {R"("event:/A": {"type": "instance"})", "event:/A: no 'file'"},
      {R"("event:/A": {"file": "../../secret.wav"})", "event:/A: 'file' must be a path inside"},
      {R"("event:/A": {"file": "/etc/passwd"})", "event:/A: 'file' must be a path inside"},
      {R"("event:/A": {"file": "a.ogg", "type": "loop"})", "event:/A: 'type' is"},
      {R"("event:/A": {"file": "a.ogg", "type": 3})", "event:/A: 'type' must be a string"},
      {R"("event:/A": {"file": "a.ogg", "volume": -1})", "event:/A: 'volume' must be"},
      {R"("event:/A": {"file": "a.ogg", "fadeOut": "slow"})", "event:/A: 'fadeOut' must be"},
      {R"("event:/A": {"file": "a.ogg", "loop": 1})", "event:/A: 'loop' must be"},
      {R"("event:/A": {"file": "a.ogg", "bus": "bus:/Music/"})", "event:/A: bad 'bus'"},
      {R"("event:/A": {"file": "a.ogg", "bus": "Music"})", "event:/A: bad 'bus'"},
      {R"("event:/A": {"file": "a.ogg", "bus": "bus:Music"})", "event:/A: bad 'bus'"},
      {R"("event:/A": {"file": "a.ogg", "bus": "bus://Music"})", "event:/A: bad 'bus'"},
      {R"("event:/A": {"file": "a.ogg", "bus": "bus:/Music//UI"})", "event:/A: bad 'bus'"},
      {R"("event:/A": "a.ogg")", "event:/A: not an object"},
      {R"("sfx/A": {"file": "a.ogg"})", "sfx/A: an event path starts with"},
  };
  for (const auto& c : cases) {
    // The closing braces end the events object and then the whole text; an entry brings only its
    // own path and value.
    const std::string text =
        std::string(R"({"events": {"event:/Good": {"file": "g.ogg"}, )") + c.entry + "}}";
    const auto table = engine::ParseEventTable(text);
    // Fatal, because the next line reads element 0. The same holds for the check on the events
    // below.
    ASSERT_EQ(table.problems.size(), 1u) << c.entry;
    // rfind with position 0 looks for a match at the very start only, so this is a prefix test:
    // the message must begin with the event's path, and its remaining wording is free.
    EXPECT_EQ(table.problems[0].rfind(c.problem, 0), 0u) << table.problems[0];
    ASSERT_EQ(table.events.size(), 1u) << c.entry;
    EXPECT_EQ(table.events[0].path, "event:/Good");
  }
}

// Here the fault lies in the text as a whole: not an object, 'events' of the wrong type, or a
// version that is not accepted, also when given as a string. No events come out, and one problem
// stands for the whole text.
TEST(ParseEventTable, RejectsWholeTextsThatAreNotATable) {
  for (const char* text : {"", "[1, 2]", R"({"events": []})", R"({"version": 2, "events": {}})",
                           R"({"version": "1", "events": {}})"}) {
    const auto table = engine::ParseEventTable(text);
    EXPECT_TRUE(table.events.empty()) << text;
    EXPECT_EQ(table.problems.size(), 1u) << text;
  }
}

TEST(ParseEventTable, DefaultsAndImpliedParentBuses) {
  const auto table = engine::ParseEventTable(
      R"({"events": {"event:/A": {"file": "a.ogg", "bus": "bus:/SFX/UI/Menu"}, "event:/B": {"file": "b.ogg"}}})");
  ASSERT_TRUE(table.problems.empty());
  // Only the deepest bus is named in the text, yet each of its ancestors is in the list, parents
  // before children, beginning with the master bus. Volume and pause pass down this chain, so a
  // gap in it would cut a bus off from the master.
  EXPECT_EQ(table.buses,
            (std::vector<std::string>{"bus:/", "bus:/SFX", "bus:/SFX/UI", "bus:/SFX/UI/Menu"}));
  ASSERT_EQ(table.events.size(), 2u);
  const auto& b = table.events[1];
  EXPECT_TRUE(b.oneShot);
  EXPECT_FALSE(b.loop);
  EXPECT_EQ(b.volume, 1.0f);
  EXPECT_EQ(b.bus, "bus:/");
}

// The second constructor argument asks for silent mode. Click lasts 0.5 s, so the steps of 0.3 s
// below fall on either side of its end.
TEST_F(AudioFixture, InstanceLifecycleOnTheSilentClock) {
  AudioSystem audio(root_, true);
  ASSERT_TRUE(audio.IsSilent());
  auto click = audio.CreateInstance("event:/SFX/Click");
  ASSERT_TRUE(click.IsValid());
  EXPECT_EQ(click.GetPath(), "event:/SFX/Click");
  EXPECT_FALSE(click.IsPlaying());

  click.Start();
  EXPECT_EQ(click.GetPlaybackState(), PlaybackState::Playing);
  audio.Update(0.3f);
  EXPECT_TRUE(click.IsPlaying());
  click.Start();  // restarts from the beginning
  // 0.6 s have passed since the first Start but only 0.3 s since the second. Without the restart
  // the sound would be over here.
  audio.Update(0.3f);
  EXPECT_TRUE(click.IsPlaying());
  audio.Update(0.3f);
  EXPECT_FALSE(click.IsPlaying()) << "a 0.5 s sound ends after 0.6 s";
  EXPECT_TRUE(click.IsValid()) << "a stopped instance can start again";

  auto theme = audio.CreateInstance("event:/Music/Theme");
  theme.Start();
  // Ten seconds are ten times the length of the 1 s theme.
  for (int i = 0; i < 10; ++i) audio.Update(1.0f);
  EXPECT_TRUE(theme.IsPlaying()) << "a looping event plays until stopped";
}

TEST_F(AudioFixture, StopFadesOutOrCutsAtOnce) {
  AudioSystem audio(root_, true);
  auto theme = audio.CreateInstance("event:/Music/Theme");
  theme.Start();
  audio.Update(0.5f);
  EXPECT_FLOAT_EQ(theme.GetAudibleVolume(), 0.5f) << "halfway through its 1 s fade-in";
  // 1.5 s after the start the 1 s fade-in is over, and the volume stays at 1 instead of growing
  // on.
  audio.Update(1.0f);
  EXPECT_FLOAT_EQ(theme.GetAudibleVolume(), 1.0f);

  theme.Stop();
  EXPECT_EQ(theme.GetPlaybackState(), PlaybackState::Stopping);
  audio.Update(1.0f);
  EXPECT_FLOAT_EQ(theme.GetAudibleVolume(), 0.5f) << "halfway through its 2 s fade-out";
  theme.Stop();  // a second stop does not restart the fade
  // Two seconds after the first Stop the fade is complete. Had the second Stop begun a new one,
  // the state would still be Stopping.
  audio.Update(1.0f);
  EXPECT_EQ(theme.GetPlaybackState(), PlaybackState::Stopped);

  theme.Start();
  theme.Stop(StopMode::Immediate);
  EXPECT_EQ(theme.GetPlaybackState(), PlaybackState::Stopped);

  theme.Start();
  // The fade-in has to be over first, or it would mix into the volume checked below. After 1.5 s
  // of the 2 s fade-out, 1 - 1.5 / 2 = 0.25 is left.
  for (int i = 0; i < 3; ++i) audio.Update(1.0f);  // long past its fade-in
  audio.GetBus("bus:/Music").StopAllEvents();
  audio.Update(1.5f);
  EXPECT_FLOAT_EQ(theme.GetAudibleVolume(), 0.25f) << "a bus's stop fades out as the event's";
  audio.Update(0.5f);
  EXPECT_EQ(theme.GetPlaybackState(), PlaybackState::Stopped);

  auto click = audio.CreateInstance("event:/SFX/Click");
  click.Start();
  click.Stop();  // no fade-out of its own: stops at once
  EXPECT_EQ(click.GetPlaybackState(), PlaybackState::Stopped);
}

TEST_F(AudioFixture, VolumesMultiplyUpToTheMasterBus) {
  AudioSystem audio(root_, true);
  auto master = audio.GetBus("bus:/");
  auto sfx = audio.GetBus("bus:/SFX");
  auto ui = audio.GetBus("bus:/SFX/UI");
  auto music = audio.GetBus("bus:/Music");
  ASSERT_TRUE(master.IsValid() && sfx.IsValid() && ui.IsValid() && music.IsValid());

  auto click = audio.CreateInstance("event:/SFX/Click");  // event volume 0.8
  auto rare = audio.CreateInstance("event:/SFX/Rare");    // on bus:/SFX/UI
  EXPECT_EQ(click.GetAudibleVolume(), 0.0f) << "not started";
  click.Start();
  rare.Start();
  click.SetVolume(0.5f);
  master.SetVolume(0.5f);
  sfx.SetVolume(0.5f);
  ui.SetVolume(0.4f);
  music.SetVolume(0.0f);
  EXPECT_FLOAT_EQ(click.GetAudibleVolume(), 0.5f * 0.8f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(rare.GetAudibleVolume(), 0.4f * 0.5f * 0.5f);

  // A negative volume is held at 0, so it cannot flip the sign of the product.
  sfx.SetVolume(-3.0f);
  EXPECT_EQ(sfx.GetVolume(), 0.0f);
  EXPECT_EQ(click.GetAudibleVolume(), 0.0f);
  sfx.SetVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(sfx.GetVolume(), 0.0f) << "NaN is ignored";
  master.SetVolume(1.0f);
  sfx.SetVolume(1.0f);
  // With both buses back at 1, what remains is 0.5 * 0.8: the instance kept its own volume while
  // its bus was at 0.
  EXPECT_FLOAT_EQ(click.GetAudibleVolume(), 0.4f);
}

TEST_F(AudioFixture, PausingHoldsTheClockAndSilences) {
  AudioSystem audio(root_, true);
  auto click = audio.CreateInstance("event:/SFX/Click");
  auto rare = audio.CreateInstance("event:/SFX/Rare");
  click.Start();
  rare.Start();

  click.SetPaused(true);
  EXPECT_TRUE(click.GetPaused());
  EXPECT_EQ(click.GetAudibleVolume(), 0.0f);
  // Four times the length of either sound: Rare, not paused, runs out, while Click stays at its
  // beginning.
  audio.Update(2.0f);
  EXPECT_TRUE(click.IsPlaying()) << "a paused sound does not run out";
  EXPECT_FALSE(rare.IsPlaying());
  click.SetPaused(false);

  // Rare has ended, so it is started again to have two playing sounds under the paused master.
  rare.Start();
  auto master = audio.GetBus("bus:/");
  master.SetPaused(true);
  EXPECT_TRUE(master.GetPaused());
  EXPECT_FALSE(click.GetPaused()) << "the instance's own flag is untouched";
  EXPECT_EQ(rare.GetAudibleVolume(), 0.0f) << "paused through bus:/SFX/UI's ancestors";
  audio.Update(2.0f);
  EXPECT_TRUE(click.IsPlaying());
  EXPECT_TRUE(rare.IsPlaying());
  master.SetPaused(false);
  // Both sounds still have their full 0.5 s ahead, so 0.6 s ends them. Time spent paused, by the
  // instance or by a bus, is not made up for afterwards.
  audio.Update(0.6f);
  EXPECT_FALSE(click.IsPlaying());
  EXPECT_FALSE(rare.IsPlaying());
}

TEST_F(AudioFixture, BusStopAllEventsReachesOnlyItsSubtree) {
  AudioSystem audio(root_, true);
  auto click = audio.CreateInstance("event:/SFX/Click");
  auto rare = audio.CreateInstance("event:/SFX/Rare");
  auto theme = audio.CreateInstance("event:/Music/Theme");
  click.Start();
  rare.Start();
  theme.Start();

  // Rare plays on bus:/SFX/UI and is reached through the parent. Neither sound has a fade-out, so
  // both are over without an Update.
  audio.GetBus("bus:/SFX").StopAllEvents();
  EXPECT_FALSE(click.IsPlaying());
  EXPECT_FALSE(rare.IsPlaying());
  EXPECT_TRUE(theme.IsPlaying());

  // Immediate, because the theme would otherwise go through its 2 s fade-out first.
  audio.GetBus("bus:/").StopAllEvents(StopMode::Immediate);
  EXPECT_FALSE(theme.IsPlaying());
}

TEST_F(AudioFixture, OneShotsAndReleasedInstancesEndAndAreForgotten) {
  AudioSystem audio(root_, true);
  audio.PlayOneShot("event:/SFX/Rare");
  audio.PlayOneShot("event:/SFX/Rare");
  EXPECT_EQ(audio.LiveInstanceCount(), 2u);

  auto click = audio.CreateInstance("event:/SFX/Click");
  click.Start();
  // Release gives up the handle, not the sound: the handle is invalid at once, while the instance
  // lives on until its sound ends.
  click.Release();
  EXPECT_FALSE(click.IsValid());
  click.Stop(StopMode::Immediate);  // ignored: the handle is gone
  EXPECT_EQ(audio.LiveInstanceCount(), 3u) << "a released sound plays on";
  // The two one-shots and the released click last 0.5 s each, so one step ends all three, and
  // nothing holds them any longer.
  audio.Update(0.6f);
  EXPECT_EQ(audio.LiveInstanceCount(), 0u);

  audio.CreateInstance("event:/SFX/Click").Release();
  EXPECT_EQ(audio.LiveInstanceCount(), 0u) << "released while stopped: gone at once";

  audio.PlayOneShot("event:/Music/Theme");
  EXPECT_EQ(audio.LiveInstanceCount(), 0u) << "a looping one-shot would never end";
  EXPECT_EQ(CountProblems(audio, "loops and cannot play as a one-shot"), 1);

  audio.PlayOneShot("event:/SFX/Missing");
  EXPECT_EQ(CountProblems(audio, "cannot read the length"), 1);
  // A step of zero length is enough: with no known length the sound does not wait for time to
  // pass.
  audio.Update(0.0f);
  EXPECT_EQ(audio.LiveInstanceCount(), 0u) << "an unreadable sound ends at the next update";
}

// Without lengths no sound file is opened: with the files gone nothing is missed, and every
// sound ends at the next update.
TEST_F(AudioFixture, WithoutLengthsNoSoundFileIsReadAndSoundsEndAtTheNextUpdate) {
  fs::remove(root_ / "audio" / "sfx" / "half.wav");
  fs::remove(root_ / "audio" / "theme.wav");
  // The third argument turns off the reading of lengths.
  AudioSystem audio(root_, true, false);
  auto click = audio.CreateInstance("event:/SFX/Click");
  click.Start();
  audio.PlayOneShot("event:/SFX/Rare");
  EXPECT_TRUE(click.IsPlaying());
  audio.Update(0.01f);
  EXPECT_FALSE(click.IsPlaying());
  EXPECT_EQ(audio.LiveInstanceCount(), 1u) << "the one-shot is over; the held instance stays";
  EXPECT_EQ(CountProblems(audio, "cannot read the length"), 0);

  // The counter-check: on the same folder, a system that does read lengths reports the missing
  // file, so the zero above comes from the argument and not from a problem that is never told.
  AudioSystem reading(root_, true);
  reading.PlayOneShot("event:/SFX/Rare");
  EXPECT_EQ(CountProblems(reading, "cannot read the length"), 1) << "the files are gone";
}

// An unknown path gives an invalid handle instead of an error. Calls on it do nothing, and its
// getters return false, 0 or an empty path, so callers need no check of their own.
TEST_F(AudioFixture, UnknownPathsWarnOnceAndDoNothing) {
  AudioSystem audio(root_, true);
  auto none = audio.CreateInstance("event:/SFX/Nope");
  EXPECT_FALSE(none.IsValid());
  none.Start();
  none.SetVolume(1.0f);
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(none.GetPath(), "");
  audio.PlayOneShot("event:/SFX/Nope");
  audio.PlayOneShot("event:/SFX/Nope2");
  EXPECT_EQ(audio.LiveInstanceCount(), 0u);
  // Nope is asked for twice, by CreateInstance and by PlayOneShot, and told once. The text is also
  // the beginning of the message for Nope2, which makes two.
  EXPECT_EQ(CountProblems(audio, "unknown event event:/SFX/Nope"), 2) << "Nope once, Nope2 once";

  auto bus = audio.GetBus("bus:/Voices");
  audio.GetBus("bus:/Voices");
  EXPECT_FALSE(bus.IsValid());
  bus.SetVolume(0.5f);
  bus.StopAllEvents();
  EXPECT_EQ(bus.GetVolume(), 0.0f);
  EXPECT_EQ(CountProblems(audio, "unknown bus bus:/Voices"), 1);
}

// The handles are declared outside the block and the system inside it, so the system is destroyed
// first, with the theme still playing. The handles must notice that and turn invalid rather than
// reach into the destroyed system.
TEST_F(AudioFixture, HandlesOutliveTheSystem) {
  engine::EventInstance theme;
  engine::Bus music;
  {
    AudioSystem audio(root_, true);
    theme = audio.CreateInstance("event:/Music/Theme");
    music = audio.GetBus("bus:/Music");
    theme.Start();
  }
  EXPECT_FALSE(theme.IsValid());
  EXPECT_FALSE(music.IsValid());
  theme.Start();
  theme.Release();
  music.SetVolume(0.5f);
  EXPECT_FALSE(theme.IsPlaying());
}

TEST_F(AudioFixture, MissingOrBrokenEventsFileLeavesOnlyTheMasterBus) {
  // Opening the stream for writing empties the fixture's table first, so only the broken text is
  // left.
  std::ofstream(root_ / "audio" / "events.json") << "{ not json";
  AudioSystem audio(root_, true);
  EXPECT_TRUE(audio.EventPaths().empty());
  EXPECT_TRUE(audio.GetBus("bus:/").IsValid());
  EXPECT_EQ(CountProblems(audio, "events.json: not a JSON object"), 1);

  fs::remove(root_ / "audio" / "events.json");
  AudioSystem none(root_, true);
  EXPECT_TRUE(none.EventPaths().empty());
  EXPECT_EQ(CountProblems(none, "cannot read"), 1);
}

// Games made one after another in a process read the same file: each still starts from the file
// as it is then, and from no state of another.
TEST_F(AudioFixture, SystemsReadingOneFileShareNoStateAndSeeItsChanges) {
  {
    AudioSystem first(root_, true);
    first.GetBus("bus:/Music").SetVolume(0.25f);
    first.CreateInstance("event:/Music/Theme").Start();
    // Built while the first system is alive, with a changed bus and a playing theme, so a shared
    // bus or instance would show up here.
    AudioSystem second(root_, true);
    EXPECT_EQ(second.GetBus("bus:/Music").GetVolume(), 1.0f);
    EXPECT_EQ(second.LiveInstanceCount(), 0u);
    EXPECT_EQ(first.FindEvent("event:/SFX/Click")->volume, 0.8f);
  }
  // The new table has no list of buses: bus:/Voice exists only because an event names it, and
  // bus:/Music must be gone along with the old text.
  std::ofstream(root_ / "audio" / "events.json", std::ios::trunc)
      << R"({"events": {"event:/SFX/New": {"file": "sfx/half.wav", "bus": "bus:/Voice"}}})";
  AudioSystem changed(root_, true);
  EXPECT_EQ(changed.EventPaths(), std::vector<std::string>{"event:/SFX/New"});
  EXPECT_TRUE(changed.GetBus("bus:/Voice").IsValid());
  EXPECT_FALSE(changed.GetBus("bus:/Music").IsValid());

  std::ofstream(root_ / "audio" / "events.json", std::ios::trunc) << R"({"events": 1})";
  AudioSystem broken(root_, true);
  // Same file, same content: the problem must be told again, not only to the system that met it
  // first.
  AudioSystem brokenAgain(root_, true);
  EXPECT_EQ(CountProblems(broken, "events.json: no 'events' object"), 1);
  EXPECT_EQ(CountProblems(brokenAgain, "events.json: no 'events' object"), 1)
      << "every system reports the file's problems";
  EXPECT_TRUE(brokenAgain.EventPaths().empty());
}

// The game asks for these paths and buses by name; a typo in the shipped
// table would only show as a missing sound.
TEST(ShippedEvents, CoverEveryPathTheGamePlays) {
  const fs::path file = fs::path(GOLF_TEST_SOURCE_DIR) / "assets/audio/events.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto table = engine::ParseEventTable(text);
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list. The last check of the next test relies on the same.
  EXPECT_TRUE(table.problems.empty()) << table.problems.front();

  // Returns a pointer into the table, valid as long as the table lives, or null when no event has
  // that path.
  auto find = [&table](const std::string& path) -> const engine::EventDescription* {
    for (const auto& e : table.events) {
      if (e.path == path) return &e;
    }
    return nullptr;
  };
  const std::vector<std::string> instances = {
      "event:/Music/IntroTheme",
      "event:/Music/GameplayTheme",
      "event:/SFX/Interaction/Back",
      "event:/SFX/Interaction/Confirm",
      "event:/SFX/Interaction/Select",
      "event:/SFX/Interaction/NegativeFeedback",
      "event:/SFX/Gameplay/Swing",
      "event:/SFX/Gameplay/BallCollides",
      "event:/SFX/Gameplay/BallDestroyed",
      "event:/SFX/Gameplay/BallHole",
      "event:/SFX/Gameplay/BallSinks",
      "event:/SFX/Gameplay/CoinsCollected",
      "event:/SFX/Gameplay/ForceFieldOff",
      "event:/SFX/Gameplay/GameStart",
      "event:/SFX/Gameplay/BallBurnt",
      "event:/SFX/Gameplay/GoalsAnimation",
      "event:/SFX/Gameplay/LastSwing",
      "event:/SFX/Gameplay/LevelComplete",
      "event:/SFX/Gameplay/Portal",
      "event:/SFX/Gameplay/PowerUp",
      "event:/SFX/Gameplay/Switch",
      "event:/SFX/Gameplay/FirePanHeat",
      "event:/SFX/Gameplay/CannonBallSuck",
      "event:/SFX/Gameplay/CannonBallRelease",
  };
  const std::vector<std::string> oneShots = {
      "event:/SFX/Gameplay/ChestAppears",  "event:/SFX/Gameplay/ChestOpen",
      "event:/SFX/Gameplay/ChestNewItem",  "event:/SFX/Gameplay/GoalComplete1",
      "event:/SFX/Gameplay/GoalComplete2", "event:/SFX/Gameplay/GoalComplete3",
  };
  for (const auto& path : instances) {
    const auto* e = find(path);
    ASSERT_NE(e, nullptr) << path;
    EXPECT_FALSE(e->oneShot) << path;
    // The prefix alone decides what is expected: paths under event:/Music/ loop on the music bus,
    // and the other instances play once on the SFX bus.
    const bool music = path.rfind("event:/Music/", 0) == 0;
    EXPECT_EQ(e->bus, music ? "bus:/Music" : "bus:/SFX") << path;
    EXPECT_EQ(e->loop, music) << path;
  }
  for (const auto& path : oneShots) {
    const auto* e = find(path);
    ASSERT_NE(e, nullptr) << path;
    // PlayOneShot refuses looping events, so a loop flag here would leave the sound unheard.
    EXPECT_FALSE(e->loop) << path;
    EXPECT_EQ(e->bus, "bus:/SFX") << path;
  }
  // With every listed path found above, equal counts mean that the table holds nothing beyond the
  // two lists: 24 + 6 = 30 events. An event added to the table has to be added to a list here as
  // well.
  EXPECT_EQ(table.events.size(), instances.size() + oneShots.size());
}

// The build renders every sound the table names; a silent system must find
// each one and read a real length, or one-shots would end at once.
TEST(ShippedEvents, EverySoundIsBuiltAndHasALength) {
  const char* assets = std::getenv("GOLF_ASSETS");
  if (!assets) GTEST_SKIP() << "GOLF_ASSETS is not set (ctest sets it to the built assets)";
  AudioSystem audio(assets, true);
  // An empty table would let the loop below pass without checking a single sound.
  ASSERT_FALSE(audio.EventPaths().empty());
  for (const auto& path : audio.EventPaths()) {
    const auto* event = audio.FindEvent(path);
    const double seconds = engine::SoundFileSeconds(fs::path(assets) / "audio" / event->file);
    // An unreadable file has a negative length, so this catches missing sounds as well as ones
    // that are far too short.
    EXPECT_GT(seconds, 0.03) << path << " -> " << event->file;
    // Looping events must also last from 8 to 15 s, both ends included.
    if (event->loop) {
      EXPECT_GE(seconds, 8.0) << path;
      EXPECT_LE(seconds, 15.0) << path;
    }
  }
  EXPECT_TRUE(audio.Problems().empty()) << audio.Problems().front();
}

}  // namespace
