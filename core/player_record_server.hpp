#pragma once

#include <functional>
#include <string>

#include "core/save_data.hpp"

namespace golf {

// The server half of loading and saving the player record. The online layer implements it
// over the user records; without one the game keeps the record in the preferences only.
// Callbacks run on the main thread, once each.
class PlayerRecordServer {
 public:
  enum class LoadOutcome {
    kFailed,    // the task failed or was cancelled
    kLoaded,    // the user has a record: saveData holds it
    kNoRecord,  // the user exists but holds no record
  };
  struct LoadResult {
    LoadOutcome outcome = LoadOutcome::kFailed;
    SaveData saveData;
  };

  virtual ~PlayerRecordServer() = default;

  // Waits until the database layer is ready, then loads the record of `userId`.
  virtual void LoadUser(const std::string& userId, std::function<void(LoadResult)> done) = 0;
  // Creates the user on a device that has none yet.
  virtual void CreateUser(std::function<void()> done) = 0;
  // Sends the save text and the player's name to the user's record.
  virtual void UpdateUserSave(const std::string& saveJson, const std::string& playerName,
                              std::function<void(bool ok)> done) = 0;
};

// The server half that game managers started on this thread use when their settings name
// none (null: the preferences only). The online layer installs it at start-up.
PlayerRecordServer* CurrentPlayerRecordServer();
void SetPlayerRecordServer(PlayerRecordServer* server);

}  // namespace golf
