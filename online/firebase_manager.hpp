#pragma once

#include <memory>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "online/cloud.hpp"

namespace golf {

// Starts the cloud SDK once per run. The database, authentication and remote configuration
// managers wait for Initialized.
class FirebaseManager : public engine::Component, public engine::SingleInstance<FirebaseManager> {
 public:
  explicit FirebaseManager(std::shared_ptr<CloudApp> sdk) : sdk_(std::move(sdk)) {
    wantsUpdate = false;
  }

  // The SDK's application object once start-up succeeded, else null.
  static CloudApp* App() {
    return Instance != nullptr && Instance->initialized_ ? Instance->sdk_.get() : nullptr;
  }
  // True once the start-up check reported success; never reset.
  static bool Initialized() { return Instance != nullptr && Instance->initialized_; }
  // True once the start-up check has failed: Initialized stays false for the run.
  static bool StartupFailed() { return Instance != nullptr && Instance->failed_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Task<void> StartUp();

  std::shared_ptr<CloudApp> sdk_;
  bool initialized_ = false;
  bool failed_ = false;
};

}  // namespace golf
