#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/task.hpp"

namespace golf {

enum class ReviewErrorCode : int32_t {
  NoError = 0,
  ErrorRequestingFlow = 1,
  ErrorLaunchingFlow = 2,
  PlayStoreNotFound = 3,
};
std::string_view ReviewErrorName(ReviewErrorCode code);

// What a requested review flow hands to its launch.
struct ReviewInfo {
  std::string storeUrl;
};

// The store's in-app review service. Both steps end with an error code; NoError on success.
class StoreReviewService {
 public:
  virtual ~StoreReviewService() = default;
  struct Requested {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
  };
  virtual engine::Task<Requested> RequestReviewFlow() = 0;
  virtual engine::Task<ReviewErrorCode> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

// The desktop's review flow: the game's store page, opened in the browser (Device::OpenURL).
// A page that cannot be opened is ErrorLaunchingFlow; no page set is PlayStoreNotFound.
class StorePageReviewService final : public StoreReviewService {
 public:
  explicit StorePageReviewService(std::string storeUrl) : storeUrl_(std::move(storeUrl)) {}
  engine::Task<Requested> RequestReviewFlow() override;
  engine::Task<ReviewErrorCode> LaunchReviewFlow(const ReviewInfo& info) override;

 private:
  std::string storeUrl_;
};

}  // namespace golf
