// Remote configuration: the game's defaults, overlaid by the values fetched once at start.
#include <gtest/gtest.h>

#include <fstream>

#include "online/remote_config_manager.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

// Runs the same checks with a fetch that succeeds and one that fails. `GetLong` returns an
// optional, which is empty for an unknown key or a value that is not a whole number.
TEST(RemoteConfig, FetchedValuesWinOverDefaultsAndAFailureKeepsTheDefaults) {
  for (bool fetchFails : {false, true}) {
    OnlineGame::Options o;
    o.setUp = [fetchFails](TestCloud& c) {
      c.remoteValues = {{"inAppReview_MaxShowCount", "7"}, {"greeting", "hello"}};
      c.failRemoteConfig = fetchFails;
    };
    OnlineGame game(std::move(o));
    // One key is also in the fetched values and the other is not. The first must therefore give 7
    // after a fetch and 3 without one, while the second gives 86400 both times.
    RemoteConfigManager::Instance->DefaultValues = {
        {"inAppReview_MaxShowCount", "3"}, {"inAppReview_MinIntervalBetweenShowing", "86400"}};
    if (!fetchFails) {
      ASSERT_TRUE(game.StepUntil([] { return RemoteConfigManager::Instance->activated(); }));
      EXPECT_EQ(RemoteConfigManager::GetLong("inAppReview_MaxShowCount"), 7);
    } else {
      // Activation does not happen in this case, so the logged message marks the end of the
      // attempt.
      ASSERT_TRUE(
          game.StepUntil([&] { return game.logs.Has("RemoteConfigManager: unavailable"); }));
      EXPECT_FALSE(RemoteConfigManager::Instance->activated());
      EXPECT_EQ(RemoteConfigManager::GetLong("inAppReview_MaxShowCount"), 3);
    }
    EXPECT_EQ(RemoteConfigManager::GetLong("inAppReview_MinIntervalBetweenShowing"), 86400);
    EXPECT_FALSE(RemoteConfigManager::GetLong("greeting")) << "not a whole number";
    EXPECT_FALSE(RemoteConfigManager::GetLong("unknown"));
  }
}

TEST(RemoteConfig, TheEmbeddedBackendReadsItsValuesFromTheDataFolder) {
  struct Case {
    const char* file;
    std::optional<int64_t> maxShowCount;
  };
  // A whole number is accepted both as a JSON number and as text, and other types beside it do no
  // harm.
  const Case cases[] = {
      {R"({"inAppReview_MaxShowCount": 9, "flag": true, "name": "x"})", 9},
      {R"({"inAppReview_MaxShowCount": "12"})", 12},
      {R"({"inAppReview_MaxShowCount": 1.5})", std::nullopt},  // refused whole: nothing fetched
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir data;
    std::ofstream(data.path() / "remote-config.json") << c.file;
    engine::App app(HeadlessOptions(data.path()));
    LogRecorder logs;
    logs.Attach(app);
    StartOnlineServices(app, {});
    const double deadline = app.realtimeSinceStartup() + 10;
    // Either activation or a message from the manager ends the wait, so a broken file does not use
    // up the ten seconds.
    auto settled = [&] {
      return RemoteConfigManager::Instance->activated() || logs.Has("RemoteConfigManager:");
    };
    while (!settled() && app.realtimeSinceStartup() < deadline) app.Frame();
    ASSERT_TRUE(settled()) << c.file;
    // The file must be named in the log exactly when no count is expected: a readable file passes
    // silently.
    EXPECT_EQ(logs.Has("remote-config.json"), !c.maxShowCount.has_value()) << "a bad file is named";
    EXPECT_EQ(RemoteConfigManager::GetLong("inAppReview_MaxShowCount"), c.maxShowCount) << c.file;
    // The recorder is detached and the work finished before the app is destroyed at the end of the
    // pass, so the next case starts with neither left over.
    logs.Detach();
    FinishOnlineWork(app);
  }
}

}  // namespace
}  // namespace golf::testing
