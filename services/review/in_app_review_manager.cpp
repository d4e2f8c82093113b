/*
 * Decides from saved counters and remote limits whether the rating prompt may appear, and runs the
 * store's two-step review flow. ShouldShowInAppReview refreshes the limits before it tests them; a
 * caller that then shows the prompt calls IncreaseShowCountAndSave, which moves the count and time
 * the next decision reads. ShowNativeReviewRoutine requests a flow from the current review
 * service, launches it, and sets the reviewed flag only when both steps succeed. The desktop
 * service at the end answers both steps with tasks that are already finished.
 */
#include "services/review/in_app_review_manager.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>

#include "engine/core/app.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "services/analytics/analytics_logger.hpp"
#include "services/device_services.hpp"
#include "services/review/review_service.hpp"

namespace golf {

namespace qa = quorvane::analytics;

std::string_view ReviewErrorName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
    case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
  }
  // The switch has no default, so a value outside the four enumerators lands here.
  return "Unknown";
}

// Needed because ShouldShowInAppReview overwrites these thread-wide limits: without the reset, the
// next game on the thread would start with the previous game's remote values.
void InAppReviewManager::ResetLimits() {
  MaxTimesToShowInAppReview = kDefaultMaxTimes;
  MinTimeBetweenShowingAppReview = kDefaultMinSeconds;
}

int64_t InAppReviewManager::UnixNow() {
  if (clock != nullptr) return clock();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool InAppReviewManager::PlayerReviewedApp() {
  return engine::PlayerPrefs::GetInt(std::string(kDidReviewKey), 0) != 0;
}

int32_t InAppReviewManager::CurrentReviewShowCount() {
  return engine::PlayerPrefs::GetInt(std::string(kShowCountKey), 0);
}

// A missing key reads as "0", and text that is not entirely a number counts as 0 too, so a damaged
// entry looks like a prompt shown at the Unix epoch.
int64_t InAppReviewManager::LastShownReviewTimestamp() {
  const std::string text = engine::PlayerPrefs::GetString(std::string(kLastShownKey), "0");
  int64_t value = 0;
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Success alone is not enough: "12x" parses as 12 but stops before the end, so it gives 0.
  return error == std::errc() && at == text.data() + text.size() ? value : 0;
}

int64_t InAppReviewManager::GetRemoteConfigLongValue(std::string_view remoteConfigKey,
                                                     int64_t value) {
  const auto& remote = DeviceServices::Current().remoteLong;
  // The lookup function itself may be unset, and a set one may still find nothing; both end in the
  // warning and the default.
  if (remote) {
    if (const std::optional<int64_t> found = remote(remoteConfigKey)) return *found;
  }
  engine::Log::Warning("Remote config key '" + std::string(remoteConfigKey) +
                       "' was not found. Using default value.");
  return value;
}

bool InAppReviewManager::ShouldShowInAppReview() {
  // The current limit is the fallback, so a remote value taken earlier stays in force when a later
  // lookup finds none.
  const int64_t maxTimes = GetRemoteConfigLongValue(kMaxShowCountKey, MaxTimesToShowInAppReview);
  // Kept to 32 bits: a remote value beyond them is taken as the nearest one that fits.
  MaxTimesToShowInAppReview = static_cast<int32_t>(std::clamp<int64_t>(
      maxTimes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  MinTimeBetweenShowingAppReview =
      GetRemoteConfigLongValue(kMinIntervalKey, MinTimeBetweenShowingAppReview);
  if (PlayerReviewedApp()) return false;
  // The count is of prompts already shown: with a limit of 3, counts 0 to 2 pass and 3 is refused.
  // A limit of 0 or less refuses the first prompt as well.
  if (CurrentReviewShowCount() >= MaxTimesToShowInAppReview) return false;
  // With the default 43200, a prompt shown at 1000000 allows the next from 1043200 on. If the
  // clock is set back, the difference turns negative and a positive interval refuses.
  return UnixNow() - LastShownReviewTimestamp() >= MinTimeBetweenShowingAppReview;
}

void InAppReviewManager::IncreaseShowCountAndSave() {
  // The raised count is saved before it is logged, so the first prompt is impression 1 and a later
  // rating_yes or rating_no reads the same number back.
  const int32_t count = CurrentReviewShowCount() + 1;
  engine::PlayerPrefs::SetInt(std::string(kShowCountKey), count);
  engine::PlayerPrefs::SetString(std::string(kLastShownKey), std::to_string(UnixNow()));
  qa::AnalyticsLogger::LogEvent("rating_impression", {{"impression_number", count}});
}

// Changes no counter: the prompt was counted when it opened, so the player can be asked again
// while the limits allow it.
void InAppReviewManager::OnPlayerRefusedReview() {
  qa::AnalyticsLogger::LogEvent("rating_no", {{"impression_number", CurrentReviewShowCount()}});
}

void InAppReviewManager::OnPlayerReviewedApp() {
  engine::PlayerPrefs::SetInt(std::string(kDidReviewKey), 1);
}

engine::Routine InAppReviewManager::ShowNativeReviewRoutine() {
  qa::AnalyticsLogger::LogEvent("rating_yes", {{"impression_number", CurrentReviewShowCount()}});
  // The routine holds its own shared pointer, which keeps the service alive while it waits between
  // the two steps.
  const std::shared_ptr<StoreReviewService> service = DeviceServices::Current().review;
  if (!service) {
    engine::Log::Error(std::string(ReviewErrorName(ReviewErrorCode::PlayStoreNotFound)));
    co_return;
  }
  engine::Task<StoreReviewService::Requested> request = service->RequestReviewFlow();
  // Named first: g++ 12 destroys an owning lambda given in the co_await expression twice.
  auto requested = engine::Until([request] { return request.IsDone(); });
  co_await requested;
  // A task can be done without having completed. Result is read only from a completed one;
  // otherwise the step's own error code stands in.
  const ReviewErrorCode requestError =
      request.IsCompleted() ? request.Result().error : ReviewErrorCode::ErrorRequestingFlow;
  if (requestError != ReviewErrorCode::NoError) {
    engine::Log::Error(std::string(ReviewErrorName(requestError)));
    co_return;
  }
  // The info from the request is read only after NoError.
  engine::Task<ReviewErrorCode> launch = service->LaunchReviewFlow(request.Result().info);
  auto launched = engine::Until([launch] { return launch.IsDone(); });
  co_await launched;
  const ReviewErrorCode launchError =
      launch.IsCompleted() ? launch.Result() : ReviewErrorCode::ErrorLaunchingFlow;
  if (launchError == ReviewErrorCode::NoError)
    OnPlayerReviewedApp();
  else
    engine::Log::Error(std::string(ReviewErrorName(launchError)));
}

// ---------------------------------------------------------------- desktop service

engine::Task<StoreReviewService::Requested> StorePageReviewService::RequestReviewFlow() {
  Requested requested;
  if (storeUrl_.empty())
    requested.error = ReviewErrorCode::PlayStoreNotFound;
  else
    requested.info.storeUrl = storeUrl_;
  return engine::Task<Requested>::FromResult(std::move(requested));
}

engine::Task<ReviewErrorCode> StorePageReviewService::LaunchReviewFlow(const ReviewInfo& info) {
  engine::App* app = engine::App::Current();
  // Without a running app there is no device to open the page, which counts as a failed launch.
  // NoError here means that the page was opened.
  const bool opened = app != nullptr && app->device().OpenURL(info.storeUrl);
  return engine::Task<ReviewErrorCode>::FromResult(opened ? ReviewErrorCode::NoError
                                                          : ReviewErrorCode::ErrorLaunchingFlow);
}

}  // namespace golf
