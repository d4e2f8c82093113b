/*
 * Checks the obstacles that run on a clock: ovens that heat and cool, cannons that turn between
 * rests, and shooters that fire bullets. The last argument of Obj is the step that sets an oven's
 * or a cannon's pace, and a step of 0 stops the cycle. The timing tests advance one frame at a
 * time, note the game time when a state changes and compare the gaps with the expected formula.
 * The cannon tests put the ball inside first, then fire it with ShootBall or with a tap, as the
 * player does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/time.hpp"
#include "play/objects/bullet.hpp"
#include "play/objects/cannon.hpp"
#include "play/objects/oven.hpp"
#include "play/objects/shooter.hpp"
#include "tests/objects/objects_fixture.hpp"

namespace golf::testing {
namespace {

std::string ReadLevelText(const std::string& name) {
  std::ifstream in(std::string(GOLF_TEST_LEVELS_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives the size of the angle in degrees without its direction, for checks where either side will
// do.
float AngleBetween(engine::Vector2 a, engine::Vector2 b) {
  return std::fabs(engine::Vector2::SignedAngle(a, b));
}

TEST(Ovens, StepZeroStaysHotAndAStepCyclesHotAndCold) {
  ObjectsGame play;
  play.Play(
      CourseWith({"#######", "#.O.o.#", "#.....#", "#.B.H.#", "#######"},
                 {{'O', Obj(kind::Oven, 0, false, 0, 0)}, {'o', Obj(kind::Oven, 0, false, 0, 1)}}));
  auto ovens = SideObjects<Oven>(play.manager());
  ASSERT_EQ(ovens.size(), 2u);
  Oven& still = *ovens[0];
  Oven& cycling = *ovens[1];
  EXPECT_EQ(still.PhaseSeconds(), 0);
  EXPECT_EQ(cycling.PhaseSeconds(), 2);  // 4 / (2 x 1)

  // Watch both for 12 seconds: one never cools; the other heats up and cools down by turns,
  // every 2 seconds, and burns only in between.
  std::vector<std::pair<double, std::string>> phases;
  bool stillCooled = false;
  // Starting from the current state keeps a phase that is already under way from being logged as a
  // change.
  std::string last = cycling.animator->currentState();
  for (int frame = 0; frame < 60 * 12; ++frame) {
    play.Step(1);
    const std::string& stillState = still.animator->currentState();
    stillCooled = stillCooled || stillState == "OvenGetCold" || stillState == "Cold";
    const std::string& now = cycling.animator->currentState();
    // Logs only the frame on which a heating or cooling state begins. Twelve seconds at two
    // seconds a phase give about six entries, and at least five are required.
    if (now != last && (now == "OvenGetHot" || now == "OvenGetCold"))
      phases.emplace_back(engine::Time::time(), now);
    last = now;
    // Heat is checked only in the two settled states, since it changes somewhere within the
    // transitions.
    if (now == "Hot") {
      EXPECT_TRUE(cycling.isHot());
    } else if (now == "Cold") {
      EXPECT_FALSE(cycling.isHot());
    }
  }
  EXPECT_FALSE(stillCooled);
  ASSERT_GE(phases.size(), 5u);
  for (size_t i = 1; i < phases.size(); ++i) {
    EXPECT_NEAR(phases[i].first - phases[i - 1].first, 2, 0.05);
    // Neighbouring entries must differ, so heating and cooling strictly take turns.
    EXPECT_NE(phases[i].second, phases[i - 1].second);
  }
  EXPECT_GT(play.CountSound("heatOven"), 2);
}

TEST(Ovens, AHotOvenBurnsTheBallAndACoolOneDoesNot) {
  ObjectsGame play;
  play.Play(CourseWith({"#######", "#.....#", "#.O...#", "#.....#", "#.B.H.#", "#######"},
                       {{'O', Obj(kind::Oven, 0, false, 0, 1)}}));
  Oven& oven = *SideObjects<Oven>(play.manager()).at(0);
  for (bool hot : {true, false}) {
    SCOPED_TRACE(hot ? "hot" : "cold");
    ASSERT_TRUE(play.StepUntil([&] { return oven.isHot() == hot; }, 5));
    // This wait and the roll below take 1.3 seconds together, less than the two-second phase of a
    // step 1 oven.
    play.StepSeconds(0.3);
    const int before = play.Count(PlayEvent::Kind::Hazard);
    ObjectsGame::Launch(play.ball(), {2.5f, 1.5f}, {0, 4});
    play.StepSeconds(1);
    // Compares with the count taken just before the launch, because hazards from the hot round
    // stay in the list.
    EXPECT_EQ(play.Count(PlayEvent::Kind::Hazard) - before, hot ? 1 : 0);
    // One in both rounds: the hot round adds the sound and the cold round must not add another.
    EXPECT_EQ(play.CountSound("ballBurnedOven"), 1);
    ASSERT_TRUE(play.StepUntilStopped());
    ObjectsGame::Launch(play.ball(), {4.5f, 1.5f});
    play.Step(2);
  }
}

const std::vector<std::string> kCannonYard = {"#########", "#.......#", "#.......#", "#...C...#",
                                              "#.......#", "#.......#", "#.B...H.#", "#########"};
// The centre of C's cell in the yard above: column 4, with four rows below it.
constexpr engine::Vector2 kCannonAt{4.5f, 4.5f};

TEST(Cannons, StepZeroNeverTurnsAndFiresAlongItsPlacedTurn) {
  ObjectsGame play;
  play.Play(CourseWith(kCannonYard, {{'C', Obj(kind::Cannon, 0, false, 90, 0)}}));
  Cannon& cannon = *SideObjects<Cannon>(play.manager()).at(0);
  play.StepSeconds(3);
  // A placed turn of 90 is clockwise, so the barrel's rotation is -90 and it points right. After
  // three seconds it has not moved.
  EXPECT_FLOAT_EQ(cannon.cannon->localRotation(), -90);

  // Lands slightly off the centre, which is close enough for the cannon to take the ball in within
  // three frames.
  ObjectsGame::Launch(play.ball(), kCannonAt + engine::Vector2{0, -0.2f});
  play.Step(3);
  ASSERT_EQ(play.ball().ballState, Ball::BallState::IntoCannon);
  // While it is held, the ball takes no part in other contacts, and the cannon knows which ball it
  // has.
  EXPECT_FALSE(play.ball().canInteract);
  EXPECT_EQ(cannon.heldBall(), &play.ball());
  EXPECT_EQ(play.CountSound("cannonEnter"), 1);

  cannon.ShootBall();
  const engine::Vector2 v = play.ball().velocity();
  EXPECT_NEAR(v.x, cannon.bulletVel, 1e-3f);
  EXPECT_NEAR(v.y, 0, 1e-3f);
  // The ball leaves from a point 0.75 ahead of the cannon's centre, at x 5.25, not from the centre
  // itself.
  EXPECT_NEAR(play.ball().position().x, kCannonAt.x + 0.75f, 1e-3f);
  EXPECT_EQ(play.ball().ballState, Ball::BallState::Moving);
  EXPECT_EQ(play.CountSound("cannonExit"), 1);
}

TEST(Cannons, AShotMidTurnLeavesAlongTheLastRestDirection) {
  ObjectsGame play;
  play.Play(CourseWith(kCannonYard, {{'C', Obj(kind::Cannon, 0, false, 0, 1)}}));
  Cannon& cannon = *SideObjects<Cannon>(play.manager()).at(0);
  ObjectsGame::Launch(play.ball(), kCannonAt + engine::Vector2{0, -0.2f});
  play.Step(3);
  ASSERT_EQ(play.ball().ballState, Ball::BallState::IntoCannon);
  // Wait for a turn to be under way.
  const engine::Vector2 rest = cannon.currentEulerAngleRef;
  // A turn covers 45 degrees, so the window from 10 to 35 catches the barrel well away from both
  // rests.
  ASSERT_TRUE(play.StepUntil(
      [&] {
        const float a = AngleBetween(cannon.cannon->up(), rest);
        return a > 10 && a < 35;
      },
      3));
  // The stored firing direction is still the old rest: it changes when a turn ends, not while it
  // runs.
  EXPECT_EQ(cannon.currentEulerAngleRef, rest);
  cannon.ShootBall();
  const engine::Vector2 v = play.ball().velocity();
  // The shot follows the stored direction, although the barrel is at least 10 degrees away from it
  // by now.
  EXPECT_LT(AngleBetween(v, rest), 0.01f);
  EXPECT_GT(AngleBetween(v, cannon.cannon->up()), 5) << "not where the barrel points now";
  ASSERT_TRUE(play.StepUntil([&] { return cannon.currentEulerAngleRef != rest; }, 2));
  // The positive sign of the angle is what shows the turn is counter-clockwise.
  EXPECT_NEAR(engine::Vector2::SignedAngle(rest, cannon.currentEulerAngleRef), 45, 0.01f)
      << "turns counter-clockwise";
}

// Rests are 4 / (8 x step) seconds apart; the faster the turn, the longer the pause.
TEST(Cannons, PauseBetweenTurnsIsTheCycleLessTheTurn) {
  struct Case {
    int32_t velocity;
    float lerf;
  };
  for (const Case& c : {Case{1, 3}, Case{1, 6}, Case{2, 3}}) {
    SCOPED_TRACE(::testing::Message() << "step " << c.velocity << ", factor " << c.lerf);
    ObjectsGame play;
    play.Play(CourseWith(kCannonYard, {{'C', Obj(kind::Cannon, 0, false, 0, c.velocity)}}));
    Cannon& cannon = *SideObjects<Cannon>(play.manager()).at(0);
    cannon.lerfVelocity = c.lerf;  // from the next turn on
    // Rests are when the firing direction changes; a turn starts when the barrel leaves its rest.
    std::vector<double> starts, stops;
    engine::Vector2 rest = cannon.currentEulerAngleRef;
    float restAngle = cannon.cannon->localRotation();
    bool turning = false;
    for (int frame = 0; frame < 60 * 4; ++frame) {
      play.Step(1);
      // A changed firing direction marks the end of a turn, so it is tested before the barrel's
      // angle. Otherwise the final step of a turn could be taken for the start of a new one.
      if (cannon.currentEulerAngleRef != rest) {
        stops.push_back(engine::Time::time());
        rest = cannon.currentEulerAngleRef;
        restAngle = cannon.cannon->localRotation();
        turning = false;
      } else if (!turning && cannon.cannon->localRotation() != restAngle) {
        starts.push_back(engine::Time::time());
        turning = true;
      }
    }
    const double step = obstacles::StepValue(cannon.rotationVel, c.velocity);
    // With a step value of 1 the cycle is 4 / 8 = 0.5 seconds. A factor of 3 makes the turn last
    // 0.333 and leaves a pause of 0.167, while a factor of 6 swaps the two.
    const double cycle = 4 / (8 * step);
    const double turn = 1 / (c.lerf * step);
    // Four starts are the fewest for which the loop below runs at all, with i at 2 and i + 1 at 3.
    ASSERT_GE(starts.size(), 4u);
    // Skip the first cycle, which ran at the template's factor.
    for (size_t i = 2; i + 1 < starts.size(); ++i) {
      // The tolerance is a little over two frames, since starts and stops are only seen at whole
      // frames of 1/60 second.
      EXPECT_NEAR(starts[i + 1] - starts[i], cycle, 0.04);
      // Stops are added in time order, so the search finds the first one at or after this start,
      // which is the end of the same turn.
      auto stop = std::lower_bound(stops.begin(), stops.end(), starts[i]);
      ASSERT_NE(stop, stops.end());
      EXPECT_NEAR(*stop - starts[i], turn, 0.04);
      EXPECT_NEAR(starts[i + 1] - *stop, cycle - turn, 0.04);
    }
  }
}

// golf sim scripts shots only; the cannon's showcase needs a tap, so it is played here.
TEST(Cannons, TheShowcaseIsHoledByAPuttIntoTheCannonAndATap) {
  ObjectsGame play;
  auto level = LevelData::FromJson(ReadLevelText("objects_cannon.json"));
  ASSERT_TRUE(level) << level.error;
  play.Play(*level.value);
  Cannon& cannon = *SideObjects<Cannon>(play.manager()).at(0);
  play.Shoot({0, 1}, 1.4f);
  ASSERT_TRUE(
      play.StepUntil([&] { return play.ball().ballState == Ball::BallState::IntoCannon; }, 5));
  EXPECT_EQ(play.ball().lastCannon, &cannon);
  play.StepSeconds(0.5);
  // The player's tap: a press while the ball is inside.
  dynamic_cast<PlayerBall&>(play.ball()).OnPointerDown();
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hole) > 0; }, 5));
  // The tap that fires the cannon is not a stroke, so only the putt counts.
  EXPECT_EQ(play.manager().strokes, 1);
}

TEST(Shooters, BulletsFlyOverTriggersAndVanishOnTheFirstSolidThing) {
  ObjectsGame play;
  play.Play(CourseWith(
      {"##########", "#........#", "#S.::~L..#", "#........#", "#.B....H.#", "##########"},
      {{'S', Obj(kind::Shooter, 0, false, 90)}, {'L', Obj(kind::Lever, 3)}}));
  Shooter& shooter = *SideObjects<Shooter>(play.manager()).at(0);
  // The weak reference tells when a bullet has been destroyed. The raw pointer serves only as a
  // key after that and is not followed.
  std::map<Bullet*, engine::Weak<Bullet>> alive;
  std::map<Bullet*, float> lastX;
  std::vector<float> vanishedAt;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    play.Step(1);
    for (auto* b : shooter.gameObject().GetComponentsInChildren<Bullet>()) {
      alive.emplace(b, engine::Weak<Bullet>(b));
      // Overwritten every frame, so when a bullet disappears this holds the last place it was
      // seen.
      lastX[b] = b->transform().position().x;
    }
    for (auto it = alive.begin(); it != alive.end();) {
      if (it->second) {
        ++it;
        continue;
      }
      vanishedAt.push_back(lastX[it->first]);
      lastX.erase(it->first);
      // erase returns the next entry, so the loop moves on without using an iterator that is no
      // longer valid.
      it = alive.erase(it);
    }
  }
  ASSERT_GE(vanishedAt.size(), 2u);
  // The lever in column 6 lies in the bullets' path. One that stopped there would vanish near x 6
  // and fail this.
  for (float x : vanishedAt) EXPECT_GT(x, 8.6f) << "gone only at the right wall (x 9)";
  EXPECT_EQ(play.Count(PlayEvent::Kind::Hazard), 0);
  // Bullets that hit the wall are really removed: only the few still in flight may remain after
  // five seconds.
  EXPECT_LE(alive.size(), 2u);

  // A ball in the line of fire is sent back, and the bullet is spent on it.
  const engine::Vector2 from = play.ball().position();
  // Puts the ball on the shooter's own row, y 3.5, to the right of its muzzle.
  ObjectsGame::Launch(play.ball(), {4.5f, 3.5f});
  play.ball().lastShootPoint = from;
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hazard) > 0; }, 3));
  EXPECT_NEAR(play.ball().position().x, from.x, 1e-4f);
  EXPECT_NEAR(play.ball().position().y, from.y, 1e-4f);
}

}  // namespace
}  // namespace golf::testing
