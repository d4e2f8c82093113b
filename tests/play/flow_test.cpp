/*
 * Plays whole attempts on one small straight course, frame by frame, and checks what they leave
 * behind: results and saves, restarts, interstitials, powerups, the battle countdown, the time
 * scale, the replay and the shake. PlayGame starts the scene and records play events and
 * interstitials, while Seams() callbacks stand in for screens and analytics. Where only the
 * outcome matters, a test writes the manager's counters or calls BallInTheHole itself. A reload, a
 * rolling ball or a countdown needs frames to pass, so the game is stepped before such results are
 * read.
 */
#include <gtest/gtest.h>

#include "core/quest_type.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/text.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/shake_effect.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;

// Top row first, so y runs from 7 down to 0: the hole's centre is (2.5, 6.5) and the ball starts
// at (2.5, 1.5). A shot straight up at force 2.5 holes out.
const std::vector<std::string> kStraight = {"#####", "#.H.#", "#...#", "#...#",
                                            "#...#", "#...#", "#.B.#", "#####"};

TEST(Results, ParAndCoinsOfAnAttempt) {
  struct Case {
    int32_t par, strokes, coins, collected;
    bool gotPar, allCoins;
  };
  // Par holds when strokes <= par, so 4 on par 3 misses it. The coin flag holds when the taken
  // count reaches the scene's count, so 1 of 2 fails and 0 of 0 passes.
  const Case cases[] = {
      {3, 3, 0, 0, true, true},  // par exactly; a level without coins counts as all taken
      {3, 4, 0, 0, false, true},
      {3, 2, 2, 1, true, false},
      {3, 3, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    PlayGame play;
    play.Start(Course(kStraight, c.par));
    play.Step(2);
    auto& m = play.manager();
    // The attempt is not played: its counters are written straight into the manager, which then
    // judges them as if the ball had gone in.
    m.strokes = c.strokes;
    m.coinsInScene = c.coins;
    m.collectedCoins = c.collected;
    // Starts at -1 so that a report of 0 stars can be told from no report at all.
    int32_t stars = -1;
    SetQuestSink([&](int32_t value, QuestType type) {
      if (type == QuestType::CollectStars) stars = value;
    });
    m.CompletExploreLevel();
    // The sink holds a reference to this round's stars, so it is emptied before that variable goes
    // out of scope.
    SetQuestSink({});
    EXPECT_EQ(m.thisLevelPerformance.levelState, 2);
    EXPECT_EQ(m.thisLevelPerformance.gotPar, c.gotPar) << c.par << " in " << c.strokes;
    // The performance's collectedCoins is a yes or no for all the coins, while the manager's is a
    // count. The quest gets the count: 1 of 2 gives false here and 1 star below.
    EXPECT_EQ(m.thisLevelPerformance.collectedCoins, c.allCoins) << c.collected << "/" << c.coins;
    EXPECT_EQ(stars, c.collected);
  }
}

TEST(Results, HolingOutSavesTheLevelAndOpensTheNextOne) {
  PlayGame play;
  LevelData first = Course(kStraight, 1);
  first.id = "first-level-id-0000000";
  LevelData second = Course(kStraight);
  second.id = "second-level-id-000000";
  play.Start(first);
  // Finishing must find a next level, so the world's list is replaced with these two after Start
  // and before the shot.
  play.gm->worlds.at(0).Levels = {first, second};
  const int32_t coins = play.gm->totalCoins();
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({0, 1}, 2.5f);
  ASSERT_TRUE(
      play.StepUntil([&] { return play.manager().thisLevelPerformance.levelState == 2; }, 6));
  // Counted and stored as the level is done, with no finish screen to wait for.
  ASSERT_TRUE(play.manager().levelResult.has_value());
  EXPECT_EQ(play.manager().levelResult->coinsEarned(), 300);
  EXPECT_EQ(play.gm->totalCoins(), coins + 300);
  EXPECT_NE(play.game.app->prefs().GetString("SavedData").find(first.id), std::string::npos);
  SavedLevelData* saved = play.gm->GetSavedLevelData(first);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->levelState, 2);
  EXPECT_TRUE(saved->gotPar);
  EXPECT_TRUE(saved->collectedCoins);
  // levelState 2 is a finished level and 1 is one that is open but not finished. The second level
  // is still at 1, which is why the world is not complete.
  EXPECT_EQ(play.gm->GetSavedLevelData(second)->levelState, 1);
  EXPECT_FALSE(play.gm->GetSavedWorldData(0)->comleted);
}

TEST(Results, TheLastLevelCompletesTheWorldOnceAndResultsNeverGoBack) {
  PlayGame play;
  int reported = 0;
  Seams().analyticsCompleteWorld = [&](int32_t) { ++reported; };
  LevelData only = Course(kStraight);
  only.id = "only-level-id-00000000";
  play.Start(only);
  play.Step(2);
  auto& m = play.manager();
  m.thisLevelPerformance.gotPar = true;
  m.thisLevelPerformance.collectedCoins = true;
  m.SaveSceneStats();
  const int32_t coins = play.gm->totalCoins();
  m.thisLevelPerformance.gotPar = false;  // a worse second attempt
  m.thisLevelPerformance.collectedCoins = false;
  m.SaveSceneStats();
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(play.gm->totalCoins(), coins) << "nothing new, nothing paid";
  EXPECT_TRUE(play.gm->GetSavedWorldData(0)->comleted);
  // The second save carried false for both flags, yet the stored record keeps true: a later, worse
  // save does not lower a result.
  EXPECT_TRUE(play.gm->GetSavedLevelData(only)->gotPar);
  EXPECT_TRUE(play.gm->GetSavedLevelData(only)->collectedCoins);
  // The save went to the preferences.
  EXPECT_NE(play.game.app->prefs().GetString("SavedData").find("only-level-id"), std::string::npos);
}

TEST(Flow, NextSceneOnTheLastLevelOfTheLastWorldStaysThereAndGoesHome) {
  PlayGame play;
  const int32_t last = static_cast<int32_t>(play.gm->worlds.size()) - 1;
  play.gm->gameMode = GameModes::ExploreMode;
  play.gm->CurrentWorldIndex(last);
  const int32_t levels = static_cast<int32_t>(play.gm->worlds.back().Levels.size());
  play.gm->currentLevelInSequence() = play.gm->GetSequencedLevelCount(levels - 1);
  play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  play.Step(2);
  play.manager().NextScene();
  EXPECT_EQ(play.gm->CurrentWorldIndex(), last);
  EXPECT_EQ(play.gm->sceneToLoad, "InitialScene");
}

TEST(Flow, StrokesCountOnTheCanvasAndTheLimitEndsTheAttemptThenRestarts) {
  PlayGame play;
  play.Start(Course(kStraight, 2, 2));
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({1, 0}, 1);
  EXPECT_EQ(CanvasManager::Instance->strokesLabel->text(), "1/2");
  ASSERT_TRUE(play.StepUntilStopped());
  EXPECT_TRUE(CanvasManager::Instance->lastStroke->activeSelf());  // one stroke left
  play.Shoot({-1, 0}, 1);
  EXPECT_EQ(CanvasManager::Instance->strokesLabel->text(), "2/2");
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::EndOfStrokes) == 1; }, 5));
  const double endedAt = engine::Time::time();
  // The scene loads again: a fresh attempt.
  ASSERT_TRUE(play.StepUntil([&] { return play.manager().strokes == 0; }, 4));
  // The restart comes about 2 s after the strokes run out; the stroke count returning to 0 marks
  // the reloaded scene.
  EXPECT_NEAR(engine::Time::time() - endedAt, 2, 0.1);
  EXPECT_EQ(play.manager().strokes, 0);
}

// Play tells what happens through its events, whoever listens: with no canvas in the scene the
// attempt plays on and its news comes in order.
TEST(Flow, PlayTellsTheAttemptWithoutKnowingWhoListens) {
  PlayGame play({}, false);
  play.Start(Course(kStraight, 2, 2));
  ASSERT_TRUE(play.StepUntilReady());
  EXPECT_EQ(CanvasManager::Instance, nullptr);
  play.Shoot({1, 0}, 1);
  ASSERT_TRUE(play.StepUntilStopped());
  play.manager().PauseGame();
  play.manager().ResumeGame();
  play.manager().UsePowerUpRewinder();

  using Kind = PlayEvent::Kind;
  std::vector<Kind> kinds;
  for (const PlayEvent& e : play.events) kinds.push_back(e.kind);
  // Compared as a whole list, so a missing, repeated or misplaced event fails. LastStroke follows
  // Stop because 1 of the 2 strokes is used when the ball comes to rest.
  const std::vector<Kind> expected = {Kind::Opening, Kind::Banner,  Kind::Shot,
                                      Kind::Stroke,  Kind::Stop,    Kind::LastStroke,
                                      Kind::Paused,  Kind::Resumed, Kind::PowerupUsed};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(play.First(Kind::Opening)->mode, GameModes::ExploreMode);
  const PlayEvent& banner = *play.First(Kind::Banner);
  EXPECT_EQ(banner.levelName, "Test course");
  EXPECT_EQ(banner.strokes, 2);
  EXPECT_EQ(banner.par, 2);
  EXPECT_FLOAT_EQ(play.First(Kind::Shot)->force, 1);
  EXPECT_EQ(play.First(Kind::PowerupUsed)->powerup, Powerup::Rewinder);
}

TEST(Flow, NoInterstitialAfterALostAttemptButAfterAPlainRestart) {
  PlayGame play;
  // Both values are set so that interstitials are allowed. The last restart does show one, so the
  // empty lists before it come from the kind of restart.
  play.gm->playerData.battlesPlayed = 2;
  play.gm->isUnlockedInterstitial() = true;
  play.Start(Course(kStraight, 1, 1));
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({1, 0}, 1);
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::EndOfStrokes) == 1; }, 5));
  ASSERT_TRUE(play.StepUntil([&] { return play.manager().strokes == 0; }, 4));
  EXPECT_TRUE(play.interstitials.empty());

  play.Step(2);
  play.manager().RestartSceneWithoutAds();
  play.Step(2);
  EXPECT_TRUE(play.interstitials.empty());

  play.manager().RestartScene();
  play.Step(2);
  ASSERT_EQ(play.interstitials.size(), 1u);
  EXPECT_EQ(play.interstitials[0], "ExploreMode");
}

TEST(Flow, BattlesShowAnInterstitialOnlyAfterAWin) {
  for (int32_t wins : {0, 1}) {
    PlayGame play;
    play.gm->isUnlockedInterstitial() = true;
    play.gm->winSequence() = wins;
    play.Start(Course(kStraight), GameModes::VersusMode);
    play.Step(2);
    play.manager().RestartScene();
    play.Step(2);
    EXPECT_EQ(play.interstitials.size(), wins > 0 ? 1u : 0u);
    if (wins > 0) {
      EXPECT_EQ(play.interstitials[0], "VersusMode");
    }
  }
}

// Each test starts with 3 rewinders and a ball ready to be shot; a fatal failure in SetUp keeps
// the test body from running. The limit of 9 strokes is well above the 3 shots of the longest
// test, so it does not interfere.
class RewinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play.gm->totalPowerupRewinder() = 3;
    play.Start(Course(kStraight, 3, 9));
    ASSERT_TRUE(play.StepUntilReady());
  }
  void ShootAndStop() {
    play.Shoot({1, 0.2f}, 1);
    play.Step(2);
    ASSERT_TRUE(play.StepUntilStopped());
  }
  PlayGame play;
};

TEST_F(RewinderTest, NotBeforeTheFirstStroke) {
  play.manager().UsePowerUpRewinder();
  EXPECT_EQ(play.gm->totalPowerupRewinder(), 3);
  EXPECT_EQ(play.manager().strokes, 0);
}

// Strokes go 1, 2, back to 1, then 2 and back to 1, while the stock goes 3, 2, 1. The refused call
// in the middle changes neither, and it is a new shot that allows the next rewind.
TEST_F(RewinderTest, TakesBackTheStrokeAndTheBallOnceAShot) {
  const Vector2 start = play.ball().position();
  ShootAndStop();
  const Vector2 second = play.ball().position();
  ShootAndStop();
  ASSERT_EQ(play.manager().strokes, 2);

  play.manager().UsePowerUpRewinder();
  EXPECT_EQ(play.manager().strokes, 1);
  EXPECT_EQ(play.gm->totalPowerupRewinder(), 2);
  EXPECT_EQ(play.ball().position(), second);
  EXPECT_TRUE(play.ball().usedRewinder);

  play.manager().UsePowerUpRewinder();  // the same shot: refused
  EXPECT_EQ(play.manager().strokes, 1);
  EXPECT_EQ(play.gm->totalPowerupRewinder(), 2);
  EXPECT_EQ(play.ball().position(), second);

  play.Step(3);
  EXPECT_TRUE(play.ball().canBeShooted);
  ShootAndStop();  // a new shot may be taken back again
  play.manager().UsePowerUpRewinder();
  EXPECT_EQ(play.manager().strokes, 1);
  EXPECT_EQ(play.gm->totalPowerupRewinder(), 1);
  EXPECT_EQ(play.ball().position(), second);
  // Had the first shot not moved the ball, the position checks above would prove nothing.
  EXPECT_NE(start, second);
}

TEST_F(RewinderTest, WhileRollingTheBallStopsAtItsShotPointAndIsReadyAgain) {
  const Vector2 start = play.ball().position();
  play.Shoot({0, 1}, 1.5f);
  play.Step(10);
  // Makes sure the ball is really rolling, or this would only repeat the case of a ball at rest.
  ASSERT_GT(play.ball().speed(), 0.5f);
  play.manager().UsePowerUpRewinder();
  play.Step(3);
  EXPECT_EQ(play.ball().position(), start);
  EXPECT_TRUE(play.ball().canBeShooted);
  EXPECT_EQ(play.manager().strokes, 0);
}

TEST(Trajectory, UsedOncePerShotFromStock) {
  PlayGame play;
  play.gm->totalPowerupTrajectory() = 1;
  play.Start(Course(kStraight));
  ASSERT_TRUE(play.StepUntilReady());
  play.manager().UsePowerUpTrajectory();
  EXPECT_TRUE(play.ball().powerupBallTrajectory);
  EXPECT_EQ(play.gm->totalPowerupTrajectory(), 0);
  play.manager().UsePowerUpTrajectory();  // none left, and already on
  EXPECT_EQ(play.gm->totalPowerupTrajectory(), 0);
  play.Shoot({0, 1}, 1);
  EXPECT_FALSE(play.ball().powerupBallTrajectory);
}

TEST(Battle, TheFirstToHoleGivesTheOtherFifteenSeconds) {
  struct Case {
    bool remoteFollows;
    double finishedBy;
  };
  // When the opponent follows after 30 frames, half a second, the battle ends within 3 s. When
  // nobody follows, it ends between 14.9 and 16.5 s, which brackets the 15 s countdown.
  for (const Case c : {Case{true, 3}, Case{false, 16.5}}) {
    PlayGame play;
    int shown = 0;
    Seams().showFinishVersusScreen = [&] { ++shown; };
    play.Start(Course(kStraight), GameModes::VersusMode);
    play.Step(2);
    auto& m = play.manager();
    const double start = engine::Time::time();
    m.BallInTheHole({2.5f, 6.5f}, false);
    EXPECT_TRUE(m.finishCountdownRunning());
    EXPECT_TRUE(m.finishFirst);
    play.Step(30);
    if (c.remoteFollows) m.BallInTheHole({52.5f, 6.5f}, true);
    ASSERT_TRUE(play.StepUntil([&] { return shown > 0; }, 20));
    EXPECT_LT(engine::Time::time() - start, c.finishedBy);
    if (!c.remoteFollows) {
      EXPECT_GT(engine::Time::time() - start, 14.9);
    }
    EXPECT_TRUE(m.timeFinished);
    // 17 s more outlast the 15 s countdown, so one left running after the opponent's finish would
    // show the screen a second time.
    play.Step(60 * 17);
    EXPECT_EQ(shown, 1);
  }
}

TEST(Pause, PauseFreezesTheGameAndFastModeSpeedsItUp) {
  PlayGame play;
  play.Start(Course(kStraight));
  play.Step(2);
  auto& m = play.manager();
  // The time scale is one static value, so each change has to be undone: pause goes to 0 and back
  // to 1, fast mode to 10 and back to 1.
  m.PauseGame();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(CanvasManager::Instance->pauseScreen->activeSelf());
  m.ResumeGame();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(CanvasManager::Instance->pauseScreen->activeSelf());
  m.SetGameFast();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 10);
  EXPECT_TRUE(m.isGameFast);
  m.CancelGameFast();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

TEST(Replay, ShowsTheAttemptAgainWithoutFinishingItTwice) {
  PlayGame play;
  bool showing = false;
  int opened = 0, hidden = 0;
  Ball* replayed = nullptr;
  // The seams stand in for the replay viewer: the manager hands over the ball to show and asks
  // attemptReplayShowing whether the viewer is still up. Setting showing to false further down is
  // what ends the replay.
  Seams().showAttemptReplay = [&](Ball& b) {
    replayed = &b;
    showing = true;
  };
  Seams().attemptReplayShowing = [&] { return showing; };
  Seams().openFinishLevelScreen = [&] { ++opened; };
  Seams().hideFinishLevelScreen = [&] { ++hidden; };
  play.Start(Course(kStraight, 2, 1));  // holed on the last allowed stroke
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({0, 1}, 2.5f);
  ASSERT_TRUE(play.StepUntil([&] { return opened == 1; }, 6));
  // A copy, because the replay rebuilds the level and the result is compared again at the end.
  const SavedLevelData result = play.manager().thisLevelPerformance;

  play.manager().ViewReplay();
  EXPECT_TRUE(play.manager().isReplay);
  EXPECT_EQ(hidden, 1);
  play.Step(15);  // past the new ball's first 0.2 s
  ASSERT_NE(replayed, nullptr);
  EXPECT_EQ(replayed, Ball::ball);  // the rebuilt level's ball
  // A replayed stroke that stops short does not end the attempt again...
  replayed->lastShootPoint = replayed->position();
  replayed->canBeShooted = false;
  replayed->Shoot({0, {1, 0.3f}, 0.5f});
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Stop) == 1; }, 5));
  // The limit is 1 stroke, so in a normal attempt a ball that stops short would end it here.
  EXPECT_EQ(play.Count(PlayEvent::Kind::EndOfStrokes), 0);
  // ...and holing out again plays the celebration, but makes no second result.
  replayed->TeleportBall({2.5f, 1.5f});
  replayed->Shoot({0, {0, 1}, 2.5f});
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hole) == 2; }, 5));
  play.Step(120);
  EXPECT_EQ(opened, 1);
  showing = false;
  play.Step(2);
  // The end of the viewer, not the second hole, brings the finish screen back, with the first
  // result and stroke count intact.
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(play.manager().isReplay);
  EXPECT_EQ(play.manager().thisLevelPerformance, result);
  EXPECT_EQ(play.manager().strokes, 1);
}

TEST(Shake, ShakesAboutItsOriginAndSettlesBack) {
  PlayGame play;
  play.Start(Course(kStraight));
  play.Step(2);
  ShakeEffect* shake = ShakeEffect::shake;
  ASSERT_NE(shake, nullptr);
  const engine::Vector3 origin = shake->transform().localPosition();
  shake->Shake(0.2f);
  play.Step(2);
  EXPECT_NE(shake->transform().localPosition(), origin);
  shake->Shake(0.1f);  // a second shake mid-way keeps the first origin
  play.Step(60);
  EXPECT_FLOAT_EQ(shake->intensity(), 0);
  // Exactly the first origin: had the second shake taken the displaced position as its origin, the
  // object would settle off its place.
  EXPECT_EQ(shake->transform().localPosition(), origin);
}

}  // namespace
}  // namespace golf::testing
