/*
 * Starts the cloud SDK from the first instance's Awake and records the outcome for the static
 * queries. StartUp sets initialized_ or failed_, or neither when it is cancelled.
 */
#include "online/firebase_manager.hpp"

#include "engine/platform/log.hpp"
#include "online/db/client.hpp"
#include "online/task_extensions.hpp"

namespace golf {

void FirebaseManager::Awake() {
  if (Instance != nullptr) {
    engine::Destroy(*this);
    return;
  }
  Instance = this;
  TaskExtensions::Forget(StartUp(), this);
}

void FirebaseManager::OnDestroy() {
  // A duplicate that Awake destroys must not clear the pointer to the first instance, or
  // Initialized would turn false.
  if (Instance == this) Instance = nullptr;
}

engine::Task<void> FirebaseManager::StartUp() {
  std::shared_ptr<CloudApp> sdk = sdk_;
  const TaskHub::BusyToken busy = TaskHub::Get().Busy();
  std::string problem;
  try {
    co_await sdk->CheckAndFixDependencies();
  } catch (const engine::TaskError& e) {
    if (e.cancelled()) throw;  // the game is shutting down
    problem = e.what();
  }
  if (!problem.empty()) {
    engine::Log::Error("Could not resolve all Firebase dependencies: {}", problem);
    failed_ = true;
    co_return;
  }
  engine::Log::Message("Cloud services ready: {}", sdk->Describe());
  initialized_ = true;
}

}  // namespace golf
