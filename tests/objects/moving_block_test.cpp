/*
 * Checks how a pushable block moves over a course grid: one cell at a time, onto free floor, and
 * not while it is already sliding. The courses are text maps played as real games. The first test
 * launches the ball at the block and waits for the ball to rest, while the others call TryMove
 * directly and compare the block's `target` or position. The last one does so on the opponent's
 * copy in versus mode.
 */
#include <gtest/gtest.h>

#include "play/objects/moving_block.hpp"
#include "tests/objects/objects_fixture.hpp"

namespace golf::testing {
namespace {

struct PushCase {
  const char* what;
  std::vector<std::string> rows;
  engine::Vector2 from, velocity;
  engine::Vector2 expected;  // where the block rests afterwards
};

TEST(MovingBlocks, AHardHitPushesOneCellOntoFreeFloorAndNothingElseMovesIt) {
  // The first row is the top of the course and a cell's centre lies half a unit in. Counting from
  // zero, M in column 3 of row 3 of these 8 rows is at x = 3 + 0.5 = 3.5 and y = 8 - 1 - 3 + 0.5 =
  // 4.5.
  const std::vector<std::string> open = {"#######", "#.....#", "#.....#", "#..M..#",
                                         "#.....#", "#.....#", "#.B..H#", "#######"};
  const PushCase cases[] = {
      {"straight up", open, {3.5f, 2.5f}, {0, 6}, {3.5f, 5.5f}},
      {"from the left", open, {1.5f, 4.6f}, {6, 0}, {4.5f, 4.5f}},
      {"a soft touch", open, {3.5f, 3.55f}, {0, 1.8f}, {3.5f, 4.5f}},
      {"against a wall",
       {"#######", "#..M..#", "#.....#", "#.....#", "#.B..H#", "#######"},
       {3.5f, 2.5f},
       {0, 6},
       {3.5f, 4.5f}},
      {"onto water",
       {"#######", "#..~..#", "#..M..#", "#.....#", "#.....#", "#.B..H#", "#######"},
       {3.5f, 2.5f},
       {0, 6},
       {3.5f, 4.5f}},
      {"onto sand",
       {"#######", "#..:..#", "#..M..#", "#.....#", "#.....#", "#.B..H#", "#######"},
       {3.5f, 2.5f},
       {0, 6},
       {3.5f, 4.5f}},
      {"onto another block",
       {"#######", "#..M..#", "#..M..#", "#.....#", "#.....#", "#.B..H#", "#######"},
       {3.5f, 2.5f},
       {0, 6},
       {3.5f, 4.5f}},
  };
  for (const PushCase& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectsGame play;
    play.Play(CourseWith(c.rows, {{'M', Obj(kind::MovingBlock)}}));
    auto blocks = SideObjects<MovingBlock>(play.manager());
    ASSERT_FALSE(blocks.empty());
    MovingBlock& block = *blocks.back();  // the lowest one
    ObjectsGame::Launch(play.ball(), c.from, c.velocity);
    // Counts frames in which the ball travels against its launch direction, not separate hits, so
    // what matters is that it is above zero. The speed floor leaves out a ball almost at rest.
    int contacts = 0;
    ASSERT_TRUE(play.StepUntil([&] {
      contacts += play.ball().velocity().Magnitude() > 0.05f &&
                  engine::Vector2::Dot(play.ball().velocity(), c.velocity) < 0;
      return play.ball().canBeShooted;
    }));
    EXPECT_GT(contacts, 0) << "the ball hit the block and came back";
    play.StepSeconds(0.5);
    EXPECT_FALSE(block.isMoving);
    const engine::Vector2 at = block.transform().position();
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_EQ(block.target, c.expected);
  }
}

TEST(MovingBlocks, ASlidingBlockIgnoresNewPushesAndSnapsToItsCell) {
  ObjectsGame play;
  play.Play(
      CourseWith({"#######", "#.....#", "#.....#", "#..M..#", "#.....#", "#.B..H#", "#######"},
                 {{'M', Obj(kind::MovingBlock)}}));
  MovingBlock& block = *SideObjects<MovingBlock>(play.manager()).at(0);
  ASSERT_TRUE(block.TryMove({1, 0}));
  // Three frames in, the slide is still under way: both pushes are refused and the x of `target`
  // stays at 3.5 + 1 = 4.5, not 5.5.
  play.Step(3);
  ASSERT_TRUE(block.isMoving);
  EXPECT_FALSE(block.TryMove({0, 1}));
  EXPECT_FALSE(block.TryMove({1, 0}));
  EXPECT_EQ(block.target, (engine::Vector2{4.5f, 3.5f}));
  play.StepSeconds(1);
  EXPECT_FALSE(block.isMoving);
  EXPECT_EQ(engine::Vector2(block.transform().position()), (engine::Vector2{4.5f, 3.5f}));
  // At rest it takes the next push again.
  EXPECT_TRUE(block.TryMove({0, 1}));
}

TEST(MovingBlocks, TheOpponentsBlockReadsTheOpponentsCourse) {
  ObjectsGame play;
  play.Play(CourseWith({"#######", "#.....#", "#..M..#", "#.....#", "#.B..H#", "#######"},
                       {{'M', Obj(kind::MovingBlock)}}),
            GameModes::VersusMode);
  MovingBlock& theirs = *SideObjects<MovingBlock>(play.manager(), true).at(0);
  // Positions are compared with this start, since the opponent's copy does not lie at the map's
  // own coordinates. The block begins two rows below the top wall, so one push up fits and the
  // second meets the wall.
  const engine::Vector2 start = theirs.transform().position();
  EXPECT_TRUE(theirs.TryMove({0, 1})) << "the opponent's copy lies one offset to the right";
  play.StepSeconds(1);
  EXPECT_EQ(engine::Vector2(theirs.transform().position()), (start + engine::Vector2{0, 1}));
  EXPECT_FALSE(theirs.TryMove({0, 1})) << "and its walls hold it too";
}

}  // namespace
}  // namespace golf::testing
