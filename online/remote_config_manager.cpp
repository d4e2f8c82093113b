/*
 * Loads the remote configuration once: the instance holding the slot waits for the SDK, sets the
 * defaults, then fetches and activates. GetLong does not wait for any of this.
 */
#include "online/remote_config_manager.hpp"

#include "online/firebase_manager.hpp"
#include "online/single_instance.hpp"
#include "online/task_extensions.hpp"

namespace golf {

void RemoteConfigManager::Awake() { ClaimSingleInstance(*this); }

void RemoteConfigManager::Start() {
  if (Instance == this) TaskExtensions::Forget(StartUp(), this);
}

void RemoteConfigManager::OnDestroy() { ReleaseSingleInstance(*this); }

engine::Task<void> RemoteConfigManager::StartUp() {
  auto sdkUp = [] { return FirebaseManager::Initialized(); };
  co_await TaskExtensions::WaitUntil(sdkUp);
  // Taken after the wait, so time spent waiting for the SDK does not count as busy.
  const TaskHub::BusyToken busy = TaskHub::Get().Busy();
  RemoteConfigService* service = FirebaseManager::App()->RemoteConfig();
  co_await service->SetDefaultsAsync(DefaultValues);
  co_await service->FetchAndActivateAsync();  // whether anything changed does not matter here
  // An await that throws skips this, leaving the flag false; Forget logs the error.
  activated_ = true;
}

std::optional<int64_t> RemoteConfigManager::GetLong(std::string_view key) {
  CloudApp* app = FirebaseManager::App();
  if (app == nullptr) return std::nullopt;
  auto value = app->RemoteConfig()->GetValue(key);
  return value ? value->AsLong() : std::nullopt;
}

}  // namespace golf
