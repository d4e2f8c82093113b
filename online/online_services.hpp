#pragma once

#include <memory>
#include <string>

#include "engine/core/app.hpp"
#include "online/cloud.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

struct OnlineOptions {
  // "embedded", or the address of a server (http://host:port).
  std::string db = "embedded";
  FirestoreManager::Settings firestore;
  // The SDK to start; empty: the one `db` names. Tests give their own.
  std::shared_ptr<CloudApp> cloud;
};

// Empty when the --db value (already checked for its form) names a backend this build has;
// else why the game runs without its cloud database (a server address, for now).
std::string DatabaseUnavailable(const std::string& db);

// Creates the online managers (FirebaseManager, FirestoreManager, AuthenticationManager,
// RemoteConfigManager) in the scene kept across loads and installs into the core the game
// manager's server half, the server clock and the connectivity check. Call once the App runs
// and before the first scene loads. When the game ends, every online task still waiting is
// cancelled and the core's hooks are taken out again.
void StartOnlineServices(engine::App& app, OnlineOptions options);

// True while an operation that the game started (its start-up, the user's creation or load, a
// save) or a database job is under way.
bool OnlineWorkPending();
// Lets work under way land before the game closes: runs frames until nothing is pending or
// `maxSeconds` of wall-clock time have passed. True when everything landed.
bool FinishOnlineWork(engine::App& app, double maxSeconds = 5);

}  // namespace golf
