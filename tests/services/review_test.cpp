// The review prompt: at most a few times, never after a finished review, not more often than the
// interval, with the limits from the remote configuration; the popup's three answers.
#include <gtest/gtest.h>

#include "engine/platform/prefs.hpp"
#include "engine/ui/ui_input_system.hpp"
#include "services/review/in_app_review_manager.hpp"
#include "services/review/rate_popup.hpp"
#include "services/review/review_service.hpp"
#include "tests/services/device_fixture.hpp"

namespace golf::testing {
namespace {

// Seconds of the test's own clock. It lives outside ReviewGame because FakeNow takes no arguments
// and has no object to read from. The ReviewGame constructor sets it back, so time added in one
// game does not reach the next. Being thread_local, an advance is seen only by code reading the
// clock on the test's own thread.
thread_local int64_t tNow = 0;
int64_t FakeNow() { return tNow; }

// A store whose two steps end as the test says, counting the launches.
class ScriptedStore final : public StoreReviewService {
 public:
  ReviewErrorCode requestError = ReviewErrorCode::NoError;
  ReviewErrorCode launchError = ReviewErrorCode::NoError;
  int launches = 0;
  // The task is already finished when it is returned, so no frame is spent waiting for a store.
  // The page is filled in even when requestError is set: only the code tells a failure.
  engine::Task<Requested> RequestReviewFlow() override {
    return engine::Task<Requested>::FromResult({requestError, {"https://store.example/game"}});
  }
  engine::Task<ReviewErrorCode> LaunchReviewFlow(const ReviewInfo&) override {
    // Counted before the result is given, so a launch that ends in launchError counts as well.
    ++launches;
    return engine::Task<ReviewErrorCode>::FromResult(launchError);
  }
};

struct ReviewGame {
  // The transparent comparison lets find() take the string_view key without building a string.
  std::map<std::string, int64_t, std::less<>> remote;
  bool remoteReady = false;
  std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
  // Declared last and so destroyed first: the remoteLong callback inside the game reads `remote`
  // and `remoteReady`, which must still exist while the game does.
  std::unique_ptr<DeviceGame> g;

  ReviewGame() {
    tNow = 1'700'000'000;
    // The clock is static, shared by all games in the process, so it is put in place before the
    // managers are created and taken away again in the destructor.
    InAppReviewManager::clock = FakeNow;
    DeviceBackends b;
    b.review = store;
    // The callback keeps `this`. That holds because the struct can be neither copied nor moved: it
    // has a unique_ptr member and its own destructor. A configuration that is not ready and a key
    // that is absent both answer nullopt.
    b.remoteLong = [this](std::string_view key) -> std::optional<int64_t> {
      auto it = remote.find(key);
      if (!remoteReady || it == remote.end()) return std::nullopt;
      return it->second;
    };
    g = std::make_unique<DeviceGame>(std::move(b));
    g->CreateManagers();
  }
  ~ReviewGame() { InAppReviewManager::clock = nullptr; }

  // One prompt shown now, as the popup counts it.
  void Prompt() { InAppReviewManager::IncreaseShowCountAndSave(); }
  // Runs frames until the scripted input is used up, then two more, so that what the press set off
  // has happened before the caller looks. The result only says whether the press was accepted.
  bool Press(const char* control) {
    const bool pressed = engine::ui::PressControl(control);
    g->app.StepUntil([this] { return g->app.input().scriptIdle(); }, 120);
    g->app.Step(2);
    return pressed;
  }
};

TEST(ReviewRules, FirstTimeCountIntervalAndAFinishedReview) {
  ReviewGame r;
  EXPECT_TRUE(InAppReviewManager::ShouldShowInAppReview()) << "no keys: the last prompt was at 0";
  EXPECT_TRUE(
      r.g->Logged("Remote config key 'inAppReview_MaxShowCount' was not found. Using "
                  "default value.",
                  engine::LogLevel::Warning));
  r.Prompt();
  EXPECT_EQ(engine::PlayerPrefs::GetString("inAppReview_LastShownTimestamp"), "1700000000");
  // One second short of the 43200 (12 hours) between prompts; the next single second reaches it
  // exactly and is enough.
  tNow += 43199;
  EXPECT_FALSE(InAppReviewManager::ShouldShowInAppReview());
  tNow += 1;
  EXPECT_TRUE(InAppReviewManager::ShouldShowInAppReview());
  r.Prompt();
  tNow += 43200;
  r.Prompt();
  // Ten intervals pass, so time can't be the reason for the refusal, only the count of three.
  tNow += 10 * 43200;
  EXPECT_EQ(InAppReviewManager::CurrentReviewShowCount(), 3);
  EXPECT_FALSE(InAppReviewManager::ShouldShowInAppReview()) << "three prompts are the most";

  // With the count back at 0 and the interval long past, the prompt is allowed again, which leaves
  // the finished review as the one cause of the refusal below.
  engine::PlayerPrefs::SetInt("inAppReview_ShowCount", 0);
  EXPECT_TRUE(InAppReviewManager::ShouldShowInAppReview());
  InAppReviewManager::OnPlayerReviewedApp();
  EXPECT_FALSE(InAppReviewManager::ShouldShowInAppReview()) << "never after a review";
}

TEST(ReviewRules, RemoteLimitsAndUnreadableStoredTime) {
  ReviewGame r;
  r.remoteReady = true;
  r.remote = {{"inAppReview_MaxShowCount", 0}};
  EXPECT_FALSE(InAppReviewManager::ShouldShowInAppReview()) << "a remote 0 turns the prompt off";
  EXPECT_EQ(InAppReviewManager::MaxTimesToShowInAppReview, 0);

  // Four prompts 60 seconds apart leave the count at 4 of 5 with the interval just over, so
  // exactly one more is allowed after the loop.
  r.remote = {{"inAppReview_MaxShowCount", 5}, {"inAppReview_MinIntervalBetweenShowing", 60}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(InAppReviewManager::ShouldShowInAppReview()) << i;
    r.Prompt();
    tNow += 60;
  }
  EXPECT_EQ(InAppReviewManager::MinTimeBetweenShowingAppReview, 60);
  // The configuration is still ready but has no keys. Falling back to the limit of three seen in
  // the first test would refuse a player with four prompts.
  r.remote.clear();  // the values stay as last read
  EXPECT_TRUE(InAppReviewManager::ShouldShowInAppReview());
  EXPECT_EQ(InAppReviewManager::MaxTimesToShowInAppReview, 5);

  engine::PlayerPrefs::SetString("inAppReview_LastShownTimestamp", "yesterday");
  EXPECT_EQ(InAppReviewManager::LastShownReviewTimestamp(), 0);
}

TEST(RatePopup, RatingRunsTheStoreFlowAndMarksThePlayerOnlyOnSuccess) {
  // One way the store flow can end. A null `logged` means no error text is looked for.
  struct Case {
    const char* name;
    ReviewErrorCode request, launch;
    bool reviewed;
    const char* logged;
  };
  const Case cases[] = {
      {"success", ReviewErrorCode::NoError, ReviewErrorCode::NoError, true, nullptr},
      {"request fails", ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError, false,
       "ErrorRequestingFlow"},
      {"launch fails", ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, false,
       "ErrorLaunchingFlow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReviewGame r;
    r.store->requestError = c.request;
    r.store->launchError = c.launch;
    ASSERT_TRUE(RatePopup::Get().TryOpenPopup());
    EXPECT_TRUE(RatePopup::Get().isOpen());
    EXPECT_EQ(InAppReviewManager::CurrentReviewShowCount(), 1);
    ASSERT_TRUE(r.Press(RatePopup::kRateButton));
    EXPECT_FALSE(RatePopup::Get().isOpen());
    EXPECT_EQ(InAppReviewManager::PlayerReviewedApp(), c.reviewed);
    // A failed request ends the flow before the launch; a failed launch has still been tried once.
    EXPECT_EQ(r.store->launches, c.request == ReviewErrorCode::NoError ? 1 : 0);
    if (c.logged != nullptr) {
      EXPECT_TRUE(r.g->Logged(c.logged, engine::LogLevel::Error));
    }
    // The events are the same in all three cases: "rating_yes" reports the player's answer, not
    // how the store flow ended.
    EXPECT_EQ(r.g->analytics->Names(),
              (std::vector<std::string>{"rating_impression", "rating_yes"}));
    // One prompt of three is used and the interval has passed, so only the review mark decides
    // whether the popup opens.
    tNow += 43200;
    EXPECT_EQ(RatePopup::Get().TryOpenPopup(), !c.reviewed) << "asked again only without a review";
  }
}

TEST(RatePopup, LaterReportsTheRefusalAndARefusedPromptWaitsItsInterval) {
  ReviewGame r;
  ASSERT_TRUE(RatePopup::Get().TryOpenPopup());
  ASSERT_TRUE(r.Press(RatePopup::kLaterButton));
  EXPECT_FALSE(RatePopup::Get().isOpen());
  ASSERT_EQ(r.g->analytics->events.size(), 2u);
  EXPECT_EQ(r.g->analytics->events[1].name, "rating_no");
  EXPECT_EQ(std::get<int32_t>(r.g->analytics->events[1].parameters.at("impression_number")), 1);
  // The clock has not moved since the popup opened, and it was the opening, not the answer, that
  // stored the time.
  EXPECT_FALSE(RatePopup::Get().TryOpenPopup()) << "within 12 hours";
  tNow += 43200;
  ASSERT_TRUE(RatePopup::Get().TryOpenPopup());
  ASSERT_TRUE(r.Press(RatePopup::kCloseButton));
  EXPECT_FALSE(RatePopup::Get().isOpen());
  EXPECT_EQ(r.g->analytics->Names().back(), "rating_impression") << "closing answers nothing";
  EXPECT_EQ(r.store->launches, 0);
}

TEST(RatePopup, TheDesktopFlowOpensTheStorePage) {
  struct Case {
    std::string page;
    bool reviewed;
    const char* logged;
    engine::LogLevel level;
  };
  // Only the page that opens marks the player as having reviewed. An empty page and one that is
  // not a web address each end in their own error code.
  const Case cases[] = {
      {"https://store.example/orbit-golf", true, "Open link https://store.example/orbit-golf",
       engine::LogLevel::Message},
      {"", false, "PlayStoreNotFound", engine::LogLevel::Error},
      {"javascript:alert(1)", false, "ErrorLaunchingFlow", engine::LogLevel::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    DeviceBackends b;
    b.review = std::make_shared<StorePageReviewService>(c.page);
    DeviceGame g(std::move(b));
    // The routine is started directly, so the show count and interval play no part; the popup only
    // lends itself as the object that runs it.
    RatePopup::Get().StartRoutine(InAppReviewManager::ShowNativeReviewRoutine(), "flow");
    g.app.Step(3);
    EXPECT_TRUE(g.Logged(c.logged, c.level));
    EXPECT_EQ(InAppReviewManager::PlayerReviewedApp(), c.reviewed);
  }
}

}  // namespace
}  // namespace golf::testing
