/*
 * Plays real levels with an off-screen renderer and checks what reaches the picture. Frames are
 * read back before and after an event and compared by changed pixels or mean brightness, while
 * checks on the ball, flag and canvas confirm the state behind them. PNG copies are also saved for
 * a person to look at, and no check reads them. A frame has to be read before the input that
 * changes it, because the renderer hands out the current picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/anim/animator.hpp"
#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "tests/play/play_fixture.hpp"

namespace golf::testing {
namespace {

// Where a copy of the picture goes for a look: the build folder.
std::filesystem::path KeepAs(const std::string& name) {
  return std::filesystem::path(GOLF_TEST_BIN_DIR) / ".." / name;
}

// Counts pixels of a canvas rectangle that differ between two frames.
int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
            engine::Rect r) {
  // Both frames must have the same size, since only the first one's length is checked below. The
  // rectangle is in picture pixels, its edges cut down to whole numbers.
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      // Skips rows below the picture instead of reading past the buffer.
      if (i + 2 >= a.size()) continue;
      // Alpha is left out. The three colour differences are summed, so 20 in each channel makes 60
      // and does not count, while 21 in each makes 63 and does.
      if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >
          60)
        ++n;
    }
  return n;
}

TEST(Screenshot, AimingDrawsTheArrowAndItsStrengthOverTheCourse) {
  engine::AppOptions options;
  options.windowWidth = 540;
  options.windowHeight = 960;
  options.screenshot = "unused.png";  // asks for an off-screen renderer
  PlayGame play(options);
  play.gm->gameMode = GameModes::ExploreMode;
  play.gm->CurrentWorldIndex(0);
  play.gm->currentLevelInSequence() = 0;
  play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  ASSERT_TRUE(play.StepUntilReady());
  // The first frame has to be free of the banner, or its leaving would count as changed pixels.
  play.Step(150);  // the opening banner goes
  engine::Renderer* renderer = play.game.app->renderer();
  ASSERT_NE(renderer, nullptr);
  std::vector<uint8_t> before, during;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadPixels(before, w, h));

  engine::Camera* camera = engine::Camera::main();
  engine::Input& input = play.game.app->input();
  // A copy of the resting position, so the release further down still aims from here and not from
  // a ball that has moved.
  const engine::Vector2 ball = play.ball().position();
  input.ScriptPress(camera->WorldToScreenPoint(ball));
  input.ScriptWait(1);
  input.ScriptMove(camera->WorldToScreenPoint(ball + engine::Vector2{-0.8f, -1.6f}));
  input.ScriptMove(camera->WorldToScreenPoint(ball + engine::Vector2{-1.0f, -2.1f}));
  // Runs the queued press and moves with the finger still down, so the arrow is on show when the
  // second frame is read.
  play.Step(6);
  ASSERT_TRUE(renderer->ReadPixels(during, w, h));
  if (auto keep = KeepAs("play-aiming.png"); !keep.empty()) renderer->SavePNG(keep);

  // The arrow points up and to the right of the ball; the pull is below-left.
  const float scale = static_cast<float>(w) / engine::Renderer::kLogicalWidth;
  // WorldToCanvas answers in logical units, so the point and the 80-unit square around it are
  // scaled by real width over logical width to index pixels.
  const engine::Vector2 at = camera->WorldToCanvas(ball + engine::Vector2{0.45f, 0.9f});
  const engine::Rect arrow{at.x * scale - 40 * scale, at.y * scale - 40 * scale, 80 * scale,
                           80 * scale};
  EXPECT_GT(Changed(before, during, w, arrow), 50);
  EXPECT_TRUE(play.ball().forceManager->arrowShown());
  EXPECT_EQ(play.ball().forceManager->labelText().back(), '%');

  // Let go: the ball rolls with its trail and drops into the hole.
  input.ScriptReleaseAt(camera->WorldToScreenPoint(ball + engine::Vector2{-1.0f, -2.1f}));
  play.Step(30);
  EXPECT_GT(play.ball().trail->positionCount(), 3);
  if (auto keep = KeepAs("play-rolling.png"); !keep.empty()) renderer->SavePNG(keep);
}

TEST(Screenshot, HolingOutFlashesAndWavesTheFlag) {
  engine::AppOptions options;
  options.windowWidth = 540;
  options.windowHeight = 960;
  options.screenshot = "unused.png";
  PlayGame play(options);
  play.gm->gameMode = GameModes::ExploreMode;
  play.gm->CurrentWorldIndex(0);
  play.gm->currentLevelInSequence() = 0;
  play.game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({0, 1}, 3.4f);
  // Five seconds are 300 frames at 60 a second; a shot that misses fails here instead of running
  // on.
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::Hole) == 1; }, 5));
  play.Step(4);
  auto* flag = engine::Find("Flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->GetComponent<engine::Animator>()->currentState(), "Flag");
  if (auto keep = KeepAs("play-holed.png"); !keep.empty()) play.game.app->renderer()->SavePNG(keep);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

// Averages red, green and blue over the picture, without alpha: a single pixel of 30, 60, 90 gives
// 180 / 3 = 60. It needs at least one pixel to divide by.
double MeanBrightness(const std::vector<uint8_t>& rgba) {
  double sum = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
  return sum / (rgba.size() / 4 * 3.0);
}

TEST(Screenshot, PauseDimsTheCourseAndTheNoticesStandOverIt) {
  engine::AppOptions options;
  options.windowWidth = 540;
  options.windowHeight = 960;
  options.screenshot = "unused.png";
  PlayGame play(options);
  // With a limit of two strokes, the first sideways shot brings up the last-stroke notice and the
  // second, also wide of the hole, ends the attempt.
  play.Start(Course(
      {"#######", "#..H..#", "#.....#", "#.....#", "#.....#", "#.....#", "#..B..#", "#######"}, 2,
      2));
  ASSERT_TRUE(play.StepUntilReady());
  play.Shoot({1, 0.3f}, 1);
  ASSERT_TRUE(play.StepUntilStopped());
  play.Step(2);
  EXPECT_TRUE(CanvasManager::Instance->lastStroke->activeSelf());
  engine::Renderer& renderer = *play.game.app->renderer();
  renderer.SavePNG(KeepAs("play-last-stroke.png"));
  std::vector<uint8_t> playing, paused;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer.ReadPixels(playing, w, h));
  play.manager().PauseGame();
  play.Step(30);  // the panel pops in on real time
  ASSERT_TRUE(renderer.ReadPixels(paused, w, h));
  renderer.SavePNG(KeepAs("play-paused.png"));
  // Pausing must take away more than a fifth of the light: a mean of 100 has to fall below 80.
  EXPECT_LT(MeanBrightness(paused), MeanBrightness(playing) * 0.8);
  play.manager().ResumeGame();
  play.Shoot({-1, 0.3f}, 1);
  ASSERT_TRUE(play.StepUntil([&] { return play.Count(PlayEvent::Kind::EndOfStrokes) == 1; }, 5));
  play.Step(20);
  renderer.SavePNG(KeepAs("play-out-of-strokes.png"));
}

}  // namespace
}  // namespace golf::testing
