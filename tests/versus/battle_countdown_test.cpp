// The slower player's countdown: whole seconds on a bar and a number, in game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/test_app.hpp"
#include "versus/time_counter_popup.hpp"

namespace golf::testing {
namespace {

// Runs the popup inside a headless game and steps frames, so seconds are counted in game time
// rather than real waiting. Each test builds its own Countdown, whose scene setup fills in the
// popup pointer before StartCount is called.
struct Countdown {
  HeadlessGame game;
  TimeCounterPopup* popup = nullptr;
  Countdown() {
    game.Load("Countdown", [this](engine::Scene&) { popup = &EnsureTimeCounterPopup(); });
  }
};

TEST(TimeCounterPopup, CountsEverySecondDownToZeroAndThenCallsItsEnd) {
  Countdown c;
  TimeCounterPopup& popup = *c.popup;
  std::vector<std::string> shown;
  std::vector<float> bars;
  // Negative means not ended yet; the callback replaces it with a game time, which stops the
  // stepping below.
  double endedAt = -1;
  const double startedAt = engine::Time::time();
  popup.StartCount(15, 15, 0, true, [&] { endedAt = engine::Time::time(); });
  EXPECT_TRUE(popup.IsCounting());
  ASSERT_TRUE(c.game.app->StepUntil(
      [&] {
        const std::string& text = popup.valueText->text();
        // Many frames show the same number, so only a change of text is kept, with the bar's fill
        // at that moment: 15 gives 1, 0 gives 0.
        if (popup.valueContent->activeSelf() && (shown.empty() || shown.back() != text)) {
          shown.push_back(text);
          bars.push_back(popup.valueImage->fillAmount);
        }
        return endedAt >= 0;
      },
      60 * 20));
  std::vector<std::string> expected;
  for (int i = 15; i >= 0; --i) expected.push_back(std::to_string(i));
  EXPECT_EQ(shown, expected);
  EXPECT_FLOAT_EQ(bars.front(), 1.0f);
  EXPECT_FLOAT_EQ(bars.back(), 0.0f);
  // Sixteen numbers appear, yet the end comes at 15 seconds: the final 0 doesn't last a further
  // second.
  EXPECT_NEAR(endedAt - startedAt, 15.0, 0.1);
  EXPECT_FALSE(popup.IsCounting());
  EXPECT_FALSE(popup.valueContent->activeSelf());
}

TEST(TimeCounterPopup, ASecondStartIsIgnoredAndCancelNeverCallsTheEnd) {
  Countdown c;
  TimeCounterPopup& popup = *c.popup;
  int firstEnds = 0;
  int secondEnds = 0;
  popup.StartCount(3, 3, 0, true, [&] { ++firstEnds; });
  // 70 frames are just over one second, so 3 has become 2.
  c.game.app->Step(70);
  popup.StartCount(15, 15, 0, true, [&] { ++secondEnds; });
  EXPECT_EQ(popup.currentValue, 2) << "the running count goes on";
  c.game.app->Step(60 * 4);
  EXPECT_EQ(firstEnds, 1);
  EXPECT_EQ(secondEnds, 0);

  // The first count must have ended by here, or this start would be ignored too.
  popup.StartCount(5, 5, 0, false, [&] { ++secondEnds; });
  c.game.app->Step(60);
  EXPECT_FALSE(popup.valueText->gameObject().activeSelf()) << "counting without its number";
  popup.Cancel();
  EXPECT_FALSE(popup.IsCounting());
  EXPECT_FALSE(popup.valueContent->activeSelf());
  // With the 60 frames before Cancel this makes seven seconds, past the five that were asked for.
  c.game.app->Step(60 * 6);
  EXPECT_EQ(secondEnds, 0);
}

}  // namespace
}  // namespace golf::testing
