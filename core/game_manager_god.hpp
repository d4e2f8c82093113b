#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_content.hpp"
#include "core/log_sink.hpp"
#include "core/notification_type.hpp"
#include "core/packed_date.hpp"
#include "core/player_record_server.hpp"
#include "core/preferences.hpp"
#include "core/ranking_info.hpp"
#include "core/storage_notice.hpp"
#include "core/tutorial_step.hpp"
#include "engine/core/instance.hpp"

namespace golf {

// Records of later layers that the manager only hands from one scene to the next.
struct MatchTrackingData;
struct OponentData;

// What the manager calls in other subsystems. Each may be left empty.
struct GameManagerHooks {
  std::function<void()> createServices;                    // audio, ads, then analytics manager
  std::function<void()> startConnectivityCheck;            // every 30 s for the life of the app
  std::function<void(TutorialStep)> finishedTutorialStep;  // analytics
  std::function<void(NotificationType, DateTime)> sendNotification;
};

// The one long-lived owner of the content and of the player's record; every subsystem reads
// and changes player state through it (Instance, scoped to the running game). The engine
// component GameManagerHost keeps it across scene loads; the rules here need no engine.
class GameManagerGod : public engine::SingleInstance<GameManagerGod> {
 public:
  static constexpr std::string_view kSavedDataKey = "SavedData";
  static constexpr std::string_view kLastTicketKey = "LastTicket";
  static constexpr std::string_view kUserIdKey = "UserID";
  // An unreadable "SavedData" is copied here (then kSavedDataBackupKey + "1", "2", ...)
  // before anything can overwrite it.
  static constexpr std::string_view kSavedDataBackupKey = "SavedDataBackup";
  static constexpr std::chrono::hours kTrofyPause{6};
  static constexpr int32_t kMaxDifficulty = 10;

  GameManagerGod(GameContent content, Preferences& prefs, LogSink& log, GameManagerHooks hooks = {},
                 PlayerRecordServer* server = nullptr);
  ~GameManagerGod();
  GameManagerGod(const GameManagerGod&) = delete;
  GameManagerGod& operator=(const GameManagerGod&) = delete;

  // Start-up: sorts and builds the worlds, creates the services, loads the player data and
  // starts the connectivity check. False, doing nothing, when another manager is running.
  bool Initialize();

  // Managers created later (analytics, notifications) plug themselves in here.
  GameManagerHooks& hooks() { return hooks_; }

  // Worlds and levels. ------------------------------------------------------------------
  // The worlds of the current mode: solo, versus, or (editor) solo then versus.
  std::vector<WorldData*> Worlds();
  std::vector<const WorldData*> Worlds() const;
  int32_t WorldsCount() const;
  int32_t CurrentWorldIndex() const { return playerData.currentWorld; }
  void CurrentWorldIndex(int32_t index);  // clamped to the worlds that exist
  // Resets the index to 0 when it names no world. An empty world when the mode has none.
  const WorldData& CurrentWorld();
  void CurrentWorld(const WorldData& world);  // a world not in Worlds() selects world 0
  int32_t& currentLevelInSequence() { return playerData.currentLevelInSequence; }
  int32_t GetSequencedLevelCount(int32_t levelIndexRelativeOfCurrentWorld);
  int32_t GetSequencedLevelCount(const LevelData& levelData);
  // Null when the index falls outside the current world.
  const LevelData* GetSequencedLevelData(int32_t sequencedLevelIndex);
  // The saved results of solo world `worldIndex`, created on first use; null when there is
  // no such solo world. Entries stay valid as more are created.
  SavedWorldData* GetSavedWorldData(int32_t worldIndex);
  SavedLevelData* GetSavedLevelData(const LevelData& levelData);
  SavedLevelData* GetSavedLevelData(const LevelData& levelData, int32_t worldIndex);

  // Player values, straight from the record; callers check balances before spending. ----
  std::string& playerName() { return playerData.playerName; }
  int32_t& totalCoins() { return playerData.totalCoins; }
  int32_t& totalDiamonds() { return playerData.totalDiamonds; }
  int32_t& totalBattleMedals() { return playerData.totalBattleMedals; }
  int32_t& totalPowerupRewinder() { return playerData.totalPowerupRewinder; }
  int32_t& totalPowerupTrajectory() { return playerData.totalPowerupTrajectory; }
  int32_t& selectedCharacter() { return playerData.selectedCharacter; }
  int32_t& winSequence() { return playerData.winSequence; }
  bool& wonLastBattle() { return playerData.wonLastBattle; }
  int32_t& equipedClubId() { return playerData.equipedClubId; }
  bool& isUnlockedInterstitial() { return playerData.isUnlockedInterstitial; }
  std::deque<SavedWorldData>& playerSavedExploreWorldData() {
    return playerData.playerSavedExploreWorldData;
  }
  int32_t TotalTrofy() const { return playerData.trofys; }

  // The equipped club. A missing club is a content error: it is logged and the first club
  // stands in for it.
  const Club& CurrentClub();

  // Tutorial. -----------------------------------------------------------------------------
  std::optional<TutorialStep> currentTutorialStep() const;
  void currentTutorialStep(std::optional<TutorialStep> step);
  void AdvanceTutorialStep();
  bool HasCompletedTutorial(TutorialStep step) const;

  // Trophies and tickets. -----------------------------------------------------------------
  int32_t TicketPrice() const;
  bool HasTicket() const;
  int32_t TicketsCount() const;
  bool ConsumeTicket();
  bool AddTrofy();
  bool ReceivingTrofys();
  Ticks TimeRemainToStartReceiveTrofys() const;

  void AddBattle(bool won);
  void AddRankingReward(bool isGlobal, const RankingInfo& rankingInfo);

  // Persistence. --------------------------------------------------------------------------
  // Writes the record to the preferences and sends it to the server. False when the device
  // copy was not stored: the record stays unsaved, the player is told once, and
  // RetryUnsavedProgress stores it again later. A failed upload is sent again the same way.
  bool SavePlayerData();
  // A game whose saves nobody reads (a sim attempt: its preferences live in memory and go with
  // it, and it has no server) writes none; the record itself changes as always.
  void SetSavesRead(bool read) { savesRead_ = read; }
  void LoadPlayerData();
  void LoadFromFirestore();
  // The device copy or the server copy is behind the record.
  bool HasUnsavedProgress() const { return unsavedOnDevice_ || unsavedOnServer_; }
  // Saves again while progress is unsaved, first after kSaveRetryFirst seconds, then at
  // doubling intervals up to kSaveRetryLongest. The host calls it every frame with real time.
  void RetryUnsavedProgress(double realSeconds);
  static constexpr double kSaveRetryFirst = 5;
  static constexpr double kSaveRetryLongest = 60;

  // What to tell the player about their saves, oldest first; taking them empties the queue.
  std::vector<StorageNotice> TakeStorageNotices();
  void ReportStorageNotice(StorageNotice notice) { notices_.push_back(notice); }

  // Content settings. ---------------------------------------------------------------------
  bool developmentBuild = false;
  std::vector<WorldData> worlds;
  std::vector<WorldData> versusWorlds;
  std::vector<Club> clubs;
  std::vector<CharacterData> charactersData;

  // Player record and the values one scene leaves for the next. ----------------------------
  SaveData playerData;
  GameModes gameMode = GameModes::ExploreMode;
  bool testingLevel = false;
  bool isCloudLevel = false;
  bool playLevelSequnce = false;
  int32_t currentLevelRelative = 0;
  int32_t WorldIndexToPlayVersusLevel = 0;
  std::shared_ptr<MatchTrackingData> botMatchTrackingData;
  std::string sceneToLoad;
  bool loadGameFinalized = false;
  int32_t lastScreen = 0;
  int32_t battleMedalsToReceive = 0;
  int32_t battleTrofysToReceive = 0;
  LevelData tutorialVersusLevelData;
  NotificationType notificationExecuted = NotificationType::None;
  std::shared_ptr<OponentData> currentOponentData;

 private:
  void InitWorlds();
  int32_t LevelsBeforeCurrentWorld();
  std::optional<DateTime> StoredLastTicket() const;
  void FinishLoad(bool loadedFromServer);
  // Keeps the stored "SavedData" as it is under a backup key; the key, or none when the copy
  // failed.
  std::optional<std::string> BackupUnreadableSave();
  bool StoreOnDevice(const std::string& json);
  void UploadSave(const std::string& json);
  void NoteDeviceSave(bool stored);

  Preferences& prefs_;
  LogSink& log_;
  GameManagerHooks hooks_;
  PlayerRecordServer* server_;
  std::optional<size_t> _currentClub;  // index into clubs of the last CurrentClub
  bool unsavedOnDevice_ = false;
  bool savesRead_ = true;
  bool unsavedOnServer_ = false;
  // An unreadable "SavedData" not yet backed up: nothing may overwrite it until it is.
  bool unreadableSaveAtRisk_ = false;
  uint64_t uploadsSent_ = 0;
  double sinceRetry_ = 0;
  double retryDelay_ = kSaveRetryFirst;
  std::vector<StorageNotice> notices_;
  // Server callbacks hold a weak reference so that a late one after shutdown does nothing.
  std::shared_ptr<GameManagerGod*> alive_;
};

}  // namespace golf
