/*
 * Gets the device signed in and answers who the current account is. Start launches StartUp, which
 * waits for the SDK, takes its client and repeats CheckLogin until it succeeds. CheckLogin asks
 * for an anonymous account only when none is present.
 */
#include "online/authentication_manager.hpp"

#include "engine/platform/log.hpp"
#include "online/firebase_manager.hpp"
#include "online/single_instance.hpp"
#include "online/task_extensions.hpp"

namespace golf {

std::optional<std::string> AuthenticationManager::CurrentUserId() {
  AuthClient* auth = Auth();
  if (auth == nullptr || !auth->currentUser()) return std::nullopt;
  return auth->currentUser()->uid;
}

void AuthenticationManager::Awake() { ClaimSingleInstance(*this); }

void AuthenticationManager::Start() {
  // A duplicate that did not become the instance in Awake must not start a second sign-in loop.
  if (Instance == this) TaskExtensions::Forget(StartUp(), this);
}

void AuthenticationManager::OnDestroy() { ReleaseSingleInstance(*this); }

engine::Task<void> AuthenticationManager::StartUp() {
  auto sdkUp = [] { return FirebaseManager::Initialized(); };
  co_await TaskExtensions::WaitUntil(sdkUp);
  auth_ = FirebaseManager::App()->Auth();
  TaskHub::BusyToken busy = TaskHub::Get().Busy();  // the first attempt may still land at exit
  bool signedIn = co_await CheckLogin();
  // Released before the retries, which have no limit and would otherwise keep the hub busy for as
  // long as sign-in fails.
  busy.reset();
  while (!signedIn) {
    co_await TaskHub::Get().Delay(delayBetweenChecks);
    signedIn = co_await CheckLogin();
  }
}

engine::Task<bool> AuthenticationManager::CheckLogin() {
  if (CurrentUserId()) co_return true;
  co_return co_await SignInAnonymouslyAsync();
}

engine::Task<bool> AuthenticationManager::SignInAnonymouslyAsync() {
  AuthClient* auth = auth_;
  // Copied before the await, so the log line afterwards does not need the game object.
  const std::string context = gameObject().name;
  if (auth == nullptr) {
    engine::Log::Error("{}: the authentication client is not ready", context);
    co_return false;
  }
  std::string problem;
  try {
    const AuthAccount account = co_await auth->SignInAnonymously();
    engine::Log::Message("User signed in successfully: {} ({})", account.displayName, account.uid);
    co_return true;
  } catch (const engine::TaskError& e) {
    // Cancellation is passed on, so StartUp ends instead of counting it as a failed attempt and
    // retrying.
    if (e.cancelled()) throw;
    problem = e.what();
  }
  engine::Log::Error("{}: {}", context, problem);
  co_return false;
}

void AuthenticationManager::SignInWithGoogle(const std::function<void(bool)>& callback) {
  // Calling an empty std::function would throw.
  if (callback) callback(false);
}

void AuthenticationManager::OpenLoginPanel() {
  if (loginPanel != nullptr) loginPanel->SetActive(true);
}

void AuthenticationManager::CloseLoginPanel() {
  if (loginPanel != nullptr) loginPanel->SetActive(false);
}

}  // namespace golf
