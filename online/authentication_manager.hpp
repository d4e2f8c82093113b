#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "online/cloud.hpp"

namespace golf {

// Signs the device in anonymously as soon as the SDK is up, retrying until it succeeds, and
// again before database operations when nobody is signed in. The account's id goes into the
// user record once ("AuthID"); the player's identity is the user record's own id.
class AuthenticationManager : public engine::Component,
                              public engine::SingleInstance<AuthenticationManager> {
 public:
  AuthenticationManager() { wantsUpdate = false; }

  // The SDK's authentication client, once the SDK is up.
  static AuthClient* Auth() { return Instance != nullptr ? Instance->auth_ : nullptr; }
  // The signed-in account's id; none before start-up or while nobody is signed in.
  static std::optional<std::string> CurrentUserId();

  // Pause between two failed sign-ins at start-up, seconds.
  float delayBetweenChecks = 10;
  // Shown and hidden by Open/CloseLoginPanel; nothing in the game opens it.
  engine::GameObject* loginPanel = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // True when an account is signed in at the end (signs in anonymously when nobody is).
  engine::Task<bool> CheckLogin();
  // One anonymous sign-in; false on any error (the task itself never fails).
  engine::Task<bool> SignInAnonymouslyAsync();
  // Platform accounts are not offered: the callback hears false at once.
  void SignInWithGoogle(const std::function<void(bool)>& callback);
  void OpenLoginPanel();
  void CloseLoginPanel();

 private:
  engine::Task<void> StartUp();
  AuthClient* auth_ = nullptr;
};

}  // namespace golf
