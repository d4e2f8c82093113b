// Waiting for, timing out and firing off tasks, on a clock that moves only when the test says.
#include <gtest/gtest.h>

#include "online/task_extensions.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

class TaskExtensionsTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  LogRecorder logs;
  // Shared, so the function handed to the hub keeps its own hold on the value and never points
  // into the fixture.
  std::shared_ptr<double> clock = std::make_shared<double>(0);
  engine::GameObject* object = nullptr;
  engine::Component* context = nullptr;

  // An empty component; the tests need it only to start routines and to lend its object's name to
  // log lines.
  struct Context : engine::Component {};

  TaskExtensionsTest() {
    logs.Attach(*game.app);
    std::shared_ptr<double> c = clock;
    TaskHub::Get().SetClock([c] { return *c; });
    object = &engine::CreateObject("ShopGroup");
    context = &object->AddComponent<Context>();
  }
  // The destructor body runs before the members are destroyed, so the hub shuts down while the
  // game still exists.
  ~TaskExtensionsTest() override { TaskHub::Get().Shutdown(); }

  // Moves the clock to `t` and runs a frame there.
  void At(double t) {
    *clock = t;
    // The new time is set first, so this frame is the one that sees it.
    game.app->Frame();
  }
};

TEST_F(TaskExtensionsTest, ForgetLogsFailuresWithItsContextAndNothingElse) {
  engine::TaskCompletionSource<int> failing, cancelled, fine;
  TaskExtensions::Forget(failing.task(), context);
  TaskExtensions::Forget(cancelled.task(), context);
  TaskExtensions::Forget(fine.task());
  failing.SetError("unavailable: the server went away");
  cancelled.SetCancelled();
  fine.SetResult(3);
  EXPECT_EQ(logs.Count("ShopGroup: unavailable: the server went away"), 1);
  // The total proves that the cancelled and the successful task logged nothing, since the failure
  // accounts for the single line.
  EXPECT_EQ(logs.lines.size(), 1u);
}

TEST_F(TaskExtensionsTest, ToRoutineWaitsForTheEndAndHandsOverOnlyFailures) {
  struct Case {
    std::function<void(engine::TaskCompletionSource<void>&)> end;
    bool handled;
  };
  // A result and a cancellation both end the routine quietly; the handler hears of the error
  // alone.
  const Case cases[] = {
      {[](auto& s) { s.SetResult(); }, false},
      {[](auto& s) { s.SetCancelled(); }, false},
      {[](auto& s) { s.SetError("not-found: gone"); }, true},
  };
  for (const Case& c : cases) {
    engine::TaskCompletionSource<void> source;
    std::vector<std::string> handled;
    auto handler = [&handled](const std::string& e) { handled.push_back(e); };
    engine::RoutineHandle routine =
        context->StartRoutine(TaskExtensions::ToRoutine(source.task(), handler));
    // Frames pass with the source still open, so a routine that did not really wait would have
    // ended by now.
    game.app->Step(3);
    EXPECT_TRUE(routine.running());
    c.end(source);
    game.app->Step(2);
    EXPECT_FALSE(routine.running());
    EXPECT_EQ(handled.size(), c.handled ? 1u : 0u);
    if (c.handled) {
      EXPECT_EQ(handled[0], "not-found: gone");
    }
  }
}

TEST_F(TaskExtensionsTest, WithTimeoutFailsAtTheLimitAndLeavesTheTaskRunning) {
  engine::TaskCompletionSource<int> slow;
  auto limited = TaskExtensions::WithTimeout(slow.task(), 5.0);
  // The limit started at clock 0, so it falls at 5.0: a frame at 4.9 must leave the task open and
  // the frame at 5.0 must fail it.
  At(4.9);
  EXPECT_FALSE(limited.IsDone());
  At(5.0);
  ASSERT_TRUE(limited.IsFailed());
  EXPECT_EQ(db::Error::Parse(limited.Error()).code, db::Code::kDeadlineExceeded);
  // The work goes on unobserved and finishes later; its result is dropped.
  At(6.0);
  EXPECT_FALSE(slow.task().IsDone());
  slow.SetResult(42);
  EXPECT_TRUE(slow.task().IsCompleted());
  EXPECT_TRUE(limited.IsFailed());
}

TEST_F(TaskExtensionsTest, WithTimeoutEndsAsTheTaskDidWhenItWins) {
  engine::TaskCompletionSource<int> quick, broken;
  auto a = TaskExtensions::WithTimeout(quick.task(), 5.0);
  auto b = TaskExtensions::WithTimeout(broken.task(), 5.0);
  At(4.0);
  quick.SetResult(7);
  broken.SetError("permission-denied: no");
  // No frame runs between setting the result and this check, so the outcome has to pass through at
  // once.
  ASSERT_TRUE(a.IsCompleted());
  EXPECT_EQ(a.Result(), 7);
  EXPECT_EQ(b.Error(), "permission-denied: no");
  At(5.0);  // the delay ends too, and changes nothing
  EXPECT_EQ(a.Result(), 7);

  CancellationSource stop;
  engine::TaskCompletionSource<void> never;
  auto c = TaskExtensions::WithTimeout(never.task(), 60.0, stop.token());
  stop.Cancel();
  // The wait began at clock 5.0 with a limit of 60, so no time has run out here; the cancelled
  // token alone ends it. A frame is still run before the check.
  At(4.5);
  ASSERT_TRUE(c.IsFailed()) << "a cancelled delay counts as the time running out";
  EXPECT_EQ(db::Error::Parse(c.Error()).code, db::Code::kDeadlineExceeded);
}

TEST_F(TaskExtensionsTest, WaitUntilTestsAtOnceThenOncePerFrame) {
  int tests = 0;
  auto already = TaskExtensions::WaitUntil([&tests] {
    ++tests;
    return true;
  });
  EXPECT_TRUE(already.IsCompleted()) << "no frame was needed";
  EXPECT_EQ(tests, 1);

  bool open = false;
  int polls = 0;
  auto later = TaskExtensions::WaitUntil([&] {
    ++polls;
    return open;
  });
  game.app->Step(3);
  EXPECT_FALSE(later.IsDone());
  // One test on the call plus three stepped frames makes four.
  EXPECT_EQ(polls, 4);  // at once, then one per frame
  open = true;
  game.app->Step(1);
  EXPECT_TRUE(later.IsCompleted());

  CancellationSource stop;
  auto cancelled = TaskExtensions::WaitUntil([] { return false; }, stop.token());
  game.app->Step(2);
  stop.Cancel();
  EXPECT_FALSE(cancelled.IsDone()) << "noticed at the next test";
  game.app->Step(1);
  EXPECT_TRUE(cancelled.IsCancelled());
}

}  // namespace
}  // namespace golf::testing
