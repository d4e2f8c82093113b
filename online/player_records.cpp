/*
 * Connects the game manager's callback interface to the coroutines of FirestoreManager. Each
 * request of the interface starts a detached coroutine that awaits the manager, turns ordinary
 * failures into a log line and a plain result, and then calls `done`. When a task is cancelled the
 * error is thrown on and `done` is not called, so callers must not count on it during shutdown.
 */
#include "online/player_records.hpp"

#include "engine/platform/log.hpp"
#include "online/firebase_manager.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"

namespace golf {
namespace {

using LoadResult = PlayerRecordServer::LoadResult;
using LoadOutcome = PlayerRecordServer::LoadOutcome;

// Reports a found record, no record or a failure. No record means LoadUserWithID had no user id to
// work with; a missing document makes it create a user, which counts as loaded.
engine::Task<void> Load(std::function<void(LoadResult)> done) {
  // Held until the coroutine ends, so the hub counts the whole operation as pending, including its
  // wait for the database.
  const TaskHub::BusyToken busy = TaskHub::Get().Busy();
  // A database that can never start would hold the loading screen for ever; its load fails
  // instead and the game goes on with the save kept on the device.
  auto settled = [] {
    return FirestoreManager::Instance == nullptr || FirestoreManager::Initialized() ||
           FirebaseManager::StartupFailed() || FirebaseManager::Instance == nullptr;
  };
  co_await TaskExtensions::WaitUntil(settled);
  // The wait also ends when a manager is gone or the start-up failed, so the reason has to be
  // tested before Instance is used.
  if (!FirestoreManager::Initialized()) {
    done({LoadOutcome::kFailed, {}});
    co_return;
  }
  LoadResult result;
  try {
    std::optional<SaveRequest> loaded = co_await FirestoreManager::Instance->LoadUserWithID();
    result.outcome = loaded ? LoadOutcome::kLoaded : LoadOutcome::kNoRecord;
    if (loaded) result.saveData = std::move(loaded->saveData);
  } catch (const engine::TaskError& e) {
    if (e.cancelled()) throw;
    engine::Log::Warning("The user record could not be loaded: {}", e.what());
    result.outcome = LoadOutcome::kFailed;
  }
  done(std::move(result));
}

// Calls `done` after a failure as well, and without a manager; the callback carries no success
// flag.
engine::Task<void> Create(std::function<void()> done) {
  const TaskHub::BusyToken busy = TaskHub::Get().Busy();
  if (FirestoreManager::Instance != nullptr) {
    try {
      co_await FirestoreManager::Instance->CreateUser();
    } catch (const engine::TaskError& e) {
      if (e.cancelled()) throw;
      engine::Log::Warning("The user record could not be created: {}", e.what());
    }
  }
  done();
}

// `ok` becomes true only when the record was written. It stays false without a manager, without a
// user id or record, and after an error.
engine::Task<void> Update(std::string saveJson, std::string playerName,
                          std::function<void(bool)> done) {
  const TaskHub::BusyToken busy = TaskHub::Get().Busy();
  bool ok = false;
  if (FirestoreManager::Instance != nullptr) {
    try {
      db::WriteFields fields;
      fields.emplace("SaveData", db::Value(std::move(saveJson)));
      fields.emplace("Name", db::Value(std::move(playerName)));
      ok = co_await FirestoreManager::Instance->UpdateUserFields(std::move(fields));
    } catch (const engine::TaskError& e) {
      if (e.cancelled()) throw;
      engine::Log::Warning("The save could not be sent: {}", e.what());
    }
  }
  done(ok);
}

class Records final : public PlayerRecordServer {
 public:
  // The id is the "UserID" preference, which LoadUserWithID reads itself.
  void LoadUser(const std::string&, std::function<void(LoadResult)> done) override {
    TaskExtensions::Forget(Load(std::move(done)));
  }
  void CreateUser(std::function<void()> done) override {
    TaskExtensions::Forget(Create(std::move(done)));
  }
  void UpdateUserSave(const std::string& saveJson, const std::string& playerName,
                      std::function<void(bool ok)> done) override {
    TaskExtensions::Forget(Update(saveJson, playerName, std::move(done)));
  }
};

}  // namespace

// Records has no data of its own, so one object per thread can serve any number of requests, and
// its address stays valid until the thread ends.
PlayerRecordServer& OnlinePlayerRecords() {
  thread_local Records records;
  return records;
}

}  // namespace golf
