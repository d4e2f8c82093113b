// The in-game canvas's golfer and power-up feedback in a real level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/character.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

// Two of each power-up, so a test can use one of both kinds without meeting the buy window and
// still see the count go down.
MenuGame StockedGame() {
  return MenuGame([](SaveData& s) {
    s.totalPowerupRewinder = 2;
    s.totalPowerupTrajectory = 2;
  });
}

// The golfer at an anchor of the canvas.
Character* GolferAt(engine::GameObject* anchor) {
  // A missing anchor and an anchor without a golfer both give null, so the caller's assertion
  // reports the problem before anything is dereferenced.
  if (anchor == nullptr) return nullptr;
  auto golfers = anchor->GetComponentsInChildren<Character>(true);
  return golfers.empty() ? nullptr : golfers.front();
}

TEST(InGameCanvas, TheGolferSwingsTheEquippedClub) {
  // Solo and battle levels place the player's golfer at different anchors, so the test runs in
  // both. Each pass builds its own game, which keeps the first mode's state out of the second.
  for (GameModes mode : {GameModes::ExploreMode, GameModes::VersusMode}) {
    SCOPED_TRACE(mode == GameModes::VersusMode ? "battle" : "solo");
    MenuGame game = StockedGame();
    ASSERT_TRUE(game.MenuReady());
    game.gm().gameMode = mode;
    game.gm().playerData.battlesPlayed = 2;
    game.gm().WorldIndexToPlayVersusLevel = 0;
    game.gm().currentLevelRelative = 0;
    game.app.LoadSceneImmediate("InGameScene");
    ASSERT_TRUE(game.LevelReady());
    CanvasManager& canvas = *CanvasManager::Instance;
    Character* golfer =
        GolferAt(mode == GameModes::VersusMode ? canvas.player1Anchor : canvas.characterAnchor);
    ASSERT_NE(golfer, nullptr);
    ASSERT_NE(golfer->clubImage, nullptr);
    // Compared with the club the manager reports as current, so the test does not depend on which
    // club a new player holds.
    EXPECT_EQ(golfer->clubImage->sprite, game.gm().CurrentClub().clubSprite);
    auto* animator = golfer->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->currentState(), "Playing");
    // Playing, the club moves: it is not a still picture.
    float turned = 0;
    const float first = golfer->clubImage->transform().localRotation();
    // Keeps the largest distance from the first angle, because a single later sample could catch
    // the club back where it started. With a first angle of 10, samples of 50 and then 12 give 40
    // and 2, and 40 is kept.
    for (int frame = 0; frame < 150; ++frame) {
      game.Step(1);
      turned = std::max(turned, std::fabs(golfer->clubImage->transform().localRotation() - first));
    }
    EXPECT_GT(turned, 30);
    if (mode == GameModes::VersusMode) {
      EXPECT_NE(GolferAt(canvas.player2Anchor), nullptr) << "and the opponent's";
    }
  }
}

TEST(InGameCanvas, UsingAPowerupPlaysItsClipOnTheFeedback) {
  MenuGame game = StockedGame();
  ASSERT_TRUE(game.MenuReady());
  game.gm().currentLevelInSequence() = 0;
  game.app.LoadSceneImmediate("InGameScene");
  ASSERT_TRUE(game.LevelReady());
  CanvasManager& canvas = *CanvasManager::Instance;
  InGameSceneManager& scene = *InGameSceneManager::Instance;
  ASSERT_NE(canvas.feedbackAnimator, nullptr);
  struct Case {
    const char* clip;
    const char* icon;
  };
  // The rewinder needs a stroke to take back.
  scene.ShootTheBall();
  // The rewinder goes first, while the stroke just played is there to be taken back.
  for (const Case& c : {Case{"UseRewinder", "art/ui/icons/powerup_rewinder.png"},
                        Case{"UseTrajectory", "art/ui/icons/powerup_trajectory.png"}}) {
    SCOPED_TRACE(c.clip);
    if (std::string(c.clip) == "UseRewinder")
      scene.UsePowerUpRewinder();
    else
      scene.UsePowerUpTrajectory();
    // One frame lets the canvas and its animator take up the request before they are checked.
    game.Step(1);
    EXPECT_TRUE(canvas.powerupFeedback->activeSelf());
    EXPECT_EQ(canvas.feedbackAnimator->currentState(), c.clip);
    EXPECT_EQ(canvas.feedbackIcon->sprite, c.icon);
    // Turns the notice time into frames at 60 a second and adds two to get past the end; 1.5
    // seconds would make 90 + 2 = 92. The notice has to be gone before the next case, or its
    // visible check would be met by the old one.
    game.Step(static_cast<long>(CanvasManager::kNoticeSeconds * 60) + 2);
    EXPECT_FALSE(canvas.powerupFeedback->activeSelf());
  }
  // One of the two in stock was used of each kind.
  EXPECT_EQ(game.gm().totalPowerupRewinder(), 1);
  EXPECT_EQ(game.gm().totalPowerupTrajectory(), 1);
}

}  // namespace
}  // namespace golf::testing
