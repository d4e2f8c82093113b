/*
 * Plays small drawn courses to check the obstacles that are linked by colour or change state:
 * portals, doors and keys, levers and floor switches, blocks and lasers. A test builds its course,
 * puts the ball straight onto a cell with Launch, steps the game a few frames so that contacts are
 * noticed, then reads the components' fields. Cell centres lie at half units with y counted up
 * from the bottom row, so a letter in column 4 of the third row from the bottom is at (4.5, 2.5).
 * SideObjects returns components in placing order, top row first and left to right, and the
 * indexes used below rely on that.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider2d.hpp"
#include "play/objects/door.hpp"
#include "play/objects/floor_light_switch.hpp"
#include "play/objects/key.hpp"
#include "play/objects/laser_ray.hpp"
#include "play/objects/lever.hpp"
#include "play/objects/portal.hpp"
#include "play/objects/running_machine.hpp"
#include "play/objects/triangle_block.hpp"
#include "play/objects/two_states_block.hpp"
#include "tests/objects/objects_fixture.hpp"

namespace golf::testing {
namespace {

// Two rooms: the ball's on the left with portal A in its path, portal Z on the right.
const std::vector<std::string> kPortalRooms = {
    "##########", "#...#....#", "#.A.#....#", "#...#.Z..#",
    "#...#....#", "#.B.#..H.#", "##########",
};

// Portal A is at (2.5, 4.5), straight above the launch point, and Z at (6.5, 3.5). The dividing
// wall fills x 4 to 5, so a final x above 5 can only be reached by teleporting. The sound count
// shows there was a single jump: a ball sent straight back would add a second sound.
TEST(Portals, TeleportOnlyFromAPortalThatIsOnAndNeverStraightBack) {
  struct Case {
    bool entryOff, exitOff;
    bool endsRight;
  };
  const Case cases[] = {
      {false, false, true},  // both on
      {false, true, true},   // an off partner still receives the ball
      {true, false, false},  // the ball rolls over an off portal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "entry off " << c.entryOff << ", exit off " << c.exitOff);
    ObjectsGame play;
    // A portal's isActive flag means off, so the case's "off" values go into the record as they
    // are.
    play.Play(CourseWith(kPortalRooms, {{'A', Obj(kind::Portal, 1, c.entryOff)},
                                        {'Z', Obj(kind::Portal, 1, c.exitOff)}}));
    int sounds = 0;
    ObjectsGame::Launch(play.ball(), {2.5f, 1.5f}, {0, 4.5f});
    ASSERT_TRUE(play.StepUntilStopped());
    sounds = play.CountSound("portal");
    const float x = play.ball().position().x;
    EXPECT_EQ(x > 5, c.endsRight) << "ball ended at x " << x;
    EXPECT_EQ(sounds, c.endsRight ? 1 : 0);
  }
}

TEST(Portals, PairByColourWithinTheirOwnSide) {
  ObjectsGame play;
  play.Play(
      CourseWith(
          {"#######", "#.P.Q.#", "#.R...#", "#.B.H.#", "#######"},
          {{'P', Obj(kind::Portal, 0)}, {'Q', Obj(kind::Portal, 0)}, {'R', Obj(kind::Portal, 1)}}),
      GameModes::VersusMode);
  for (bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "opponent's side" : "player's side");
    // Placing order gives P, Q and then R from the row below, so the first two share colour 0 and
    // the third is alone in colour 1.
    auto portals = SideObjects<Portal>(play.manager(), remote);
    ASSERT_EQ(portals.size(), 3u);
    // Stops the test here if the pair is missing, because otherPortal is dereferenced below.
    ASSERT_NE(portals[0]->otherPortal.get(), nullptr);
    EXPECT_EQ(portals[0]->otherPortal.get(), portals[1]);
    EXPECT_EQ(portals[1]->otherPortal.get(), portals[0]);
    EXPECT_EQ(portals[0]->otherPortal->gameObject().tag, portals[0]->gameObject().tag);
    EXPECT_EQ(portals[2]->otherPortal.get(), nullptr) << "a colour with one portal has no pair";
  }
}

// Colour 0: one door, two keys. Colour 1: two doors, one key. Colour 2: a door and no key.
TEST(DoorsAndKeys, ADoorOpensOnceEveryKeyOfItsColourOnItsSideIsTaken) {
  ObjectsGame play;
  play.Play(CourseWith({"###########", "#.D.E.G.F.#", "#.........#", "#.K.k.j...#", "#...B...H.#",
                        "###########"},
                       {{'D', Obj(kind::Door, 0)},
                        {'K', Obj(kind::Key, 0)},
                        {'k', Obj(kind::Key, 0)},
                        {'E', Obj(kind::Door, 1)},
                        {'G', Obj(kind::Door, 1)},
                        {'j', Obj(kind::Key, 1)},
                        {'F', Obj(kind::Door, 2)}}),
            GameModes::VersusMode);
  auto doors = SideObjects<Door>(play.manager());
  ASSERT_EQ(doors.size(), 4u);
  Door& d = *doors[0];
  Door& e = *doors[1];
  Door& g = *doors[2];
  Door& f = *doors[3];
  // Totals are fixed by the keys placed, before any is taken. F has a total of 0 and must still
  // stay shut, so "all keys taken" is not enough to open a door that has none.
  EXPECT_EQ(d.totalKeys, 2);
  EXPECT_EQ(e.totalKeys, 1);
  EXPECT_EQ(g.totalKeys, 1);
  EXPECT_EQ(f.totalKeys, 0);
  // A door counts as open only when its state says so and its collider no longer blocks the ball.
  auto open = [](Door& door) { return door.isOpen() && !door.doorCollider->enabled(); };
  // Drops the ball at rest on a key's cell and gives the game four frames to notice the contact.
  auto take = [&](engine::Vector2 at) {
    ObjectsGame::Launch(play.ball(), at);
    play.Step(4);
  };

  take({2.5f, 2.5f});
  EXPECT_FALSE(open(d)) << "one key of two";
  EXPECT_EQ(d.colletedKeys, 1);
  // Takes the colour 1 key between the two of colour 0, so a door that counted keys of another
  // colour would open D too early.
  take({6.5f, 2.5f});
  EXPECT_TRUE(open(e));
  EXPECT_TRUE(open(g)) << "one key opens every door of its colour";
  EXPECT_FALSE(open(d));
  take({4.5f, 2.5f});
  EXPECT_TRUE(open(d));
  EXPECT_FALSE(open(f));
  EXPECT_TRUE(SideObjects<Key>(play.manager()).empty()) << "taken keys are gone";
  // The opponent's copy counted none of this.
  auto theirs = SideObjects<Door>(play.manager(), true);
  ASSERT_EQ(theirs.size(), 4u);
  for (Door* door : theirs) {
    EXPECT_FALSE(door->isOpen());
    EXPECT_EQ(door->colletedKeys, 0);
  }
  // The opponent's three keys are still there, although the player has taken all of its own.
  EXPECT_EQ(SideObjects<Key>(play.manager(), true).size(), 3u);
}

// Every switchable kind in colour 1, and a block of colour 2 that must not move.
const std::vector<std::string> kSwitchYard = {
    "###########", "#.T.W.P.Q.#", "#.........#", "#R.....M..#",
    "#.........#", "#.X.L..S..#", "#...B...H.#", "###########",
};

// The same yard serves both switch kinds, with only the object at L changing. S starts with the
// opposite flag to T, which shows that a switch flips each block's own state and does not set them
// all to one value.
std::map<char, ObjectData> SwitchYard(int32_t switchKind) {
  return {{'T', Obj(kind::TwoStatesBlock, 1)},      {'W', Obj(kind::TriangleBlock, 1, false, 90)},
          {'P', Obj(kind::Portal, 1, false)},       {'Q', Obj(kind::Portal, 1, false)},
          {'R', Obj(kind::LaserRay, 1, true, 90)},  {'M', Obj(kind::RunningMachine, 1, false)},
          {'X', Obj(kind::TwoStatesBlock, 2)},      {'L', Obj(switchKind, 1)},
          {'S', Obj(kind::TwoStatesBlock, 1, true)}};
}

// Holds the raw isActive flags, whose meaning depends on the kind. True means lowered for blocks
// and wedges, off for portals and belts, but on for the laser. A change that turns the whole yard
// over therefore takes the laser from true to false while the belt goes from false to true.
struct YardState {
  bool block, wedge, portal, laser, belt, other, lowered;
  bool operator==(const YardState&) const = default;
};

YardState ReadYard(InGameSceneManager& m) {
  // The three plain blocks come out as T, X and S: T is in the top row, and X stands left of S
  // lower down. X has colour 2 and fills the "other" field. The at() calls throw if an object was
  // not placed.
  auto blocks = SideObjects<TwoStatesBlock>(m);
  return {blocks.at(0)->isActive,
          SideObjects<TriangleBlock>(m).at(0)->isActive,
          SideObjects<Portal>(m).at(0)->isActive,
          SideObjects<LaserRay>(m).at(0)->isActive,
          SideObjects<RunningMachine>(m).at(0)->isActive,
          blocks.at(1)->isActive,
          blocks.at(2)->isActive};
}

TEST(Switches, ALeverTouchedTwiceSwitchesItsColourAndBack) {
  ObjectsGame play;
  play.Play(CourseWith(kSwitchYard, SwitchYard(kind::Lever)));
  Lever& lever = *SideObjects<Lever>(play.manager()).at(0);
  const YardState start = ReadYard(play.manager());
  EXPECT_EQ(start, (YardState{false, false, false, true, false, false, true}));

  // L is at (4.5, 2.5), so this puts the ball right on the lever.
  ObjectsGame::Launch(play.ball(), {4.5f, 2.5f});
  play.Step(4);
  EXPECT_TRUE(lever.isOn);
  EXPECT_EQ(ReadYard(play.manager()), (YardState{true, true, true, false, true, false, false}));

  // Moves the ball one cell down, off the lever, so that the next launch is a new touch. Without
  // it the ball would simply stay in contact and the lever would not be touched twice.
  ObjectsGame::Launch(play.ball(), {4.5f, 1.5f});
  play.Step(4);
  ObjectsGame::Launch(play.ball(), {4.5f, 2.5f});
  play.Step(4);
  EXPECT_FALSE(lever.isOn);
  EXPECT_EQ(ReadYard(play.manager()), start);
  EXPECT_EQ(play.CountSound("floorButton"), 0) << "levers make no sound";
}

TEST(Switches, AFloorSwitchFiresOnceAndThenDoesNothing) {
  ObjectsGame play;
  play.Play(CourseWith(kSwitchYard, SwitchYard(kind::FloorLightSwitch)));
  FloorLightSwitch& button = *SideObjects<FloorLightSwitch>(play.manager()).at(0);
  // The starting flags inverted, except for "other", which belongs to colour 2.
  const YardState switched{true, true, true, false, true, false, false};

  ObjectsGame::Launch(play.ball(), {4.5f, 2.5f});
  play.Step(4);
  EXPECT_TRUE(button.isOn);
  // The trigger is turned off after the first press, so later contacts cannot reach the switch.
  EXPECT_FALSE(button.trigger->enabled());
  EXPECT_EQ(ReadYard(play.manager()), switched);

  // Leaves the cell and comes back, as in the lever test, but here the second visit must change
  // nothing.
  ObjectsGame::Launch(play.ball(), {4.5f, 1.5f});
  play.Step(4);
  ObjectsGame::Launch(play.ball(), {4.5f, 2.5f});
  play.Step(4);
  EXPECT_EQ(ReadYard(play.manager()), switched);
  EXPECT_EQ(play.CountSound("floorButton"), 1);
}

TEST(Switches, ALoweredBlockWithABallOnItStaysDownUntilTheCellIsFree) {
  for (int32_t id : {kind::TwoStatesBlock, kind::TriangleBlock}) {
    SCOPED_TRACE(id);
    ObjectsGame play;
    play.Play(CourseWith({"#######", "#..K..#", "#.....#", "#.B.H.#", "#######"},
                         {{'K', Obj(id, 0, true)}}));
    // The course has one legend object, so the last BaseObject on the player's side is the block
    // under test. The reference cast to ISwitch throws if the kind cannot be switched.
    BaseObject& block = *SideObjects<BaseObject>(play.manager()).back();
    ISwitch& toggle = dynamic_cast<ISwitch&>(block);
    auto lowered = [&] {
      if (auto* b = dynamic_cast<TwoStatesBlock*>(&block)) return b->isActive;
      return dynamic_cast<TriangleBlock&>(block).isActive;
    };
    ObjectsGame::Launch(play.ball(), {3.5f, 3.5f});
    play.Step(2);
    // Asks the block to rise while the ball is at its centre, (3.5, 3.5). It must stay lowered and
    // keep the flat drawing order.
    toggle.ChangeState();
    EXPECT_TRUE(lowered()) << "a ball is on the cell";
    EXPECT_EQ(block.renderer->sortingOrder, BaseObject::kFlatDrawingOrder);

    ObjectsGame::Launch(play.ball(), {1.5f, 1.5f});
    play.Step(2);
    // With the ball away at (1.5, 1.5) the same call raises the block, and its drawing order now
    // follows its height on the course, y 3.5.
    toggle.ChangeState();
    EXPECT_FALSE(lowered());
    EXPECT_EQ(block.renderer->sortingOrder, BaseObject::DrawingOrderFor(3.5f));
    // Raised, it is solid: a ball rolled at it stops short of its cell.
    ObjectsGame::Launch(play.ball(), {3.5f, 1.5f}, {0, 6});
    ASSERT_TRUE(play.StepUntilStopped());
    // The block's lower face is at y 3, so a ball that ends below it was stopped.
    EXPECT_LT(play.ball().position().y, 3.0f);
  }
}

// Two pictures cover four turns by mirroring: 0 and 270 share picture 0, 90 and 180 share picture
// 1, and 180 and 270 are flipped. A turn of 45 matches none of them, so the renderer keeps the
// cyan picture it had even though the record asks for colour 2.
TEST(TriangleBlocks, PictureFollowsTheQuarterTurnAndOddTurnsKeepIt) {
  struct Case {
    int32_t rotation;
    int sprite;  // -1: the picture it had
    bool flipX;
  };
  const Case cases[] = {
      {0, 0, false}, {90, 1, false}, {180, 1, true}, {270, 0, true}, {45, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    ObjectsGame play;
    play.Play(CourseWith({"#####", "#.K.#", "#.B.#", "#####"},
                         {{'K', Obj(kind::TriangleBlock, 2, false, c.rotation)}}));
    TriangleBlock& block = *SideObjects<TriangleBlock>(play.manager()).at(0);
    const engine::Sprite expected =
        c.sprite < 0
            ? engine::Sprite(obstacles::ArtPath("triangle_block", "triangle_cyan_raised_0.png"))
            : block.inactiveSprites.at(2).spriteStates.at(static_cast<size_t>(c.sprite));
    EXPECT_EQ(block.renderer->sprite.assetPath, expected.assetPath);
    EXPECT_EQ(block.renderer->flipX, c.flipX);
    // The wedge's shape turns with the record whatever the picture.
    EXPECT_FLOAT_EQ(block.colliderObject->transform().localRotation(),
                    -static_cast<float>(c.rotation));
  }
}

TEST(Lasers, TheBeamStopsAtTheFirstSolidThingAndSendsTheBallBack) {
  ObjectsGame play;
  play.Play(
      CourseWith({"#########", "#.......#", "#R..K...#", "#.......#", "#.B....H#", "#########"},
                 {{'R', Obj(kind::LaserRay, 0, true, 90)}, {'K', Obj(kind::TwoStatesBlock, 0)}}));
  LaserRay& laser = *SideObjects<LaserRay>(play.manager()).at(0);
  auto& block = *SideObjects<TwoStatesBlock>(play.manager()).at(0);
  // From the head's mouth at x 1.92 to the block's face at x 4.
  EXPECT_NEAR(laser.beamLength(), 4 - 1.92f, 0.02f);
  block.ChangeState();
  // The beam's length is read after 12 frames, not straight after the switch.
  play.StepSeconds(0.2);
  EXPECT_NEAR(laser.beamLength(), 8 - 1.92f, 0.02f) << "to the wall once the block is down";

  // A ball rolling through the beam goes back to where it was shot from.
  const engine::Vector2 from = play.ball().position();
  // Rolls up from y 1.5 across the beam at y 3.5, to the right of where the block stood, so only
  // the lengthened beam can reach it.
  ObjectsGame::Launch(play.ball(), {5.5f, 1.5f}, {0, 4});
  play.ball().lastShootPoint = from;
  ASSERT_TRUE(play.StepUntilStopped());
  EXPECT_EQ(play.Count(PlayEvent::Kind::Hazard), 1);
  EXPECT_NEAR(play.ball().position().x, from.x, 0.01f);
  EXPECT_EQ(play.CountSound("ballDestroyed"), 1);

  laser.ChangeState();
  ObjectsGame::Launch(play.ball(), {5.5f, 1.5f}, {0, 4});
  ASSERT_TRUE(play.StepUntilStopped());
  // The count runs over the whole game, so it stays at the one hit from before.
  EXPECT_EQ(play.Count(PlayEvent::Kind::Hazard), 1) << "an off laser is harmless";
  EXPECT_GT(play.ball().position().y, 3.0f);
}

}  // namespace
}  // namespace golf::testing
