/*
 * Follows a shot from the pull of a finger to the place where the ball rests. The first two tests
 * call the direction and arrow arithmetic directly. The later ones enter either through scripted
 * touches, which go from screen points to a pull, a strength and a shot, or through Shoot, which
 * starts at the release. Scripted touches are only queued, so frames must be stepped before their
 * effect can be read. Results come from the ball, the scene manager and the events gathered by
 * PlayGame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "engine/physics/collider2d.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;

// Gives a vector at an angle counter-clockwise from +x. The length can vary so that the cases can
// show it has no effect on the speed.
Vector2 AtDegrees(double degrees, double length = 1) {
  const double r = degrees * M_PI / 180.0;
  return {static_cast<float>(std::cos(r) * length), static_cast<float>(std::sin(r) * length)};
}

TEST(Shot, DirectionsSnapToThreeDegreeStepsWithHalvesToEven) {
  struct Case {
    // Handed over as the launch direction itself, not turned round: {-1, -1} launches down-left at
    // -135 degrees.
    Vector2 pull;
    double expectedDegrees;  // of the launch, counter-clockwise from +x
  };
  // The angle is divided by 3, rounded and multiplied back. 4.5 / 3 = 1.5 and 7.5 / 3 = 2.5 both
  // round to the even 2, giving 6 degrees, while 10.5 / 3 = 3.5 goes to 4, giving 12. {-2, -0.1}
  // lies about 177.1 degrees from +x, which snaps to 177 and then takes back its negative sign.
  const Case cases[] = {
      {AtDegrees(1.5), 0},   {AtDegrees(4.5), 6}, {AtDegrees(7.5), 6},    {AtDegrees(10.5), 12},
      {AtDegrees(1.4), 0},   {AtDegrees(1.6), 3}, {AtDegrees(90, 7), 90}, {AtDegrees(178.6), 180},
      {AtDegrees(-4.5), -6}, {{-1, -1}, -135},    {{0, -3}, -90},         {{-2, -0.1f}, -177},
  };
  for (const Case& c : cases) {
    const Vector2 v = Ball::ShotVelocity({0, c.pull, 2});
    // Force 2 gives speed 6 for a pull of any length in the table, so the strength comes from the
    // force alone.
    EXPECT_NEAR(v.Magnitude(), 6, 1e-4) << c.pull.x << "," << c.pull.y;
    // atan2 jumps from 180 to -180 across the negative x axis, so the 178.6 case also requires
    // that y does not come out below zero.
    EXPECT_NEAR(std::atan2(v.y, v.x) * 180 / M_PI, c.expectedDegrees, 1e-3)
        << c.pull.x << "," << c.pull.y;
  }
  // Down-left keeps its negative y: the snap works on the unsigned angle only.
  EXPECT_LT(Ball::ShotVelocity({0, {-1, -1}, 1}).y, 0);
  EXPECT_LT(Ball::ShotVelocity({0, {-1, -1}, 1}).x, 0);
  // A zero vector has no direction; it is taken as angle 0 and yields the unit vector along +x.
  const Vector2 zero = Ball::RoundedVector({0, 0});
  EXPECT_FLOAT_EQ(zero.x, 1);
  EXPECT_FLOAT_EQ(zero.y, 0);
}

TEST(Shot, StrengthSpreadAndLabelFollowTheClub) {
  PlayGame play;  // the arrow's label needs a running game
  // Both ends of each range are equal, so the club's values are the same at any upgrade level.
  Club club;
  club.forceUpgradeRange = {50, 50};
  club.accuracyUpgradeRange = {60, 60};
  club.guidLineUpgradeRange = {100, 100};
  auto& object = engine::CreateObject("Arrow");
  auto& arrow = object.AddComponent<BallForceManager>();
  auto& holder = engine::CreateObject("Holder", &object.transform());
  // The holder is attached by hand because this arrow is built from a bare object. Its scale and
  // rotation are what the cases read back.
  arrow.arrowHolder = &holder.transform();

  struct Case {
    float raw, force, spread, length;
    const char* label;
  };
  // Strength is (raw - 1) / 9 x 10, capped at the club's maximum. Raw 5.5 gives 5, and 5 / 5.5 =
  // 90.9% is cut down to 90%. The spread grows from 0 at 3.7 to 0.4 at 5.5, so strength 5 has 1.3
  // / 1.8 of it. The arrow is 0.25 + strength / 5 long, here 1.25, but has length 0 at strength 0.
  const Case cases[] = {
      // The label is the share of this club's maximum, 5.5.
      {10, 5.5f, 0.4f, 1.35f, "100%"},  // capped at 1 + 50% of 9
      {12, 5.5f, 0.4f, 1.35f, "100%"},
      {5.5f, 5, 0.4f * 1.3f / 1.8f, 1.25f, "90%"},
      {1, 0, 0, 0, "0%"},
      {2.9f, 19.0f / 9, 0, 0.25f + 19.0f / 9 / 5, "38%"},  // under accuracyInit 3.7: no spread
  };
  for (const Case& c : cases) {
    auto result = arrow.SetForceAndAccuracy(30, c.raw, club, 0);
    EXPECT_NEAR(result.force, c.force, 1e-5) << c.raw;
    EXPECT_NEAR(result.unaccuracy, c.spread, 1e-5) << c.raw;
    EXPECT_NEAR(holder.transform().localScale().y, c.length, 1e-5) << c.raw;
    // The angle goes in clockwise and the transform turns counter-clockwise, hence the minus sign.
    EXPECT_FLOAT_EQ(holder.transform().localRotation(), -30);
    EXPECT_EQ(arrow.labelText(), c.label) << c.raw;
  }
  EXPECT_FLOAT_EQ(arrow.rangeForce.max, 5.5f);
  EXPECT_FLOAT_EQ(arrow.accuracyInit, 3.7f);

  // Whatever the club's reach, its full pull reads 100% and just over half of it 50%.
  int32_t id = 1;
  // The maxima are 5.05, 8.2 and 10. A raw pull of 10 has strength 10, which reaches even the
  // largest of them.
  for (float control : {45.0f, 80.0f, 100.0f}) {
    Club other = club;
    other.id = id++;
    other.forceUpgradeRange = {control, control};
    const float max = 1 + control / 100 * 9;
    arrow.SetForceAndAccuracy(0, 10, other, 0);
    EXPECT_EQ(arrow.labelText(), "100%") << control;
    // Turns the strength formula round: the raw pull is 1 + strength x 0.9. The share is then
    // 50.5%, which keeps the check clear of float error at exactly 50% and still reads 50% once
    // the fraction is cut off.
    arrow.SetForceAndAccuracy(0, 1 + max * 0.505f * 0.9f, other, 0);  // strength 0.505 max
    EXPECT_EQ(arrow.labelText(), "50%") << control;
  }
}

// Gives each test a fresh game with the ball at (3.5, 1.5) and the hole six units straight above
// it, ready to be shot before the test body starts.
class AimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play.Start(Course({"#######", "#..H..#", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#",
                       "#..B..#", "#######"}));
    ASSERT_TRUE(play.StepUntilReady());
  }
  // Presses on the ball and drags the finger by `pull` (world units), then lets go.
  void Pull(Vector2 pull) {
    // The touch is queued as press, wait, half the pull, full pull and release at the same point.
    // The eight frames then play it out, so after a shot the caller finds the ball still rolling.
    engine::Camera* camera = engine::Camera::main();
    engine::Input& input = play.game.app->input();
    const Vector2 at = play.ball().position();
    input.ScriptPress(camera->WorldToScreenPoint(at));
    input.ScriptWait(1);
    input.ScriptMove(camera->WorldToScreenPoint(at + pull * 0.5f));
    input.ScriptMove(camera->WorldToScreenPoint(at + pull));
    input.ScriptReleaseAt(camera->WorldToScreenPoint(at + pull));
    play.Step(8);
  }
  PlayGame play;
};

// Strength starts at raw 1, so a pull of 0.81 must leave no trace: no stroke, no event, no motion,
// and the arrow hidden again.
TEST_F(AimingTest, APullBelowTheThresholdDoesNotShoot) {
  // raw = (0.9 x 50)^2 / 2500 = 0.81
  Pull({0, -0.9f});
  EXPECT_EQ(play.manager().strokes, 0);
  EXPECT_TRUE(play.ball().canBeShooted);
  EXPECT_FLOAT_EQ(play.ball().speed(), 0);
  EXPECT_EQ(play.Count(PlayEvent::Kind::Shot), 0);
  EXPECT_FALSE(play.ball().forceManager->arrowShown());
}

TEST_F(AimingTest, APullBackShootsTheOtherWayWithItsStrength) {
  // raw = (2 x 50)^2 / 2500 = 4, strength (4 - 1) / 9 x 10.
  const Vector2 start = play.ball().position();
  Pull({0, -2});
  EXPECT_EQ(play.manager().strokes, 1);
  EXPECT_FALSE(play.ball().canBeShooted);
  // Compared exactly: the shot records where the ball lay, before it starts to move.
  EXPECT_EQ(play.ball().lastShootPoint, start);
  ASSERT_EQ(play.Count(PlayEvent::Kind::Shot), 1);
  EXPECT_NEAR(play.First(PlayEvent::Kind::Shot)->force, 3.0f / 9.0f * 10.0f, 1e-4);
  EXPECT_GT(play.ball().velocity().y, 0);
  EXPECT_NEAR(play.ball().velocity().x, 0, 1e-4);
  EXPECT_FLOAT_EQ(play.ball().currentArrowForce, 0);  // reset on release
}

TEST_F(AimingTest, ArrowShowsWhileAimingAndHidesAtTheShot) {
  engine::Camera* camera = engine::Camera::main();
  engine::Input& input = play.game.app->input();
  const Vector2 at = play.ball().position();
  input.ScriptPress(camera->WorldToScreenPoint(at));
  input.ScriptWait(1);
  // This diagonal pull is about 2.12 units long, so raw is 4.5 and the strength (4.5 - 1) / 9 x
  // 10, about 3.9. No release is queued yet, which keeps the aim open for the checks that follow.
  input.ScriptMove(camera->WorldToScreenPoint(at + Vector2{1.5f, -1.5f}));
  play.Step(4);
  EXPECT_TRUE(play.ball().forceManager->arrowShown());
  EXPECT_TRUE(play.ball().outline->activeSelf());
  EXPECT_GT(play.ball().currentArrowForce, 0);
  // Pulled down-right: the arrow points up-left, 45 degrees left of up.
  EXPECT_NEAR(play.ball().forceManager->arrowHolder->localRotation(), 45, 1e-3);
  input.ScriptReleaseAt(camera->WorldToScreenPoint(at + Vector2{1.5f, -1.5f}));
  play.Step(3);
  EXPECT_FALSE(play.ball().forceManager->arrowShown());
  EXPECT_FALSE(play.ball().outline->activeSelf());
  EXPECT_LT(play.ball().velocity().x, 0);
  EXPECT_GT(play.ball().velocity().y, 0);
}

// The first moments of a level: the camera glides in for a third of a second and the ball
// settles for 0.2 s. A finger that does not move never shoots, whenever it comes; a pull shoots
// with the length it has on the screen however the camera moves under it; and a shot taken
// before the ball settled is a shot like any other, after which the ball is ready again.
struct FirstMoments {
  const LevelData course = Course(
      {"#######", "#..H..#", "#.....#", "#.....#", "#.....#", "#.....#", "#..B..#", "#######"});

  // Starts the level and runs `frames` frames of it.
  void StartAndWait(int frames) {
    // ASSERT_NE works only in a function returning void, and a failure leaves just this function;
    // the calling test carries on.
    play.Start(course);
    play.Step(frames);
    ASSERT_NE(Ball::ball, nullptr);
  }
  // Presses where the ball is on the screen now and lets go `frames` frames later at the same
  // screen point, or `pull` world units away (measured at the press).
  void Touch(int frames, Vector2 pull = {}) {
    engine::Camera* camera = engine::Camera::main();
    engine::Input& input = play.game.app->input();
    // Both points are turned into screen positions before the script runs. They stay put while the
    // camera glides, so the pull keeps its length on the screen. With the default pull they are
    // the same point, which makes a still tap.
    const Vector2 at = camera->WorldToScreenPoint(play.ball().position());
    const Vector2 to = camera->WorldToScreenPoint(play.ball().position() + pull);
    input.ScriptPress(at);
    input.ScriptWait(frames);
    input.ScriptReleaseAt(to);
    play.Step(frames + 2);
  }
  PlayGame play;
};

TEST(FirstMoments, AStillTapNeverShoots) {
  struct Case {
    const char* when;
    int framesIn;    // after the level starts
    int heldFrames;  // between the press and the release
  };
  // At 60 frames a second the camera glides for about 20 frames and the ball settles for about 12.
  // Frame 14 therefore falls between the two, a touch held for 30 frames from frame 1 outlasts
  // both, and frame 90 comes well after them.
  const Case cases[] = {
      {"the first frame, camera gliding, ball settling", 1, 1},
      {"held through the whole camera move", 1, 30},
      {"camera gliding, ball settled", 14, 3},
      {"at rest", 90, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    // A new game for each row, so the events and strokes counted below belong to this tap alone.
    FirstMoments level;
    level.StartAndWait(c.framesIn);
    PlayGame& play = level.play;
    const Vector2 start = play.ball().position();
    level.Touch(c.heldFrames);
    EXPECT_EQ(play.Count(PlayEvent::Kind::Shot), 0);
    EXPECT_EQ(play.manager().strokes, 0);
    EXPECT_EQ(play.ball().position(), start);
    EXPECT_FALSE(play.ball().forceManager->arrowShown());
    // The tap must not leave the ball locked or the aim open either: the level still becomes ready
    // for play.
    EXPECT_TRUE(play.StepUntilReady());
  }
}

TEST(FirstMoments, APullDuringTheCameraMoveShootsWithItsLengthOnTheScreen) {
  FirstMoments level;
  PlayGame& play = level.play;
  level.StartAndWait(2);
  ASSERT_TRUE(play.manager().cameraMoving());
  // Two world units straight down: raw 4, strength (4 - 1) / 9 x 10, held while the camera
  // glides by several units.
  level.Touch(12, {0, -2});
  // The twelve held frames start after frame 2, so the release still comes inside the glide of
  // about 20 frames.
  ASSERT_EQ(play.Count(PlayEvent::Kind::Shot), 1);
  EXPECT_NEAR(play.First(PlayEvent::Kind::Shot)->force, 3.0f / 9.0f * 10.0f, 0.02f);
  EXPECT_GT(play.ball().velocity().y, 0);
  EXPECT_NEAR(play.ball().velocity().x, 0, 1e-4);
}

TEST(FirstMoments, AShotBeforeTheBallSettledStopsAndIsReadyAgain) {
  FirstMoments level;
  PlayGame& play = level.play;
  level.StartAndWait(1);  // one frame: well inside the ball's settling time
  play.Shoot({0, -1}, 2);
  EXPECT_EQ(play.manager().strokes, 1);
  ASSERT_TRUE(play.StepUntilStopped());
  EXPECT_EQ(play.ball().ballState, Ball::BallState::Stoped);
  // Counted from the start of the level, so the settling must not raise a Stop of its own beside
  // the one that ends the shot.
  EXPECT_EQ(play.Count(PlayEvent::Kind::Stop), 1);
  // And it can be played on.
  play.Shoot({1, 0}, 2);
  EXPECT_EQ(play.manager().strokes, 2);
  EXPECT_TRUE(play.StepUntilStopped());
}

TEST(Stopping, TheSpeedRuleStopsOnlyABallThatWasShot) {
  for (bool shotBefore : {false, true}) {
    PlayGame play;
    play.Start(Course({"#####", "#.H.#", "#...#", "#.B.#", "#####"}));
    ASSERT_TRUE(play.StepUntilReady());
    Ball& ball = play.ball();
    // Sets up a ball that is marked as moving but has no speed. Setting lastShootPoint is the one
    // difference between the two passes, and it alone lets the speed rule stop the ball.
    ball.canBeShooted = false;
    ball.ballState = Ball::BallState::Moving;
    if (shotBefore) ball.lastShootPoint = ball.position();
    play.Step(30);
    EXPECT_EQ(ball.ballState, shotBefore ? Ball::BallState::Stoped : Ball::BallState::Moving)
        << shotBefore;
    EXPECT_EQ(ball.canBeShooted, shotBefore);
    EXPECT_EQ(play.Count(PlayEvent::Kind::Stop), shotBefore ? 1 : 0);
  }
}

TEST(Hazards, WaterSendsTheBallBackAndOnTheLastStrokeEndsTheAttempt) {
  // With a limit of 1 the stroke that finds the water is also the last, so the attempt ends and
  // the ball stays locked. With 3 the ball is back at its start and can be shot again. The stroke
  // counts in both.
  for (int32_t limit : {1, 3}) {
    PlayGame play;
    play.Start(Course({"#####", "#.H.#", "#...#", "#~~~#", "#...#", "#.B.#", "#####"}, 3, limit));
    ASSERT_TRUE(play.StepUntilReady());
    const Vector2 start = play.ball().position();
    play.Shoot({0, 1}, 2);
    ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hazard) > 0; }, 5));
    play.Step(2);
    EXPECT_EQ(play.ball().position(), start) << limit;
    EXPECT_FLOAT_EQ(play.ball().speed(), 0);
    EXPECT_EQ(play.manager().strokes, 1);
    const bool last = limit == 1;
    EXPECT_EQ(play.Count(PlayEvent::Kind::EndOfStrokes), last ? 1 : 0) << limit;
    EXPECT_EQ(InGameSceneManager::loseLastPlay(), last);
    EXPECT_EQ(play.ball().canBeShooted, !last);
    EXPECT_EQ(CanvasManager::Instance->endStroke->activeSelf(), last);
  }
}

TEST(Hazards, SandShortensTheRoll) {
  auto rollLength = [](const std::vector<std::string>& rows) {
    PlayGame play;
    play.Start(Course(rows, 3, 9));
    // EXPECT instead of ASSERT, because the lambda returns a value and ASSERT can only leave a
    // void function.
    EXPECT_TRUE(play.StepUntilReady());
    const float start = play.ball().position().y;
    play.Shoot({0, 1}, 2.5f);
    play.Step(2);
    EXPECT_TRUE(play.StepUntilStopped());
    return play.ball().position().y - start;
  };
  // There is no hole on this course, so nothing but drag and walls decides where the roll ends.
  const std::vector<std::string> floor = {"#####", "#...#", "#...#", "#...#", "#...#", "#...#",
                                          "#...#", "#...#", "#...#", "#.B.#", "#####"};
  std::vector<std::string> sand = floor;
  // Five rows of sand lie ahead of the ball, which itself starts on floor; the two courses differ
  // in nothing else.
  for (int row = 3; row <= 7; ++row) sand[static_cast<size_t>(row)] = "#:::#";
  const float onFloor = rollLength(floor);
  const float throughSand = rollLength(sand);
  EXPECT_GT(onFloor, 5);
  EXPECT_LT(throughSand, onFloor - 2);
}

TEST(Hazards, SandDrawsItsFurrowOnlyInTheCellsTheBallEnters) {
  PlayGame play;
  play.Start(Course(
      {"#####", "#...#", "#...#", "#:::#", "#:::#", "#...#", "#...#", "#.B.#", "#####"}, 3, 9));
  ASSERT_TRUE(play.StepUntilReady());
  engine::GameObject* sand = engine::FindWithTag("Sand");
  ASSERT_NE(sand, nullptr);
  const std::vector<engine::Transform*> cells = sand->transform().children();
  // Two sand rows of three cells each, one child object per cell.
  ASSERT_EQ(cells.size(), 6u);
  const float path = play.ball().position().x;
  // Null stands for a cell without a furrow, the normal state of cells the ball has not entered.
  auto furrow = [](engine::Transform* cell) -> engine::TrailRenderer* {
    engine::Transform* mark = cell->Find("SandTrail");
    return mark != nullptr ? mark->gameObject().GetComponent<engine::TrailRenderer>() : nullptr;
  };
  play.Shoot({0, 1}, 2.5f);
  // The furrow is drawn under the ball while it crosses.
  ASSERT_TRUE(play.StepUntil(
      [&] {
        for (engine::Transform* cell : cells)
          if (engine::TrailRenderer* t = furrow(cell); t != nullptr && t->positionCount() > 1)
            return true;
        return false;
      },
      5));
  // Checked while the ball is crossing. The first point of a furrow must lie on the ball's path,
  // not at some other place the trail was before.
  for (engine::Transform* cell : cells) {
    if (engine::TrailRenderer* t = furrow(cell); t != nullptr && t->positionCount() > 0) {
      EXPECT_NEAR(t->GetPosition(0).x, path, 0.05f);
    }
  }
  ASSERT_TRUE(play.StepUntilStopped());
  int entered = 0;
  for (engine::Transform* cell : cells) {
    // Cells are one unit apart, so a tolerance of 0.1 picks out the single column under the ball.
    const bool onPath = std::fabs(cell->position().x - path) < 0.1f;
    const bool marked = cell->Find("SandTrail") != nullptr && cell->Find("SandFx") != nullptr;
    if (!onPath) {
      EXPECT_EQ(cell->childCount(), 0) << cell->position().x;
    }
    entered += marked ? 1 : 0;
  }
  // One marked cell is enough, since the roll may end in the first of the two sand rows.
  EXPECT_GE(entered, 1);
}

TEST(Hole, ABallThatRollsInIsHoledAndHidden) {
  PlayGame play;
  play.Start(Course({"#####", "#.H.#", "#...#", "#...#", "#.B.#", "#####"}));
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({0, 1}, 2);
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hole) == 1; }, 5));
  EXPECT_EQ(play.ball().ballState, Ball::BallState::IntoHole);
  EXPECT_FALSE(play.ball().canInteract);
  EXPECT_FALSE(play.ball().circle->enabled());
  // The completion flag is set at once, but levelState reaches 2 only later, so the result has to
  // be waited for.
  EXPECT_TRUE(play.manager().localHasCompleted);
  // The result follows the celebration.
  ASSERT_TRUE(
      play.StepUntil([&] { return play.manager().thisLevelPerformance.levelState == 2; }, 3));
  // One stroke against the course's default par of 3.
  EXPECT_TRUE(play.manager().thisLevelPerformance.gotPar);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

// Counts the requests to fire and leaves the ball alone, so the test can launch it itself through
// CannonShoot.
class FakeCannon : public ICannon {
 public:
  void ShootBall() override { ++fired; }
  int fired = 0;
};

TEST(Handoffs, CannonHoldsTheBallUntilAPressThenFiresIt) {
  PlayGame play;
  play.Start(Course({"#######", "#..H..#", "#.....#", "#.....#", "#..B..#", "#######"}));
  ASSERT_TRUE(play.StepUntilReady());
  Ball& ball = play.ball();
  play.Shoot({0, 1}, 1);
  // The ball enters the cannon while rolling, which gives the speed check below something to
  // prove.
  play.Step(5);
  FakeCannon cannon;
  ball.EnterInCannon(cannon);
  EXPECT_EQ(ball.ballState, Ball::BallState::IntoCannon);
  EXPECT_FALSE(ball.canInteract);
  EXPECT_FALSE(ball.renderer->enabled());
  EXPECT_FALSE(ball.circle->enabled());
  EXPECT_FLOAT_EQ(ball.speed(), 0);
  // This ball has been shot and has no speed, so outside the cannon the speed rule would set it to
  // Stoped within these frames.
  play.Step(20);  // hidden in the cannon, a still ball is not stopped
  EXPECT_EQ(ball.ballState, Ball::BallState::IntoCannon);

  engine::Input& input = play.game.app->input();
  input.ScriptTap(engine::Camera::main()->WorldToScreenPoint({1.5f, 2.5f}));
  play.Step(4);
  EXPECT_EQ(cannon.fired, 1);
  EXPECT_FALSE(ball.mouseDown);  // the press fired the cannon; it did not aim

  // The fake did not launch the ball, so the test does, downwards from a new place. This must give
  // back what entering took away: the collider, the interaction and the Moving state.
  ball.CannonShoot({0, -4}, {4.5f, 3.5f});
  EXPECT_EQ(ball.ballState, Ball::BallState::Moving);
  EXPECT_TRUE(ball.canInteract);
  EXPECT_TRUE(ball.circle->enabled());
  EXPECT_EQ(ball.position(), (Vector2{4.5f, 3.5f}));
  play.Step(1);
  EXPECT_LT(ball.velocity().y, 0);
  ASSERT_TRUE(play.StepUntilStopped());
  EXPECT_TRUE(ball.canBeShooted);
}

TEST(Handoffs, DamageSendsTheBallBackAndATeleportKeepsItsSpeed) {
  PlayGame play;
  play.Start(Course({"#######", "#..H..#", "#.....#", "#.....#", "#..B..#", "#######"}, 3, 9));
  ASSERT_TRUE(play.StepUntilReady());
  Ball& ball = play.ball();
  const Vector2 start = ball.position();
  play.Shoot({0, 1}, 1);
  play.Step(6);
  // Damage works within the call, with no frame stepped: the ball is back where the shot began and
  // can be played, and the stroke stays counted.
  ball.Damage();
  EXPECT_EQ(ball.position(), start);
  EXPECT_FLOAT_EQ(ball.speed(), 0);
  EXPECT_TRUE(ball.canBeShooted);
  EXPECT_EQ(play.manager().strokes, 1);

  play.Shoot({1, 0}, 1.5f);
  play.Step(3);
  const Vector2 before = ball.velocity();
  ball.TeleportBall({2.5f, 3.5f});
  EXPECT_EQ(ball.position(), (Vector2{2.5f, 3.5f}));
  EXPECT_EQ(ball.velocity(), before);
  // The trail is emptied by the jump; points kept from before would draw a line across the course.
  EXPECT_EQ(ball.trail->positionCount(), 0);
}

TEST(Trajectory, TheGhostRunsAheadWhileAimingAndGoesAtTheShot) {
  PlayGame play;
  // Stocks one power-up before the level starts, for UsePowerUpTrajectory to spend.
  play.gm->totalPowerupTrajectory() = 1;
  play.Start(Course({"#######", "#..H..#", "#.....#", "#.....#", "#.....#", "#..B..#", "#######"}));
  ASSERT_TRUE(play.StepUntilReady());
  play.manager().UsePowerUpTrajectory();
  Ball& ball = play.ball();
  ASSERT_NE(ball.ghostBall, nullptr);
  engine::Camera* camera = engine::Camera::main();
  engine::Input& input = play.game.app->input();
  const Vector2 at = ball.position();
  input.ScriptPress(camera->WorldToScreenPoint(at));
  input.ScriptWait(1);
  input.ScriptMove(camera->WorldToScreenPoint(at + Vector2{0, -2}));
  // The finger stays down for these frames, so the ghost moves while the real ball waits for the
  // release.
  play.Step(12);
  EXPECT_TRUE(ball.ghostBall->activeSelf());
  EXPECT_GT(ball.ghostBody->position().y, at.y + 0.5f);  // rolling up the course
  EXPECT_NEAR(ball.ghostBody->position().x, at.x, 1e-3);
  input.ScriptReleaseAt(camera->WorldToScreenPoint(at + Vector2{0, -2}));
  play.Step(6);
  // The power-up lasts for one shot: the release switches it off and hides the ghost.
  EXPECT_FALSE(ball.powerupBallTrajectory);
  EXPECT_FALSE(ball.ghostBall->activeSelf());
  EXPECT_EQ(play.manager().strokes, 1);
}

// The ghost of the trajectory power-up foretells the shot: held at the same pull, it comes to
// rest where the ball then does, through sand, off walls, from a ball lying in sand.
TEST(Trajectory, TheGhostStopsWhereTheBallThenStops) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool ballOnSand;
    Vector2 pull;  // from the ball, world units
  };
  const Case cases[] = {
      {"plain floor, off the far wall",
       {"#######", "#H....#", "#.....#", "#.....#", "#.....#", "#.....#", "#..B..#", "#######"},
       false,
       {0.4f, -2.1f}},
      {"across a bunker",
       {"#######", "#H....#", "#.....#", "#:::::#", "#:::::#", "#.....#", "#..B..#", "#######"},
       false,
       {0, -2.2f}},
      {"out of the sand it lies in",
       {"#######", "#H....#", "#.....#", "#.....#", "#.....#", "#:::::#", "#:::::#", "#######"},
       true,
       {-0.3f, -1.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelData level = Course(c.rows);
    // The letter B always lays floor under the ball, so for a start in sand the ball is added by
    // hand with the same id 0, at the centre of cell (3, 1).
    if (c.ballOnSand) {
      ObjectData ball;
      ball._id = 0;
      ball._position = {3.5f, 1.5f};
      level.objectsData.push_back(ball);
    }
    PlayGame play;
    play.gm->totalPowerupTrajectory() = 1;
    play.Start(level);
    ASSERT_TRUE(play.StepUntilReady());
    Ball& ball = play.ball();
    if (c.ballOnSand) {
      // Proves that the sand already acts on the resting ball; without that the case would only
      // repeat the one on plain floor.
      ASSERT_GT(ball.dragFactorMultiplyer, 1);
    }
    play.manager().UsePowerUpTrajectory();
    engine::Camera* camera = engine::Camera::main();
    engine::Input& input = play.game.app->input();
    const Vector2 at = ball.position();
    input.ScriptPress(camera->WorldToScreenPoint(at));
    input.ScriptWait(1);
    input.ScriptMove(camera->WorldToScreenPoint(at + c.pull));
    // Held still: the ghost runs until it stops, then starts over.
    Vector2 ghostRest;
    // Keeps the ghost's last position while it is visible and stops at the first frame in which it
    // is hidden again. The zero vector means that no ghost has been seen yet, so the hidden state
    // before the first run does not end the wait.
    ASSERT_TRUE(play.StepUntil([&] {
      if (ball.ghostBall->activeSelf()) ghostRest = ball.ghostBody->position();
      return ghostRest != Vector2{} && !ball.ghostBall->activeSelf();
    }));
    input.ScriptReleaseAt(camera->WorldToScreenPoint(at + c.pull));
    // The release is still queued here and canBeShooted still true, so StepUntilStopped on its own
    // would return before the shot was taken.
    ASSERT_TRUE(play.StepUntil([&] { return !ball.canBeShooted; }));
    ASSERT_TRUE(play.StepUntilStopped());
    // Without this, a ghost and a ball that both stayed at the start would agree and pass.
    EXPECT_GT((ball.position() - at).Magnitude(), 1) << "the shot went somewhere";
    EXPECT_NEAR(ghostRest.x, ball.position().x, 0.02f);
    EXPECT_NEAR(ghostRest.y, ball.position().y, 0.02f);
  }
}

}  // namespace
}  // namespace golf::testing
