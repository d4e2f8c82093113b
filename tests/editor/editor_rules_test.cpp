/*
 * Checks the editor's rule functions on plain values, with no editor or scene running: how par and
 * chances limit each other, how speed steps clamp, which problem a level check reports, and how
 * points map to cells and brushes. Most tests walk a table of inputs and expected results. The par
 * table carries its value from row to row, so its order matters; the other tables' rows stand
 * alone.
 */
#include "editor/editor_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace golf::editor_rules {
namespace {

TEST(EditorRules, ParAndChancesStayCoupledAndAtLeastOne) {
  struct Step {
    bool par;  // else chances
    int delta;
    ParChances after;
  };
  ParChances value{3, 3};
  // Each row starts from the previous result: {5, 5} with chances +2 gives {5, 7}, then -4 leaves
  // 3 chances and pulls par from 5 down to 3.
  const Step steps[] = {
      {true, +1, {4, 4}},                        // par above chances drags chances up
      {true, +1, {5, 5}},  {false, +2, {5, 7}},  // chances alone may grow
      {false, -4, {3, 3}},                       // chances below par drags par down
      {true, -1, {2, 3}},  {true, -5, {1, 3}},   // par never below 1
      {false, -9, {1, 1}},                       // chances never below 1
      {true, 0, {1, 1}},
  };
  for (const Step& s : steps) {
    value = s.par ? ChangePar(value, s.delta) : ChangeChances(value, s.delta);
    EXPECT_EQ(value, s.after) << (s.par ? "par " : "chances ") << s.delta;
    EXPECT_GE(value.par, 1);
    EXPECT_LE(value.par, value.maxStrokes);
  }
}

TEST(EditorRules, SpeedStepsStopAtZeroAndThree) {
  struct Case {
    int from, delta, to;
  };
  // A start beyond the range is clamped after the step: 7 - 1 is 6, which ends at 3.
  const Case cases[] = {{1, +1, 2}, {2, +1, 3}, {3, +1, 3}, {3, +5, 3},
                        {1, -1, 0}, {0, -1, 0}, {0, -7, 0}, {7, -1, 3}};
  for (const Case& c : cases) EXPECT_EQ(StepVelocity(c.from, c.delta), c.to) << c.from << c.delta;
}

TEST(EditorRules, ValidationReportsTheFirstProblem) {
  struct Case {
    bool ball, hole;
    std::vector<int32_t> portals;
    std::string_view term;
  };
  const Case cases[] = {
      {false, false, {}, "popupEditorNeedBall"},  // the ball comes first
      {false, true, {}, "popupEditorNeedBall"},
      {true, false, {0, 0}, "popupEditorNeedHole"},
      {true, true, {}, ""},
      {true, true, {1, 1}, ""},
      {true, true, {0, 1, 1, 0, 3, 3}, ""},
      {true, true, {2}, "popupEditorNeedTwoPortals"},
      {true, true, {0, 0, 0}, "popupEditorNeedTwoPortals"},
      {true, true, {0, 0, 1}, "popupEditorNeedTwoPortals"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckLevel(c.ball, c.hole, c.portals), c.term);
}

TEST(EditorRules, CellsAndTheBuildArea) {
  EXPECT_EQ(CellAt({2.7f, 0.2f}), (Cell{2, 0}));
  // Ids count along y first, x * 5 + y here, so {2, 0} gives 10.
  EXPECT_EQ(CellId({2, 0}, 5), 10);
  EXPECT_EQ(CellId({0, 4}, 5), 4);
  // Strict bounds on the point itself.
  EXPECT_TRUE(IsInsideBuildArea({0.01f, 0.01f}, 11, 16));
  EXPECT_FALSE(IsInsideBuildArea({0, 5}, 11, 16));
  EXPECT_FALSE(IsInsideBuildArea({11, 5}, 11, 16));
  EXPECT_FALSE(IsInsideBuildArea({-0.5f, 5}, 11, 16));  // truncates to cell 0 but lies outside
  EXPECT_FALSE(IsInsideBuildArea({5, 16.2f}, 11, 16));
  // Around an 11 by 16 area the ring at -1, 11 and 16 takes the border brush; one cell further
  // out, at -2, 12 and 17, comes the frame.
  EXPECT_EQ(ClearedBrush(-2, 4, 11, 16), kFrameBrush);
  EXPECT_EQ(ClearedBrush(12, 4, 11, 16), kFrameBrush);
  EXPECT_EQ(ClearedBrush(3, 17, 11, 16), kFrameBrush);
  EXPECT_EQ(ClearedBrush(-1, -1, 11, 16), kBorderBrush);
  EXPECT_EQ(ClearedBrush(5, 5, 11, 16), kBorderBrush);
}

}  // namespace
}  // namespace golf::editor_rules
