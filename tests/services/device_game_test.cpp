// The device services in the whole game, started as the executable starts them (the desktop's
// backends in the game's data folder): a completed level lands in the event file, the finish
// screen's rewarded ad and the interstitial between levels show the house ad over a stopped
// game, and the rate popup opens after the level. With GOLF_SCREENSHOT_DIR set, the run keeps a
// picture of the house ad and of the rate popup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/device_wiring.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/render/render_system.hpp"
#include "menus/finish_level_screen.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/ads/house_ads.hpp"
#include "services/analytics/event_journal.hpp"
#include "services/device_services.hpp"
#include "services/review/rate_popup.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/support/term_coverage.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;

// An empty path means no pictures are wanted. The tests check for it before they create a renderer
// or save a screenshot, so an ordinary run does neither.
std::filesystem::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// The whole game with the desktop's device services, as `golf` starts it.
class DesktopGame {
 public:
  HeadlessGame game;
  engine::App& app;

  // The order matters: the save record is in the preferences and the services are installed before
  // the first scene loads, so the game starts from both. `seed` edits a shipped new player's
  // record, so a test names only the fields it changes.
  explicit DesktopGame(std::function<void(SaveData&)> seed = {}, engine::AppOptions options = {})
      : game(options), app(*game.app) {
    engine::Time::SetTimeScale(1);
    SaveData record = ShippedNewPlayer(app.assetsDir());
    if (seed) seed(record);
    app.prefs().SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson());
    RegisterScenes(app);
    InstallDeviceServices(app);
    app.LoadSceneImmediate(DefaultStartScene(app));
  }
  ~DesktopGame() { game.app.reset(); }

  // The limit is turned into frames at 60 a second, so the default of 20 allows 1200 steps.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    return app.StepUntil(done, static_cast<long>(seconds * 60));
  }
  // Returns false at once when the control cannot be pressed. Otherwise it gives the scripted
  // input up to two seconds to play out, then runs two more frames so that the game can react
  // before the caller checks anything.
  bool Press(const std::string& control) {
    if (!engine::ui::PressControl(control)) return false;
    StepUntil([this] { return app.input().scriptIdle(); }, 2);
    app.Step(2);
    return true;
  }
  // The null checks come first because the manager and the ball do not exist until the level's
  // scene is up. The rest waits until the ball is at rest and accepts a shot, since a pull made
  // earlier would not count as one.
  bool LevelReady() {
    return StepUntil([] {
      auto* m = InGameSceneManager::Instance;
      Ball* b = Ball::ball;
      return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
             b->canBeShooted && b->canInteract && b->ballState == Ball::BallState::Stoped;
    });
  }
  // A straight pull back from the first course's ball holes it in one.
  void HoleInOne() {
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector2 at = camera->WorldToScreenPoint(Ball::ball->position());
    const Vector2 pull{0, -200};
    engine::Input& input = app.input();
    input.ScriptPress(at);
    input.ScriptWait(2);
    // The drag is spread over six moves with a wait after each: the offset grows by about 33
    // pixels a time, from -33 to -200. The cast matters, because integer division would give 0 for
    // the first five moves and leave one jump at the end.
    for (int i = 1; i <= 6; ++i) {
      input.ScriptMove(at + pull * (static_cast<float>(i) / 6));
      input.ScriptWait(1);
    }
    input.ScriptReleaseAt(at + pull);
    // Waits for the input script only. The ball may still be rolling on return, so the caller
    // waits for the finish screen itself.
    StepUntil([&] { return input.scriptIdle(); }, 5);
  }
  // Plays the first level from the menu to the end of its finish screen.
  void CompleteFirstLevel() {
    // A failed ASSERT here leaves this helper only, not the test that called it, so the test's own
    // checks still run afterwards.
    ASSERT_TRUE(StepUntil([] { return InitialSceneManager::Instance != nullptr; }, 10));
    app.Step(2);
    ASSERT_TRUE(Press("LevelButton"));
    ASSERT_TRUE(LevelReady());
    HoleInOne();
    ASSERT_TRUE(StepUntil([] {
      return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->sequenceDone();
    }));
  }
  GameManagerGod& gm() { return *GameManagerGod::Instance; }
  // The cast is unchecked: it holds only while the installed ad service is the house one, as it is
  // after the constructor. The reference must not be kept past the end of the app.
  HouseAdMediation& house() {
    return static_cast<HouseAdMediation&>(*DeviceServices::Current().ads);
  }
  std::filesystem::path eventFile() const {
    return game.dir.path() / "analytics" / EventJournal::kCurrentFile;
  }
  // Every event line of the file, once the game has ended (its writer finishes on the way out).
  std::vector<nlohmann::json> EndAndReadEvents() {
    // Call this last in a test: it destroys the app, so `app`, `gm()` and `house()` can no longer
    // be used. The file can still be read because the data folder belongs to `game`, not to the
    // app.
    const auto file = eventFile();
    game.app.reset();
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      // With exceptions turned off, a malformed line parses to a discarded value. The object check
      // must come before the "kind" lookup, which would throw on a line holding, say, a bare
      // number.
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j["kind"] == "event") events.push_back(std::move(j));
    }
    return events;
  }
};

// Gives the first match, or null when there is none. The pointer leads into `events`, so the
// vector must outlive it and stay unchanged.
const nlohmann::json* Named(const std::vector<nlohmann::json>& events, const std::string& name) {
  for (const auto& e : events)
    if (e["name"] == name) return &e;
  return nullptr;
}

TEST(DeviceGame, ACompletedLevelIsWrittenToTheEventFileAndTheRatePopupOpens) {
  const std::filesystem::path shots = ShotDir();
  engine::AppOptions options;
  options.windowWidth = 720;
  options.windowHeight = 1280;
  DesktopGame g({}, options);
  if (!shots.empty()) g.app.EnsureRenderer();
  ASSERT_TRUE(g.StepUntil([] { return InitialSceneManager::Instance != nullptr; }, 10));
  // Set by hand so that the pause and resume below have something to clear; the flag is static and
  // belongs to no single manager object.
  AdsManager::ShowedAds = true;
  g.app.NotifyApplication(engine::AppEvent::Paused);
  g.app.NotifyApplication(engine::AppEvent::Resumed);
  EXPECT_FALSE(AdsManager::ShowedAds) << "the menu hears the app come back from the background";
  g.CompleteFirstLevel();
  ASSERT_NE(RatePopup::Instance, nullptr);
  EXPECT_TRUE(RatePopup::Instance->isOpen()) << "past the tutorial, the first prompt is allowed";
  if (!shots.empty()) {
    g.app.Step(30);
    g.app.SaveScreenshot(shots / "rate_popup.png");
  }
  ASSERT_TRUE(g.Press(RatePopup::kLaterButton));
  EXPECT_FALSE(RatePopup::Instance->isOpen());

  const auto events = g.EndAndReadEvents();
  const nlohmann::json* level = Named(events, "LevelComplete");
  ASSERT_NE(level, nullptr);
  const nlohmann::json& p = (*level)["params"];
  // The reported number starts at 1, while the level's position in the sequence starts at 0. The
  // single stroke comes from the helper's one pull.
  EXPECT_EQ(p["level"], 1);
  EXPECT_EQ(p["strokes"], 1);
  EXPECT_EQ(p["gotPar"], 1);
  EXPECT_EQ(p["collectedStars"], 1);
  EXPECT_EQ(Named(events, "Tutorial_LevelComplete_1"), nullptr) << "the tutorial is over";
  ASSERT_NE(Named(events, "rating_impression"), nullptr);
  ASSERT_NE(Named(events, "rating_no"), nullptr);
  EXPECT_EQ((*Named(events, "rating_no"))["params"]["impression_number"], 1);
}

TEST(DeviceGame, TheFinishScreensRewardedAdStopsTheGameAndPaysTheBoxOnce) {
  const std::filesystem::path shots = ShotDir();
  engine::AppOptions options;
  options.windowWidth = 720;
  options.windowHeight = 1280;
  DesktopGame g({}, options);
  if (!shots.empty()) g.app.EnsureRenderer();
  g.CompleteFirstLevel();
  ASSERT_TRUE(g.Press(RatePopup::kLaterButton));
  // Read before the ad, so the checks below compare with whatever the player already owns instead
  // of a fixed count.
  const int32_t boxes = g.gm().playerData.charBox;
  ASSERT_TRUE(g.Press("CharBoxButton"));
  ASSERT_NE(g.house().screen(), nullptr) << "the house ad is on screen";
  EXPECT_EQ(engine::Time::timeScale(), 0);
  const double gameTime = engine::Time::time();
  // Runs half a second past the countdown; a rule of 5 seconds would give 330 steps. Game time
  // must not move at all during them, while the ad still counts down, so the ad cannot depend on
  // scaled time.
  g.app.Step(static_cast<long>((g.house().rules().rewardedSeconds + 0.5) * 60));
  EXPECT_EQ(engine::Time::time(), gameTime);
  if (!shots.empty()) g.app.SaveScreenshot(shots / "house_ad.png");
  EXPECT_EQ(g.gm().playerData.charBox, boxes) << "paid when the player closes the ad";
  ASSERT_TRUE(g.Press(HouseAdScreen::kCloseButton));
  EXPECT_EQ(g.gm().playerData.charBox, boxes + 1);
  EXPECT_EQ(engine::Time::timeScale(), 1);
  // Another half second of frames with the game running again, to catch a reward that is paid a
  // second time after the close.
  g.app.Step(30);
  EXPECT_EQ(g.gm().playerData.charBox, boxes + 1);

  const auto events = g.EndAndReadEvents();
  const nlohmann::json* impression = Named(events, "ad_impression");
  ASSERT_NE(impression, nullptr);
  EXPECT_EQ((*impression)["params"]["placement"], "OpenCharBox");
  EXPECT_EQ((*impression)["params"]["ad_format"], "rewarded_video");
  const nlohmann::json* reward = Named(events, "RewardVideo");
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ((*reward)["params"]["placement"], "OpenCharBox");
}

TEST(DeviceGame, LeavingALevelShowsAnInterstitialOnceTheyAreUnlocked) {
  // The stored record already has the interstitials unlocked and two battles played, so the test
  // need not play up to that point.
  DesktopGame g([](SaveData& record) {
    record.battlesPlayed = 2;
    record.isUnlockedInterstitial = true;
  });
  g.CompleteFirstLevel();
  ASSERT_TRUE(g.Press(RatePopup::kLaterButton));
  ASSERT_TRUE(g.Press("NextButton"));
  // The ad is already up when the press returns, and the next level is awaited only after it
  // closes. The index checked at the end counts from 0, so 1 is the second level.
  ASSERT_NE(g.house().screen(), nullptr);
  EXPECT_EQ(g.house().screen()->format(), AdFormat::Interstitial);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  g.app.Step(static_cast<long>((g.house().rules().interstitialSeconds + 0.5) * 60));
  ASSERT_TRUE(g.Press(HouseAdScreen::kCloseButton));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  ASSERT_TRUE(g.LevelReady());
  EXPECT_EQ(g.gm().currentLevelInSequence(), 1);
}

TEST(DeviceGame, TheHouseAdAndTheRatePopupShowOnlyTermsOfBothLanguages) {
  DesktopGame g;
  g.app.Step(2);  // the ad service starts with the first frame
  const TermTables tables = TermTables::Load(g.app.assetsDir());
  RatePopup::Get().panel->SetActive(true);
  for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
    for (const char* language : {"en", "pt"}) {
      SCOPED_TRACE(language);
      ASSERT_TRUE(g.app.localization().SetLanguage(language));
      g.house().LoadInterstitial();
      if (format == AdFormat::Rewarded)
        g.house().ShowRewardedVideo("FreeCoins");
      else
        g.house().ShowInterstitial(language == std::string("en") ? "ExploreMode" : "VersusMode");
      ASSERT_NE(g.house().screen(), nullptr);
      g.app.Step(2);  // the countdown, then its end
      // The countdown is its term followed by the seconds left.
      std::set<std::string> counted;
      // Must run after the language is set, because the terms are looked up in the current one. It
      // accepts both terms with 1 to 10 seconds left, twenty texts in all, so a longer countdown
      // would need a higher bound.
      for (const char* term : {"housead_reward_in", "housead_close_in"})
        for (int second = 1; second <= 10; ++second)
          counted.insert(engine::Loc::Get(term) + " " + std::to_string(second));
      for (const char* canvas : {"HouseAdCanvas", "RatePopupCanvas"}) {
        engine::GameObject* root = engine::Find(canvas);
        ASSERT_NE(root, nullptr) << canvas;
        EXPECT_EQ(TextsNotFromTerms(*root, tables, language, counted), std::vector<std::string>{});
      }
      // Six seconds on, the countdown has to be over for both formats. This check leaves out
      // `counted`, so a countdown text still on the canvas would fail it.
      g.app.Step(static_cast<long>(6 * 60));
      EXPECT_EQ(TextsNotFromTerms(*engine::Find("HouseAdCanvas"), tables, language),
                std::vector<std::string>{});
      g.house().screen()->Close();
      g.app.Step(1);
    }
  }
}

// Levels are numbered across worlds, as their buttons in the worlds window show them: the first
// course of the second world reports the number after the first world's last.
TEST(DeviceGame, ACompletedLevelIsReportedWithItsNumberAcrossWorlds) {
  DesktopGame g;
  ASSERT_TRUE(g.StepUntil([] { return InitialSceneManager::Instance != nullptr; }, 10));
  g.app.Step(2);
  GameManagerGod& gm = g.gm();
  ASSERT_GE(gm.WorldsCount(), 2);
  const int32_t firstWorldLevels = static_cast<int32_t>(gm.worlds[0].Levels.size());
  gm.CurrentWorldIndex(1);
  gm.gameMode = GameModes::ExploreMode;
  // The index runs on across worlds: if the first world had 10 levels, the second world's first
  // course would have index 10 and be reported as 11.
  gm.currentLevelInSequence() = gm.GetSequencedLevelCount(0);
  ASSERT_EQ(gm.currentLevelInSequence(), firstWorldLevels);
  InitialSceneManager::Instance->LoadInGameScene();
  ASSERT_TRUE(g.LevelReady());
  // Ends the level directly, without a shot, because the scripted pull is only known to hole the
  // first course's ball.
  InGameSceneManager::Instance->BallInTheHole(Ball::ball->position(), false);
  ASSERT_TRUE(g.StepUntil([] {
    return FinishLevelCanvas::Instance != nullptr && FinishLevelCanvas::Instance->sequenceDone();
  }));

  const auto events = g.EndAndReadEvents();
  const nlohmann::json* level = Named(events, "LevelComplete");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ((*level)["params"]["level"], firstWorldLevels + 1);
}

}  // namespace
}  // namespace golf::testing
