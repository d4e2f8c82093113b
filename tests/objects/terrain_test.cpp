/*
 * Checks the obstacles that move the ball or give way to it: vortices, running belts, breakable
 * blocks and coins, and how the player's and the opponent's sides are kept apart. Most tests place
 * one object, launch the ball at or near it, let the game run and look at where the ball ended up.
 * The versus tests act with the opponent's ball first, while the sound list is still free of the
 * sounds they check, and only then repeat the moves with the player's.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider2d.hpp"
#include "play/objects/brakeble_block.hpp"
#include "play/objects/coin.hpp"
#include "play/objects/floor_light_switch.hpp"
#include "play/objects/running_machine.hpp"
#include "play/objects/vortex.hpp"
#include "tests/objects/objects_fixture.hpp"

namespace golf::testing {
namespace {

TEST(Vortices, PullABallOverThemToTheCentreAndLeaveOthersAlone) {
  ObjectsGame play;
  play.Play(CourseWith({"#########", "#.......#", "#.......#", "#...V...#", "#.......#",
                        "#.......#", "#.B...H.#", "#########"},
                       {{'V', Obj(kind::Vortex)}}));
  const engine::Vector2 centre = SideObjects<Vortex>(play.manager()).at(0)->transform().position();
  // Starts about 1.04 from the centre, at rest, so any movement comes from the vortex.
  ObjectsGame::Launch(play.ball(), centre + engine::Vector2{1.0f, 0.3f});
  play.StepSeconds(4);
  EXPECT_LT(engine::Vector2::Distance(play.ball().position(), centre), 0.15f);

  // This point is about 4.2 from the centre, and the ball must not drift at all.
  ObjectsGame::Launch(play.ball(), {1.5f, 1.5f});  // well outside its reach
  play.StepSeconds(1);
  EXPECT_LT(engine::Vector2::Distance(play.ball().position(), {1.5f, 1.5f}), 1e-3f);
}

TEST(RunningMachines, PushAlongTheirTurnToTheBeltSpeedAndOddTurnsPushRight) {
  struct Case {
    int32_t rotation;
    engine::Vector2 direction;
  };
  // Turns run clockwise from the right, so 90 pushes down and 270 pushes up. 45 is not a quarter
  // turn and falls back to pushing right.
  const Case cases[] = {{0, {1, 0}}, {45, {1, 0}}, {90, {0, -1}}, {180, {-1, 0}}, {270, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    ObjectsGame play;
    play.Play(CourseWith({"#########", "#.......#", "#.......#", "#...M...#", "#.......#",
                          "#.......#", "#.B...H.#", "#########"},
                         {{'M', Obj(kind::RunningMachine, 2, false, c.rotation)}}));
    RunningMachine& belt = *SideObjects<RunningMachine>(play.manager()).at(0);
    EXPECT_EQ(belt.direction, c.direction);
    const engine::Vector2 start = belt.transform().position();
    ObjectsGame::Launch(play.ball(), start);
    float fastest = 0;
    // The speed is sampled every frame for two seconds because the ball can leave the belt and
    // slow down before the end.
    for (int frame = 0; frame < 120; ++frame) {
      play.Step(1);
      fastest = std::max(fastest, play.ball().speed());
    }
    const engine::Vector2 moved = play.ball().position() - start;
    // The ball starts at the centre, half a unit from the belt's edge, so 0.8 means it was carried
    // off the belt.
    EXPECT_GT(engine::Vector2::Dot(moved, c.direction), 0.8f);
    // Measures drift across the belt. For the direction (0, -1) the other vector is (-1, 0), so
    // this is the sideways movement in x.
    EXPECT_LT(std::fabs(engine::Vector2::Dot(moved, {c.direction.y, -c.direction.x})), 0.01f);
    EXPECT_NEAR(fastest, belt.maxVelocity, 0.1f) << "the belt's speed, never more";
  }
}

TEST(RunningMachines, AnOffBeltLeavesTheBallAlone) {
  ObjectsGame play;
  // For a belt, isActive set to true means off.
  play.Play(CourseWith({"#######", "#.....#", "#..M..#", "#.....#", "#.B.H.#", "#######"},
                       {{'M', Obj(kind::RunningMachine, 0, true)}}));
  RunningMachine& belt = *SideObjects<RunningMachine>(play.manager()).at(0);
  ObjectsGame::Launch(play.ball(), belt.transform().position());
  play.StepSeconds(1);
  EXPECT_LT(play.ball().speed(), 1e-3f);
  belt.ChangeState();
  play.StepSeconds(1);
  // The belt fills x 3 to 4, so once switched on it must carry the ball out past its right edge.
  EXPECT_GT(play.ball().position().x, 4.0f);
}

TEST(BreakableBlocks, GiveWayAfterOneHit) {
  ObjectsGame play;
  play.Play(CourseWith({"#####", "#...#", "#.Y.#", "#...#", "#.B.#", "#####"},
                       {{'Y', Obj(kind::BrakebleBlock)}}));
  BrakebleBlock& block = *SideObjects<BrakebleBlock>(play.manager()).at(0);
  ObjectsGame::Launch(play.ball(), {2.5f, 1.5f}, {0, 5});
  ASSERT_TRUE(play.StepUntilStopped());
  // The block's lower face is at y 3. It breaks on this hit but still turns the ball back.
  EXPECT_LT(play.ball().position().y, 3.0f) << "the first hit bounces";
  EXPECT_TRUE(block.broken());
  // The collider goes at once, while the glow stays visible until its animation has finished.
  EXPECT_FALSE(block.boxCollider->enabled());
  play.StepSeconds(1);
  EXPECT_FALSE(block.glowRenderer->enabled()) << "the field is gone once the animation ends";
  EXPECT_EQ(play.CountSound("forceFieldOff"), 1);
  ObjectsGame::Launch(play.ball(), {2.5f, 1.5f}, {0, 3.6f});
  ASSERT_TRUE(play.StepUntilStopped());
  // The block's centre is at y 3.5, so the ball has entered the cell that stopped it before.
  EXPECT_GT(play.ball().position().y, 3.5f) << "then the ball rolls through";
}

// Both sides play alike; only the player's side makes sounds.
TEST(Sides, ObstaclesActOnBothBallsAndOnlyThePlayersSideIsHeard) {
  ObjectsGame play;
  play.Play(
      CourseWith({"#########", "#.......#", "#.X.F.Y.#", "#.......#", "#.B...H.#", "#########"},
                 {{'X', Obj(kind::Spikes)},
                  {'F', Obj(kind::FloorLightSwitch, 1)},
                  {'Y', Obj(kind::BrakebleBlock)}}),
      GameModes::VersusMode);
  // The opponent's course is the same one shifted along x, so adding the offset to a player's
  // position gives the matching cell.
  const float offset = play.manager().OpponentOffset();
  ASSERT_NE(Ball::remoteBall, nullptr);
  Ball& theirs = *Ball::remoteBall;
  // The opponent's ball over its spikes, its switch and into its block.
  for (engine::Vector2 at : {engine::Vector2{2.5f, 3.5f}, engine::Vector2{4.5f, 3.5f}}) {
    // Launch sets position, velocity and state afresh, so it does not matter that the spikes have
    // just sent this ball back.
    ObjectsGame::Launch(theirs, {at.x + offset, at.y});
    play.Step(4);
  }
  ObjectsGame::Launch(theirs, {6.5f + offset, 2.2f}, {0, 5});
  play.StepSeconds(1.5);
  // Hazard events from both balls land in one list, and isRemote tells them apart.
  int remoteHazards = 0;
  for (const PlayEvent& e : play.events)
    remoteHazards += e.kind == PlayEvent::Kind::Hazard && e.isRemote;
  EXPECT_EQ(remoteHazards, 1);
  EXPECT_TRUE(SideObjects<FloorLightSwitch>(play.manager(), true).at(0)->isOn);
  EXPECT_TRUE(SideObjects<BrakebleBlock>(play.manager(), true).at(0)->broken());
  // The player's switch and block stand in the same cells of the other copy and must be untouched.
  EXPECT_FALSE(SideObjects<FloorLightSwitch>(play.manager()).at(0)->isOn);
  EXPECT_FALSE(SideObjects<BrakebleBlock>(play.manager()).at(0)->broken());
  for (const char* sound : {"ballDestroyed", "floorButton", "forceFieldOff"})
    EXPECT_EQ(play.CountSound(sound), 0) << sound;

  // The same three moves with the player's ball. Each sound was at zero until now, so a count of
  // one belongs to this side.
  for (engine::Vector2 at : {engine::Vector2{2.5f, 3.5f}, engine::Vector2{4.5f, 3.5f}}) {
    ObjectsGame::Launch(play.ball(), at);
    play.Step(4);
  }
  ObjectsGame::Launch(play.ball(), {6.5f, 2.2f}, {0, 5});
  play.StepSeconds(1.5);
  EXPECT_EQ(play.CountSound("ballDestroyed"), 1);
  EXPECT_EQ(play.CountSound("floorButton"), 1);
  EXPECT_EQ(play.CountSound("forceFieldOff"), 1);
}

TEST(Coins, TheOpponentTakesOnlyItsOwnCopyAndItNeverCounts) {
  ObjectsGame play;
  play.Play(CourseWith({"#######", "#.....#", "#..$..#", "#.....#", "#.B.H.#", "#######"},
                       {{'$', Obj(kind::Coin)}}),
            GameModes::VersusMode);
  InGameSceneManager& m = play.manager();
  // Both sides have a coin object, but the total the player can collect leaves out the opponent's.
  EXPECT_EQ(m.coinsInScene, 1) << "the player's copy only";
  const float offset = m.OpponentOffset();
  ObjectsGame::Launch(*Ball::remoteBall, {3.5f + offset, 3.5f});
  play.StepSeconds(1);
  EXPECT_TRUE(SideObjects<Coin>(m, true).empty()) << "the opponent's star is gone";
  ASSERT_EQ(SideObjects<Coin>(m).size(), 1u);
  EXPECT_FALSE(SideObjects<Coin>(m).at(0)->taken());
  EXPECT_EQ(m.collectedCoins, 0);
  EXPECT_EQ(play.CountSound("coinCollected"), 0);

  // The player's coin is still there to take after the opponent's is gone, and this one is counted
  // and heard.
  ObjectsGame::Launch(play.ball(), {3.5f, 3.5f});
  play.StepSeconds(1);
  EXPECT_TRUE(SideObjects<Coin>(m).empty());
  EXPECT_EQ(m.collectedCoins, 1);
  EXPECT_EQ(play.CountSound("coinCollected"), 1);
}

}  // namespace
}  // namespace golf::testing
