#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/task.hpp"
#include "online/db/client.hpp"
#include "online/gift_codes.hpp"
#include "online/rankings.hpp"
#include "online/records.hpp"

namespace golf {

// What the version alert panel shows. The panel (in the main menu) redraws itself when
// `revision` moves.
struct VersionAlert {
  bool panelShown = false;
  bool closeButton = false;
  bool updateButton = false;
  std::string text;
  uint64_t revision = 0;
};

// The game's cloud database layer: the database client, the version check with its alert, the
// status every database operation passes first (WaitDependencies and the standard preamble)
// and the operations on the player's user record. One per run, kept across scene loads.
class FirestoreManager : public engine::Component, public engine::SingleInstance<FirestoreManager> {
 public:
  static constexpr const char* kUserIdKey = "UserID";
  static constexpr const char* kReceivedVersionKey = "ReceivedVersion";
  static constexpr const char* kGlobalRankingKey = "CurrentGlobalRanking";
  static constexpr const char* kDailyRankingKey = "CurrentDailyRanking";
  static constexpr const char* kNotInitialized = "Firestore not initialized!";
  // The main menu's versus window (InitialSceneManager.WindowType.Versus): a new player's menu
  // opens there.
  static constexpr int32_t kVersusWindow = 3;

  struct Settings {
    std::string update_Url_Android;  // the store page the update button opens
    std::string update_Url_Ios;      // no operation reads it yet
    float createUserTimeout = 5;     // seconds
  };

  FirestoreManager();
  explicit FirestoreManager(Settings settings);

  // Status for the rest of the game; the values of a run without this manager when none runs.
  static bool Initialized() { return Instance != nullptr && Instance->initialized_; }
  static db::Client* db() { return Instance != nullptr ? Instance->db_ : nullptr; }
  static bool UserSincronyzed() { return Instance != nullptr && Instance->userSincronyzed_; }
  static bool CreatingUser() { return Instance != nullptr && Instance->creatingUser_; }
  // Database operations may go on. True at start; only a live "Block" makes it false.
  static bool VersionChecked() { return Instance == nullptr || Instance->versionChecked_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Version check. --------------------------------------------------------------------------
  // Reads "Versions"/version, shows the alert it describes, then applies its live changes.
  engine::Routine CheckVersion(std::string version);
  // The update button: opens the store page (https only, through the engine).
  void OpenUpdateUrl();
  // The close button.
  void CloseAlertPanel();
  const VersionAlert& alert() const { return alert_; }

  // Completes when database operations may go on and a sign-in has been tried.
  static engine::Task<void> WaitDependencies();
  // The start of every user and ranking operation: the user id when the operation may go on;
  // none, with its warning logged, when it must finish with its empty result.
  static engine::Task<std::optional<std::string>> StandardPreamble(
      std::string notInitializedWarning = kNotInitialized);

  // User records. ----------------------------------------------------------------------------
  engine::Task<void> CreateUser();
  engine::Task<SaveRequest> CreateUserData();
  // Field updates of the record land in the order they were asked for: one is sent at a time,
  // and the updates asked for meanwhile wait, merged into one where applying them together
  // equals applying them in turn. Each is a transaction over the record, so an update whose
  // answer was lost cannot land later over a newer one.
  engine::Task<bool> UpdateUserFields(std::string field, db::FieldValue value);
  engine::Task<bool> UpdateUserFields(db::WriteFields fields);
  engine::Task<std::optional<SaveRequest>> LoadUserWithID();
  engine::Task<std::optional<SaveRequest>> TryToLoadUser(std::string field, db::Value value);
  engine::Task<void> RemoveOldUser(std::string lastUserID);

  // Recorded matches (online/firestore_matches.cpp). ------------------------------------------
  // Stores a finished match as the player's one match of its level; true when stored.
  engine::Task<bool> AddMatch(MatchTrackingData matchTrackingData);
  // The same, indexed under the uploaded level of world `worldID`.
  engine::Task<bool> AddMatchOnCustomLevel(MatchTrackingData matchData, int32_t worldID);
  // Up to 30 of the level's newest matches, the player's own left out.
  engine::Task<std::vector<MatchRef>> GetMatchesRef(std::string levelID);
  // The replay with its player's name; empty when the replay or its player is gone.
  engine::Task<std::vector<MatchRequest>> GetMatch(std::string matchID);
  // Rankings (online/rankings.hpp), each after the standard preamble. ------------------------
  engine::Task<RankingInfo> GetAndCheckCurrentGlobalRanking();  // id "-" on a preamble failure
  engine::Task<RankingInfo> GetAndCheckCurrentDailyRanking();
  engine::Task<int32_t> GetGlobalRankingUserPoints();  // 0 on a preamble failure
  engine::Task<int32_t> GetDailyRankingUserPoints();
  engine::Task<std::vector<UserPointsRequest>> GetGlobalRanking();
  engine::Task<std::vector<UserPointsRequest>> GetDailyRanking();
  engine::Task<bool> AddMedalsToRanking(int32_t globalMedalsToAdd, int32_t dailyMedalsToAdd);
  // A won battle's medals in both rankings, once per battle id (Rankings::AddBattleMedals);
  // fails while the player has no user record in step.
  engine::Task<bool> AddBattleMedalsToRanking(std::string battleId, int32_t medals);
  // Waits for the database instead of giving up when it is not started yet.
  engine::Task<std::vector<UserPointsRequest>> GetRankingResult(bool isGlobal,
                                                                std::string rankingID,
                                                                std::string groupID);
  // Uploaded levels (online/custom_levels.cpp). -------------------------------------------
  // True when both documents were written; the listing waits for the operators' review.
  engine::Task<bool> UploadCustomLevel(LevelEditorFileData level);
  engine::Task<std::vector<CustomLevelRequest>> LoadUserLevels(std::string userID);
  engine::Task<std::vector<CustomLevelRequest>> LoadAllUsersLevels();
  // True only when the author's copy was deleted (the listing and its match index go first).
  engine::Task<bool> RemoveUserLevel(LevelData level, int32_t worldID);
  // Deletes the match index of a listing document, 10 entries a round; true when done.
  engine::Task<bool> RemoveAllMatchesFromCustomLevel(std::string levelInfo);

  // Gift codes (online/gift_codes.cpp). ------------------------------------------------------
  // The diamonds `code` (looked up exactly as typed) grants this player; 0 when it grants none.
  engine::Task<int32_t> RequestRedeemCode(std::string code);
  // The same, telling a used code from an unknown one and from no answer.
  engine::Task<RedeemOutcome> RedeemGiftCode(std::string code);
  // Credits a redemption that the server granted but the game closed before saving
  // (kPendingRedeemKey); true when diamonds were added now.
  engine::Task<bool> ReconcilePendingRedeem();

  Settings settings;

 private:
  Rankings& rankings();

  struct VersionValues {
    bool blockApp = false;
    bool showMsg = false;
    bool showUrlButton = false;
    std::string msg;
  };
  engine::Routine StartUp();
  static VersionValues ReadVersion(const db::Snapshot& doc);
  void ApplyPanel(const VersionValues& v);
  // Takes a loaded user document into the game; throws DbException when a field is missing or
  // "SaveData" is not a save record, before anything is changed.
  SaveRequest ApplyUserRecord(const db::Snapshot& doc);

  // Field updates of a user record not yet sent; `sending` while one is on its way.
  struct UserUpdate {
    std::string userId;
    db::WriteFields fields;
    engine::TaskCompletionSource<bool> done;  // shared by every update merged into this one
  };
  struct UserUpdates {
    std::deque<std::shared_ptr<UserUpdate>> waiting;
    bool sending = false;
  };
  // Sends the waiting updates one after the other until none is left.
  static engine::Task<void> SendUserUpdates(std::shared_ptr<UserUpdates> updates);
  static engine::Task<bool> SendUserUpdate(std::string userId, db::WriteFields fields);

  db::Client* db_ = nullptr;
  bool initialized_ = false;
  bool userSincronyzed_ = false;
  bool creatingUser_ = false;
  bool versionChecked_ = true;
  VersionAlert alert_;
  db::ListenerRegistration listenerVersion;
  std::optional<db::Snapshot> versionListenerAction;
  std::unique_ptr<Rankings> rankings_;
  // Shared with the sending coroutine, which may outlive this component at shutdown.
  std::shared_ptr<UserUpdates> userUpdates_ = std::make_shared<UserUpdates>();
};

}  // namespace golf
