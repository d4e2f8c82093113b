#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"

namespace golf {

// Decides when the game may ask the player to rate it in the store: at most a few times,
// never again after a finished review, and not more often than a minimum interval. The limits
// start at their defaults with each game and follow the remote configuration from the first
// decision on; the counts live in preferences.
class InAppReviewManager {
 public:
  static constexpr int32_t kDefaultMaxTimes = 3;
  static constexpr int64_t kDefaultMinSeconds = 43200;  // 12 hours

  static constexpr std::string_view kMaxShowCountKey = "inAppReview_MaxShowCount";
  static constexpr std::string_view kMinIntervalKey = "inAppReview_MinIntervalBetweenShowing";
  static constexpr std::string_view kDidReviewKey = "inAppReview_DidPlayerReview";
  static constexpr std::string_view kShowCountKey = "inAppReview_ShowCount";
  static constexpr std::string_view kLastShownKey = "inAppReview_LastShownTimestamp";

  // The limits of the running game.
  static inline thread_local int32_t MaxTimesToShowInAppReview = kDefaultMaxTimes;
  static inline thread_local int64_t MinTimeBetweenShowingAppReview = kDefaultMinSeconds;
  // Puts both limits back to their defaults (a new game on this thread).
  static void ResetLimits();

  static bool PlayerReviewedApp();
  static int32_t CurrentReviewShowCount();
  static int64_t LastShownReviewTimestamp();

  static bool ShouldShowInAppReview();
  static void IncreaseShowCountAndSave();
  static void OnPlayerRefusedReview();
  static void OnPlayerReviewedApp();
  static engine::Routine ShowNativeReviewRoutine();
  // The remote value of `remoteConfigKey`, or `value` (with a warning) when there is none.
  static int64_t GetRemoteConfigLongValue(std::string_view remoteConfigKey, int64_t value);

  // Current Unix time in seconds; tests replace it. Empty: the device clock.
  static inline thread_local int64_t (*clock)() = nullptr;
  static int64_t UnixNow();
};

}  // namespace golf
