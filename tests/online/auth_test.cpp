// Anonymous sign-in: once at start, again every 10 s until it works, and before database
// operations when nobody is signed in.
#include <gtest/gtest.h>

#include "online/authentication_manager.hpp"
#include "online/firebase_manager.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

// Checks when the game asks for an anonymous account and when it does without, mainly by counting
// the attempts that reach a test cloud. How many of them fail is set through the game's options
// before it starts. Sign-in makes progress only as frames run, so tests step until a condition
// holds and then judge. The last one uses a bare app on a data folder that two runs share.
TEST(Authentication, AFirstRunSignsInOnceAndLaterChecksAskNothing) {
  OnlineGame game;
  ASSERT_TRUE(game.StepUntil([] { return AuthenticationManager::CurrentUserId().has_value(); }));
  EXPECT_EQ(*AuthenticationManager::CurrentUserId(), "account-1");
  EXPECT_TRUE(game.logs.Has("User signed in successfully: Guest (account-1)"));
  // No frame runs between this call and the next line, so a signed-in user must be answered at
  // once, without a request.
  auto check = AuthenticationManager::Instance->CheckLogin();
  ASSERT_TRUE(check.IsCompleted());
  EXPECT_TRUE(check.Result());
  EXPECT_EQ(game.cloud->auth.attempts, 1);
}

TEST(Authentication, WithoutNetworkItTriesAgainEveryTenSeconds) {
  OnlineGame::Options o;
  o.setUp = [](TestCloud& c) { c.auth.failuresLeft = 3; };
  OnlineGame game(std::move(o));
  game.UseFakeClock();
  ASSERT_TRUE(game.StepUntil([&] { return game.cloud->auth.attempts == 1; }));
  // The first attempt fails at the start, and so do those at 10 s and 20 s. The fourth, at 30 s,
  // succeeds, so the count is still 4 at 60 s. The rows at 9.9 and 19.9 catch a retry that comes
  // early.
  const struct {
    double at;
    int attempts;
  } schedule[] = {{9.9, 1}, {10.0, 2}, {19.9, 2}, {20.0, 3}, {30.0, 4}, {60.0, 4}};
  for (const auto& step : schedule) {
    // The table holds absolute times and Advance takes a span: from 9.9 to 10.0 it moves the clock
    // by 0.1 s.
    game.Advance(step.at - game.now(), 2);
    EXPECT_EQ(game.cloud->auth.attempts, step.attempts) << "at " << step.at << " s";
  }
  EXPECT_TRUE(AuthenticationManager::CurrentUserId().has_value());
  EXPECT_EQ(game.logs.Count("the network is down"), 3) << "each failure is logged";
}

TEST(Authentication, ADatabaseOperationTriesItsOwnSignInAndGoesOnWhenItFails) {
  OnlineGame::Options o;
  o.setUp = [](TestCloud& c) { c.auth.failuresLeft = 100; };
  OnlineGame game(std::move(o));
  // Nothing here calls Advance, so the ten-second retry does not come due and the second attempt
  // counted below belongs to the database operation.
  game.UseFakeClock();
  ASSERT_TRUE(game.StepUntil([] { return FirestoreManager::Initialized(); }));
  // The attempt made at the start has to be counted first, or the 2 expected below could not be
  // told apart from a late first one.
  ASSERT_TRUE(game.StepUntil([&] { return game.cloud->auth.attempts == 1; }));
  auto update = FirestoreManager::Instance->UpdateUserFields("Name", "Bea");
  ASSERT_TRUE(game.Settle(update));
  EXPECT_EQ(game.cloud->auth.attempts, 2);
  EXPECT_FALSE(update.Result()) << "it went on to the user check (no user on this device)";
  EXPECT_TRUE(game.logs.Has("Usuario não está sincronizado"));
}

TEST(Authentication, PlatformAccountsAreNotOffered) {
  OnlineGame game;
  std::vector<bool> answers;
  AuthenticationManager::Instance->SignInWithGoogle([&answers](bool ok) { answers.push_back(ok); });
  AuthenticationManager::Instance->SignInWithGoogle({});
  // No frame has run, so the answer came inside the call. The second call had no callback and adds
  // nothing to the list.
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(Authentication, TheEmbeddedAccountIsKeptForTheNextRun) {
  TempDir data;
  std::string first;
  // Each pass builds and destroys its own app on the same folder, so the second run can know the
  // account only from what the first left on disk.
  for (int run = 0; run < 2; ++run) {
    engine::App app(HeadlessOptions(data.path()));
    LogRecorder logs;
    logs.Attach(app);
    StartOnlineServices(app, {});
    const double deadline = app.realtimeSinceStartup() + 10;
    while (!AuthenticationManager::CurrentUserId() && app.realtimeSinceStartup() < deadline)
      app.Frame();
    ASSERT_TRUE(AuthenticationManager::CurrentUserId()) << "run " << run;
    if (run == 0) {
      first = *AuthenticationManager::CurrentUserId();
      EXPECT_EQ(first.size(), 28u);
      // Nothing stands between the colon and the bracket but two spaces, where the test cloud's
      // account shows the name Guest.
      EXPECT_TRUE(logs.Has("User signed in successfully:  (" + first + ")"));
      EXPECT_TRUE(std::filesystem::exists(data.path() / "cloud-account.json"));
    } else {
      EXPECT_EQ(*AuthenticationManager::CurrentUserId(), first);
      EXPECT_FALSE(logs.Has("User signed in successfully")) << "no sign-in request was made";
    }
    // Called while the app and the log recorder still exist, as both go at the end of this pass.
    FinishOnlineWork(app);
  }
}

}  // namespace
}  // namespace golf::testing
