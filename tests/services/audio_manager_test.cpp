#include "services/audio/audio_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/support/test_app.hpp"

namespace golf {
namespace {

using engine::PlaybackState;

// A headless game with an audio manager in its first scene, listening to the log.
struct AudioGame {
  std::unique_ptr<engine::App> app;
  AudioManager* manager = nullptr;
  std::vector<std::string> log;

  explicit AudioGame(const std::filesystem::path& dataDir,
                     const std::filesystem::path& assetsDir = {}) {
    auto options = testing::HeadlessOptions(dataDir);
    options.assetsDir = assetsDir;
    app = std::make_unique<engine::App>(options);
    app->logger().AddListener(
        [this](engine::LogLevel, const std::string& line) { log.push_back(line); });
    app->RegisterScene("InitialScene", [](engine::Scene&) {});
    app->RegisterScene("InGameScene", [](engine::Scene&) {});
    app->LoadSceneImmediate("InitialScene");
    manager = &engine::CreateObject("AudioManager").AddComponent<AudioManager>();
  }
  ~AudioGame() {
    app.reset();
    // A test that left a game behind must not hand its manager to the next one.
    EXPECT_EQ(AudioManager::Instance, nullptr);
  }

  engine::AudioSystem& audio() { return app->audio(); }
  void Seconds(double s) { app->Step(static_cast<long>(s * 60.0 + 0.5)); }
  bool Logged(const std::string& text) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  bool Problem(const std::string& text) {
    const auto& p = audio().Problems();
    return std::find(p.begin(), p.end(), text) != p.end();
  }
};

// The event paths are a contract with the sound project; a mistyped one plays nothing.
TEST(AudioManagerTest, StartUpCreatesEveryInstanceAndBusOfTheTable) {
  testing::TempDir dir;
  AudioGame game(dir.path());
  AudioManager& m = *game.manager;
  EXPECT_EQ(AudioManager::Instance, &m);

  const std::vector<std::pair<engine::EventInstance*, std::string>> expected = {
      {&m.introMusic, "event:/Music/IntroTheme"},
      {&m.inGameMusic, "event:/Music/GameplayTheme"},
      {&m.backInteraction, "event:/SFX/Interaction/Back"},
      {&m.confirmInteraction, "event:/SFX/Interaction/Confirm"},
      {&m.switchInteraction, "event:/SFX/Interaction/Select"},
      {&m.negativeFeedback, "event:/SFX/Interaction/NegativeFeedback"},
      {&m.clubSwing, "event:/SFX/Gameplay/Swing"},
      {&m.ballcollides, "event:/SFX/Gameplay/BallCollides"},
      {&m.ballDestroyed, "event:/SFX/Gameplay/BallDestroyed"},
      {&m.ballHole, "event:/SFX/Gameplay/BallHole"},
      {&m.ballSinks, "event:/SFX/Gameplay/BallSinks"},
      {&m.coinCollected, "event:/SFX/Gameplay/CoinsCollected"},
      {&m.forceFieldOff, "event:/SFX/Gameplay/ForceFieldOff"},
      {&m.gameStart, "event:/SFX/Gameplay/GameStart"},
      {&m.ballBurnedOven, "event:/SFX/Gameplay/BallBurnt"},
      {&m.goalAniamtionEnter, "event:/SFX/Gameplay/GoalsAnimation"},
      {&m.lastSwing, "event:/SFX/Gameplay/LastSwing"},
      {&m.levelComplete, "event:/SFX/Gameplay/LevelComplete"},
      {&m.portal, "event:/SFX/Gameplay/Portal"},
      {&m.powerup, "event:/SFX/Gameplay/PowerUp"},
      {&m.floorButton, "event:/SFX/Gameplay/Switch"},
      {&m.heatOven, "event:/SFX/Gameplay/FirePanHeat"},
      {&m.cannonEnter, "event:/SFX/Gameplay/CannonBallSuck"},
      {&m.cannonExit, "event:/SFX/Gameplay/CannonBallRelease"},
  };
  for (const auto& [instance, path] : expected) {
    EXPECT_TRUE(instance->IsValid()) << path;
    EXPECT_EQ(instance->GetPath(), path);
    EXPECT_EQ(instance->GetPlaybackState(), PlaybackState::Stopped) << path;
  }
  EXPECT_EQ(AudioManager::EventFields().size(), expected.size());
  EXPECT_EQ(m.musicBus.GetPath(), "bus:/Music");
  EXPECT_EQ(m.sfxBus.GetPath(), "bus:/SFX");
  EXPECT_TRUE(game.audio().Problems().empty()) << game.audio().Problems().front();

  // Callers that know only the field's name reach the same instance.
  EXPECT_TRUE(m.PlayEventInstace("gameStart"));
  EXPECT_TRUE(m.gameStart.IsPlaying());
  m.PlayConfirm();
  m.PlayBack();
  m.PlayNegative();
  m.PlaySwitch();
  for (auto* i :
       {&m.confirmInteraction, &m.backInteraction, &m.negativeFeedback, &m.switchInteraction})
    EXPECT_TRUE(i->IsPlaying()) << i->GetPath();
}

TEST(AudioManagerTest, MusicSwitchesAndTheSameMusicDoesNotRestart) {
  testing::TempDir dir;
  AudioGame game(dir.path());
  AudioManager& m = *game.manager;
  const float introFull = game.audio().FindEvent("event:/Music/IntroTheme")->volume;

  m.PlayerMusic("Intro");
  game.Seconds(2);  // past the fade-in
  ASSERT_EQ(m.introMusic.GetPlaybackState(), PlaybackState::Playing);
  ASSERT_FLOAT_EQ(m.introMusic.GetAudibleVolume(), introFull);

  // A restart would begin the fade-in again, from silence.
  m.PlayerMusic("Intro");
  EXPECT_FLOAT_EQ(m.introMusic.GetAudibleVolume(), introFull);
  EXPECT_EQ(m.currentMusic, "Intro");

  m.PlayerMusic("InGame");
  EXPECT_EQ(m.introMusic.GetPlaybackState(), PlaybackState::Stopping);  // fades out
  EXPECT_EQ(m.inGameMusic.GetPlaybackState(), PlaybackState::Playing);
  game.Seconds(2);
  EXPECT_EQ(m.introMusic.GetPlaybackState(), PlaybackState::Stopped);
  EXPECT_EQ(m.currentMusic, "InGame");

  // A name that is no theme silences the music and is remembered, so asking for the
  // previous theme again starts it.
  m.PlayerMusic("Credits");
  EXPECT_EQ(m.currentMusic, "Credits");
  game.Seconds(2);
  EXPECT_FALSE(m.introMusic.IsPlaying());
  EXPECT_FALSE(m.inGameMusic.IsPlaying());
  m.PlayerMusic("InGame");
  EXPECT_TRUE(m.inGameMusic.IsPlaying());
  EXPECT_FALSE(m.introMusic.IsPlaying());
}

struct SoundCase {
  const char* name;
  std::optional<std::string> stored;  // nothing: the key was never written
  bool muted;
  const char* logged;  // a line the start-up logs, or null for none about muting
};

// The settings screen writes "Sound"; the next run of the game must honour it.
TEST(AudioManagerTest, SoundPreferenceSurvivesARestart) {
  const SoundCase cases[] = {
      {"muted", "True", true, "Is muted: True"},
      {"unmuted", "False", false, "Is muted: False"},
      {"written by hand", " true ", true, "Is muted: True"},
      {"never set", std::nullopt, false, nullptr},
      {"unreadable", "yes", false, "\"yes\", not True or False"},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    {
      AudioGame first(dir.path());
      if (c.stored) {
        engine::PlayerPrefs::SetString("Sound", *c.stored);
        if (auto mute = AudioManager::ParseSoundPreference(*c.stored))
          first.manager->SetMasterVolume(*mute);
      }
    }
    AudioGame game(dir.path());
    AudioManager& m = *game.manager;
    EXPECT_EQ(m.isMute, c.muted);
    const float volume = c.muted ? 0.0f : 1.0f;
    EXPECT_EQ(m.musicBus.GetVolume(), volume);
    EXPECT_EQ(m.sfxBus.GetVolume(), volume);
    if (c.logged) {
      EXPECT_TRUE(game.Logged(c.logged));
    } else {
      EXPECT_FALSE(game.Logged("Is muted"));
    }
    // Reading never rewrites what the player stored.
    EXPECT_EQ(engine::PlayerPrefs::HasKey("Sound"), c.stored.has_value());
    if (c.stored) {
      EXPECT_EQ(engine::PlayerPrefs::GetString("Sound"), *c.stored);
    }
  }
}

// Around an ad both buses go quiet; afterwards the player's own choice comes back.
TEST(AudioManagerTest, ResumeAfterPauseKeepsThePlayersChoice) {
  for (const bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "muted player" : "sound on");
    testing::TempDir dir;
    AudioGame game(dir.path());
    AudioManager& m = *game.manager;
    m.SetMasterVolume(mute);
    m.PlayerMusic("Intro");
    game.Seconds(2);

    m.PauseMasterVolume();
    EXPECT_EQ(m.musicBus.GetVolume(), 0.0f);
    EXPECT_EQ(m.sfxBus.GetVolume(), 0.0f);
    EXPECT_EQ(m.introMusic.GetAudibleVolume(), 0.0f);
    EXPECT_EQ(m.isMute, mute);

    m.ResumeMasterVolume();
    const float volume = mute ? 0.0f : 1.0f;
    EXPECT_EQ(m.musicBus.GetVolume(), volume);
    EXPECT_EQ(m.sfxBus.GetVolume(), volume);
    EXPECT_EQ(m.introMusic.GetAudibleVolume() > 0.0f, !mute);
  }
}

TEST(AudioManagerTest, UnknownPathsAndNamesPlayNothingAndSayWhy) {
  testing::TempDir dir;
  AudioGame game(dir.path());
  AudioManager& m = *game.manager;
  const auto baseline = game.audio().LiveInstanceCount();

  // The finish screen builds goal paths from a number; only 1 to 3 exist.
  m.PlayGenericFx("event:/SFX/Gameplay/GoalComplete" + std::to_string(2));
  EXPECT_EQ(game.audio().LiveInstanceCount(), baseline + 1);
  m.PlayGenericFx("event:/SFX/Gameplay/GoalComplete" + std::to_string(4));
  EXPECT_EQ(game.audio().LiveInstanceCount(), baseline + 1);
  EXPECT_TRUE(game.Problem("Audio: unknown event event:/SFX/Gameplay/GoalComplete4"));
  game.Seconds(10);
  EXPECT_EQ(game.audio().LiveInstanceCount(), baseline);  // the one-shot ended and was let go

  EXPECT_FALSE(m.PlayEventInstace("goalAnimationEnter"));  // the field is spelt otherwise
  EXPECT_FALSE(m.PlayEventInstace("goalAnimationEnter"));
  EXPECT_EQ(std::count_if(game.log.begin(), game.log.end(),
                          [](const std::string& l) {
                            return l.find("no sound field named \"goalAnimationEnter\"") !=
                                   std::string::npos;
                          }),
            1);
  EXPECT_FALSE(m.goalAniamtionEnter.IsPlaying());
}

// A sound project that lacks an event or a bus of the table still gives a working manager.
TEST(AudioManagerTest, MissingEventsAndBusesOfTheSoundProjectAreReported) {
  testing::TempDir data;
  testing::TempDir assets;
  std::filesystem::create_directories(assets.path() / "audio");
  std::ofstream(assets.path() / "audio" / "events.json") << R"({
    "buses": ["bus:/", "bus:/SFX"],
    "events": {
      "event:/Music/IntroTheme": {"file": "music/intro.ogg", "type": "instance", "loop": true},
      "event:/SFX/Interaction/Confirm": {"file": "sfx/confirm.ogg", "type": "instance",
                                         "bus": "bus:/SFX"}
    }
  })";
  AudioGame game(data.path(), assets.path());
  AudioManager& m = *game.manager;

  EXPECT_TRUE(m.introMusic.IsValid());
  EXPECT_FALSE(m.inGameMusic.IsValid());
  EXPECT_FALSE(m.musicBus.IsValid());
  EXPECT_TRUE(game.Problem("Audio: unknown event event:/Music/GameplayTheme"));
  EXPECT_TRUE(game.Problem("Audio: unknown bus bus:/Music"));

  m.PlayerMusic("Intro");
  EXPECT_TRUE(m.introMusic.IsPlaying());
  m.PlayerMusic("InGame");
  EXPECT_EQ(m.currentMusic, "InGame");
  EXPECT_EQ(m.introMusic.GetPlaybackState(), PlaybackState::Stopped);  // no fade-out authored

  m.SetMasterVolume(true);
  EXPECT_EQ(m.sfxBus.GetVolume(), 0.0f);
  EXPECT_TRUE(m.isMute);
}

// The manager outlives scene loads, and a copy met later neither replaces it nor
// plays over it.
TEST(AudioManagerTest, OneManagerAcrossScenesAndCopiesStandDown) {
  testing::TempDir dir;
  AudioGame game(dir.path());
  AudioManager& m = *game.manager;
  m.PlayerMusic("Intro");
  const auto instances = game.audio().LiveInstanceCount();

  game.app->LoadSceneImmediate("InGameScene");
  ASSERT_EQ(AudioManager::Instance, &m);
  EXPECT_TRUE(m.introMusic.IsPlaying());

  engine::CreateObject("AudioManager").AddComponent<AudioManager>();
  game.Seconds(0.1);
  EXPECT_EQ(AudioManager::Instance, &m);
  EXPECT_EQ(game.audio().LiveInstanceCount(), instances);
  std::vector<std::string> names;
  for (auto* o : game.app->persistentScene().Objects()) names.push_back(o->name);
  for (auto* o : game.app->activeScene().Objects()) names.push_back(o->name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "AudioManager"), 1);
  EXPECT_TRUE(m.introMusic.IsPlaying());

  // Gone with its object, the manager leaves no theme looping on.
  engine::Destroy(m.gameObject());
  game.Seconds(0.1);
  EXPECT_EQ(AudioManager::Instance, nullptr);
  game.Seconds(3);
  EXPECT_EQ(game.audio().LiveInstanceCount(), 0u);
}

}  // namespace
}  // namespace golf
