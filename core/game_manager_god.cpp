/*
 * Runs the player's progress: world and level lookup, the equipped club, tutorial steps, trophies
 * and tickets, and loading and saving the record. Nearly all of it reads or changes playerData,
 * which Initialize fills from the server, the device or the shipped initial record, in an order
 * settled by LoadFromFirestore and FinishLoad. Saving writes the device copy first and then
 * uploads the same text; flags remember which copy is behind, and RetryUnsavedProgress has to be
 * called repeatedly to act on them. Initialize must run first, since world indexes count on the
 * sorted lists.
 */
#include "core/game_manager_god.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/server_time.hpp"

namespace golf {
namespace {

constexpr int32_t kFirstTicketPrice = 2;
constexpr int32_t kTicketPrice = 5;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Saved indexes refer to positions in the sorted list, so the order must not vary between runs;
// the stable sort keeps worlds with equal ids in their shipped order.
void SortByWorldId(std::vector<WorldData>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const WorldData& a, const WorldData& b) { return a.worldId < b.worldId; });
}

}  // namespace

// Only takes over the content and wiring. Nothing is sorted, loaded or published through Instance
// until Initialize.
GameManagerGod::GameManagerGod(GameContent content, Preferences& prefs, LogSink& log,
                               GameManagerHooks hooks, PlayerRecordServer* server)
    : developmentBuild(content.developmentBuild),
      worlds(std::move(content.worlds)),
      versusWorlds(std::move(content.versusWorlds)),
      clubs(std::move(content.clubs)),
      charactersData(std::move(content.charactersData)),
      playerData(std::move(content.initialPlayerData)),
      gameMode(content.gameMode),
      prefs_(prefs),
      log_(log),
      hooks_(std::move(hooks)),
      server_(server),
      alive_(std::make_shared<GameManagerGod*>(this)) {}

GameManagerGod::~GameManagerGod() {
  // A manager whose Initialize was refused must not clear the running one's Instance.
  if (Instance == this) Instance = nullptr;
}

bool GameManagerGod::Initialize() {
  if (Instance != nullptr) return false;
  log_.Message("Initializing GameManager");
  const auto start = std::chrono::steady_clock::now();
  // Set before the hooks run, so services created there can already reach the manager through
  // Instance.
  Instance = this;
  InitWorlds();
  if (hooks_.createServices) hooks_.createServices();
  // With a server, the record may arrive in a callback after Initialize has returned;
  // loadGameFinalized tells when it is settled.
  LoadPlayerData();
  log_.Message(fmt::format("Time to initialize GameManager: {}", SecondsSince(start)));
  if (hooks_.startConnectivityCheck) hooks_.startConnectivityCheck();
  return true;
}

void GameManagerGod::InitWorlds() {
  const auto start = std::chrono::steady_clock::now();
  SortByWorldId(worlds);
  SortByWorldId(versusWorlds);
  for (auto* list : {&worlds, &versusWorlds}) {
    for (WorldData& world : *list) {
      for (const LevelLoadError& error : world.Init()) {
        log_.Error(fmt::format("Level \"{}\" of world \"{}\" is not a level and was left out: {}",
                               error.asset, world.worldName, error.reason));
      }
    }
  }
  log_.Message(fmt::format("Time to populate data: {}", SecondsSince(start)));
}

// Worlds and levels. ------------------------------------------------------------------------

std::vector<WorldData*> GameManagerGod::Worlds() {
  // The pointers lead into the two member vectors, so adding, removing or sorting worlds makes a
  // list obtained earlier invalid.
  std::vector<WorldData*> list;
  // Editor mode satisfies both tests. With 5 solo and 3 versus worlds, index 5 is then the first
  // versus world.
  const bool solo = gameMode == GameModes::ExploreMode || gameMode == GameModes::EditorMode;
  const bool versus = gameMode == GameModes::VersusMode || gameMode == GameModes::EditorMode;
  if (solo) {
    for (WorldData& w : worlds) list.push_back(&w);
  }
  if (versus) {
    for (WorldData& w : versusWorlds) list.push_back(&w);
  }
  return list;
}

std::vector<const WorldData*> GameManagerGod::Worlds() const {
  // The cast is sound because the other overload changes no member; it only hands out non-const
  // pointers.
  auto list = const_cast<GameManagerGod*>(this)->Worlds();
  return {list.begin(), list.end()};
}

int32_t GameManagerGod::WorldsCount() const { return static_cast<int32_t>(Worlds().size()); }

void GameManagerGod::CurrentWorldIndex(int32_t index) {
  // The lower bound is applied last: with no worlds the inner min gives -1 and the result is still
  // 0. std::clamp would be undefined there, its upper bound being below its lower one.
  playerData.currentWorld = std::max(0, std::min(index, WorldsCount() - 1));
}

const WorldData& GameManagerGod::CurrentWorld() {
  // Gives callers a valid reference to an empty world when the mode has none.
  static const WorldData kNoWorld;
  const auto list = Worlds();
  const auto count = static_cast<int32_t>(list.size());
  // This getter may write to the record: the stored index can be out of range after a mode change
  // or when fewer worlds are shipped.
  if (playerData.currentWorld > count - 1 || playerData.currentWorld < 0) CurrentWorldIndex(0);
  if (list.empty()) return kNoWorld;
  return *list[static_cast<size_t>(playerData.currentWorld)];
}

void GameManagerGod::CurrentWorld(const WorldData& world) {
  const auto list = Worlds();
  // Worlds are compared by address, so a copy of a listed world is not found and selects world 0.
  auto it = std::find(list.begin(), list.end(), &world);
  CurrentWorldIndex(it == list.end() ? -1 : static_cast<int32_t>(it - list.begin()));
}

int32_t GameManagerGod::LevelsBeforeCurrentWorld() {
  CurrentWorld();  // brings an out-of-range index back to 0 first
  const auto list = Worlds();
  int32_t sum = 0;
  // With worlds of 10, 8 and 12 levels and currentWorld 2, the sum is 18, so the third world's
  // first level has sequence index 18.
  for (int32_t i = 0; i < playerData.currentWorld && i < static_cast<int32_t>(list.size()); ++i) {
    sum += static_cast<int32_t>(list[static_cast<size_t>(i)]->Levels.size());
  }
  return sum;
}

int32_t GameManagerGod::GetSequencedLevelCount(int32_t levelIndexRelativeOfCurrentWorld) {
  return LevelsBeforeCurrentWorld() + levelIndexRelativeOfCurrentWorld;
}

int32_t GameManagerGod::GetSequencedLevelCount(const LevelData& levelData) {
  const auto& levels = CurrentWorld().Levels;
  auto it = std::find(levels.begin(), levels.end(), levelData);
  const int32_t index = it == levels.end() ? -1 : static_cast<int32_t>(it - levels.begin());
  return LevelsBeforeCurrentWorld() + index;
}

const LevelData* GameManagerGod::GetSequencedLevelData(int32_t sequencedLevelIndex) {
  // Undoes GetSequencedLevelCount: in the same example, sequence index 20 becomes 2, the third
  // level of the current world. Indexes that belong to other worlds give null.
  const int32_t index = sequencedLevelIndex - LevelsBeforeCurrentWorld();
  const auto& levels = CurrentWorld().Levels;
  if (index < 0 || index >= static_cast<int32_t>(levels.size())) return nullptr;
  return &levels[static_cast<size_t>(index)];
}

SavedWorldData* GameManagerGod::GetSavedWorldData(int32_t worldIndex) {
  if (worldIndex < 0 || worldIndex >= static_cast<int32_t>(worlds.size())) return nullptr;
  // Results are matched by the world's uId rather than its position, so they stay with their world
  // when worlds are added or reordered.
  const std::string& uId = worlds[static_cast<size_t>(worldIndex)].uId;
  auto& saved = playerData.playerSavedExploreWorldData;
  auto it = std::find_if(saved.begin(), saved.end(),
                         [&](const SavedWorldData& w) { return w.worldID == uId; });
  if (it != saved.end()) return &*it;
  // The container is a deque, whose emplace_back leaves references to existing entries valid; a
  // vector could move them.
  SavedWorldData& entry = saved.emplace_back();
  entry.worldID = uId;
  return &entry;
}

SavedLevelData* GameManagerGod::GetSavedLevelData(const LevelData& levelData) {
  return GetSavedLevelData(levelData, playerData.currentWorld);
}

SavedLevelData* GameManagerGod::GetSavedLevelData(const LevelData& levelData, int32_t worldIndex) {
  SavedWorldData* world = GetSavedWorldData(worldIndex);
  if (world == nullptr) return nullptr;
  auto it = std::find_if(world->levels.begin(), world->levels.end(),
                         [&](const SavedLevelData& l) { return l.levelID == levelData.id; });
  if (it != world->levels.end()) return &*it;
  SavedLevelData& entry = world->levels.emplace_back();
  entry.levelID = levelData.id;
  return &entry;
}

// Club. -------------------------------------------------------------------------------------

const Club& GameManagerGod::CurrentClub() {
  static const Club kNoClub;
  const int32_t id = playerData.equipedClubId;
  // The remembered index is checked against the equipped id each time, so equipping another club
  // or changing the table leads to a new search. An index also survives the vector moving its
  // storage, which a pointer would not.
  if (_currentClub && *_currentClub < clubs.size() && clubs[*_currentClub].id == id) {
    return clubs[*_currentClub];
  }
  auto it = std::find_if(clubs.begin(), clubs.end(), [id](const Club& c) { return c.id == id; });
  if (it == clubs.end()) {
    log_.Error(fmt::format("No club with id {} in the club table", id));
    if (clubs.empty()) return kNoClub;
    // The first club is remembered too, but its id differs from the equipped one, so the search
    // and the error repeat on the next call.
    it = clubs.begin();
  }
  _currentClub = static_cast<size_t>(it - clubs.begin());
  return *it;
}

// Tutorial. ---------------------------------------------------------------------------------

std::optional<TutorialStep> GameManagerGod::currentTutorialStep() const {
  // A negative step stands for no current step, which HasCompletedTutorial treats as every step
  // being done.
  if (playerData.currentTutorialStep < 0) return std::nullopt;
  return static_cast<TutorialStep>(playerData.currentTutorialStep);
}

void GameManagerGod::currentTutorialStep(std::optional<TutorialStep> step) {
  playerData.currentTutorialStep = step ? static_cast<int32_t>(*step) : -1;
}

void GameManagerGod::AdvanceTutorialStep() {
  const auto step = currentTutorialStep();
  if (!step) return;
  // The record moves on before the hook runs, so the hook sees the new step in the manager and
  // receives the finished one as its argument. Adding 1 never produces the "no step" value; that
  // has to be set.
  playerData.currentTutorialStep = static_cast<int32_t>(*step) + 1;
  if (hooks_.finishedTutorialStep) hooks_.finishedTutorialStep(*step);
}

bool GameManagerGod::HasCompletedTutorial(TutorialStep step) const {
  const auto current = currentTutorialStep();
  return !current || static_cast<int32_t>(step) < static_cast<int32_t>(*current);
}

// Trophies and tickets. ---------------------------------------------------------------------

int32_t GameManagerGod::TicketPrice() const {
  // The lower price holds until the first ticket is used, then the regular one applies for good as
  // ticketsUsed grows.
  return playerData.ticketsUsed == 0 ? kFirstTicketPrice : kTicketPrice;
}

bool GameManagerGod::HasTicket() const { return playerData.trofys >= TicketPrice(); }

int32_t GameManagerGod::TicketsCount() const {
  const int32_t price = TicketPrice();
  if (playerData.trofys < price) return 0;
  // The first ticket is paid at the current price and the rest at the regular one. With 12
  // trophies and no ticket used, (12 - 2) / 5 + 1 gives 3; after a first ticket, (12 - 5) / 5 + 1
  // gives 2.
  return (playerData.trofys - price) / kTicketPrice + 1;
}

bool GameManagerGod::ConsumeTicket() {
  // The price is read before ticketsUsed changes, because that change raises it: 7 trophies become
  // 5 after the first ticket, and the next one costs 5.
  const int32_t price = TicketPrice();
  if (playerData.trofys < price) return false;
  playerData.trofys -= price;
  playerData.ticketsUsed += 1;
  return true;
}

bool GameManagerGod::AddTrofy() {
  log_.Message("Adicionando trofeu...");
  // Until the first ticket is used, trophies are added with no pause and no date stored.
  if (playerData.ticketsUsed != 0) {
    const int32_t price = TicketPrice();
    log_.Message(fmt::format("Custo do trofeu é maior que 2 --> {}", price));
    const int32_t remainder = playerData.trofys % price;
    if (remainder != 0) {
      log_.Message(fmt::format("Resto da divisão é diferente de zero: {}", remainder));
      // With a price of 5 and 4 trophies, the date is stored and the count becomes 5. The next
      // call finds remainder 0 and must pass ReceivingTrofys before a sixth is added.
      if ((playerData.trofys + 1) % price == 0) {
        // This trophy completes a ticket: the pause before the next one starts now.
        const DateTime now = ServerTime();
        prefs_.SetString(kLastTicketKey, PackDateText(now));
        log_.Message(fmt::format("Recebeu um trofeu e salvou a data: {}", FormatDate(now)));
      }
    } else {
      log_.Message("Resto da divisão é igual a zero");
      if (!ReceivingTrofys()) {
        log_.Message("Não adicionou o trofeu");
        return false;
      }
    }
  }
  playerData.trofys += 1;
  return true;
}

// None covers both a missing key and text that is no date, and both mean that no pause applies.
std::optional<DateTime> GameManagerGod::StoredLastTicket() const {
  if (!prefs_.HasKey(kLastTicketKey)) return std::nullopt;
  const std::string text = prefs_.GetString(kLastTicketKey);
  auto stored = UnpackDateText(text);
  if (!stored) {
    log_.Warning(fmt::format("\"{}\" holds \"{}\", which is not a date; trophies are not paused",
                             kLastTicketKey, text));
  }
  return stored;
}

bool GameManagerGod::ReceivingTrofys() {
  log_.Message("Verificando se está recebendo trofeis");
  if (!prefs_.HasKey(kLastTicketKey)) return true;
  log_.Message("Encontrou ultimo ticket salvo");
  const auto stored = StoredLastTicket();
  if (!stored) return true;
  // A ticket completed at 10:00 is compared with 09:00 when it is 15:00, so trophies are still
  // refused. At 16:00 the limit is 10:00, no longer earlier than the stored date, and they are
  // accepted again.
  const DateTime limit = ServerTime() - kTrofyPause;
  if (*stored > limit) {
    log_.Message(fmt::format("Ultimo ticket ainda não venceu a data. {0}  |||  {1}",
                             FormatDate(*stored), FormatDate(limit)));
    // Each refused check asks for a notification at the moment the pause ends.
    if (hooks_.sendNotification)
      hooks_.sendNotification(NotificationType::Trofy, *stored + kTrofyPause);
    return false;
  }
  return true;
}

Ticks GameManagerGod::TimeRemainToStartReceiveTrofys() const {
  // Read once, so that without a usable date the difference is exactly zero. Once the pause has
  // run out the result is negative: a date six hours and one hour old gives minus one hour.
  const DateTime now = ServerTime();
  const auto stored = StoredLastTicket();
  const DateTime resume = stored ? *stored + kTrofyPause : now;
  return resume - now;
}

void GameManagerGod::AddBattle(bool won) {
  playerData.AddBattle(won);
  // Difficulty moves one step per battle and stays within 0 and kMaxDifficulty: a win at 10 leaves
  // it at 10, a loss at 0 leaves it at 0.
  playerData.difficulty = std::clamp(playerData.difficulty + (won ? 1 : -1), 0, kMaxDifficulty);
  // An absent step never equals VersusMode, so a finished tutorial is not advanced.
  if (currentTutorialStep() == TutorialStep::VersusMode && playerData.battlesPlayed > 1) {
    AdvanceTutorialStep();
  }
}

void GameManagerGod::AddRankingReward(bool isGlobal, const RankingInfo& rankingInfo) {
  (isGlobal ? playerData.rewardRankingGlobal : playerData.rewardRankingDaily)
      .push_back(rankingInfo);
  // Saved at once, while AddBattle leaves saving to its caller.
  SavePlayerData();
}

// Persistence. ------------------------------------------------------------------------------

bool GameManagerGod::SavePlayerData() {
  // Reports success although nothing is written, so callers do not treat the skipped save as a
  // failure.
  if (!savesRead_ && server_ == nullptr) return true;
  const std::string json = playerData.ToJson();
  const bool stored = StoreOnDevice(json);
  NoteDeviceSave(stored);
  if (server_ != nullptr) {
    // The upload goes out even when the device write failed, so at least one copy can be current.
    // The success message is then left to the upload's callback.
    UploadSave(json);
  } else if (stored) {
    log_.Warning("Progress Saved!!");
  }
  return stored;
}

bool GameManagerGod::StoreOnDevice(const std::string& json) {
  if (unreadableSaveAtRisk_) {
    // The old value must be kept aside before it is replaced. While that fails the save counts as
    // failed, and each retry attempts the backup again.
    if (!BackupUnreadableSave()) return false;
    unreadableSaveAtRisk_ = false;
  }
  return prefs_.SetString(kSavedDataKey, json);
}

void GameManagerGod::NoteDeviceSave(bool stored) {
  if (stored) {
    // Notices are sent only when the state changes: three failed saves followed by a good one give
    // one kSaveFailed and one kSaveRecovered.
    if (unsavedOnDevice_) ReportStorageNotice(StorageNotice::kSaveRecovered);
    unsavedOnDevice_ = false;
    return;
  }
  log_.Error("The progress could not be stored on this device; it is kept and saved again soon");
  if (!unsavedOnDevice_) ReportStorageNotice(StorageNotice::kSaveFailed);
  unsavedOnDevice_ = true;
}

void GameManagerGod::UploadSave(const std::string& json) {
  // Each upload carries the whole record, so the newest one to succeed leaves the server
  // current; an older one finishing later changes nothing about what is still to send.
  const uint64_t upload = ++uploadsSent_;
  LogSink* log = &log_;
  // The shared cell dies with the manager, so a callback arriving later fails to lock it and
  // returns without touching a destroyed object.
  std::weak_ptr<GameManagerGod*> alive = alive_;
  server_->UpdateUserSave(json, playerData.playerName, [log, alive, upload](bool ok) {
    auto self = alive.lock();
    if (!self) return;
    GameManagerGod& gm = **self;
    if (!ok) {
      log->Warning("The progress could not be sent to the server; it is sent again soon");
      gm.unsavedOnServer_ = true;
      return;
    }
    // If upload 1 succeeds while upload 2 is under way, the flag stays as it is, because the
    // server may still lack the newer record.
    if (upload == gm.uploadsSent_) gm.unsavedOnServer_ = false;
    if (!gm.unsavedOnDevice_) log->Warning("Progress Saved!!");
  });
}

void GameManagerGod::RetryUnsavedProgress(double realSeconds) {
  if (!HasUnsavedProgress()) {
    sinceRetry_ = 0;
    retryDelay_ = kSaveRetryFirst;
    return;
  }
  sinceRetry_ += realSeconds;
  if (sinceRetry_ < retryDelay_) return;
  sinceRetry_ = 0;
  // Doubled before the attempt, so waits of 5, 10, 20, 40 and then 60 seconds follow one another
  // while saving fails. Once nothing is unsaved, the branch above returns to the first delay.
  retryDelay_ = std::min(retryDelay_ * 2, kSaveRetryLongest);
  SavePlayerData();
}

std::vector<StorageNotice> GameManagerGod::TakeStorageNotices() {
  return std::exchange(notices_, {});
}

void GameManagerGod::LoadPlayerData() {
  // Editor mode keeps the initial record and does not go through FinishLoad.
  if (gameMode != GameModes::EditorMode) LoadFromFirestore();
}

void GameManagerGod::LoadFromFirestore() {
  if (server_ == nullptr) {
    FinishLoad(false);
    return;
  }
  // The device's copy is taken first, so that a record the server creates meanwhile (a first
  // start, or an id whose record never landed) carries this device's progress, not a new
  // player's. What an unreadable copy needs is done by FinishLoad.
  if (prefs_.HasKey(kSavedDataKey)) {
    if (auto onDevice = SaveData::FromJson(prefs_.GetString(kSavedDataKey)))
      playerData = std::move(*onDevice.value);
  }
  std::weak_ptr<GameManagerGod*> alive = alive_;
  if (prefs_.HasKey(kUserIdKey)) {
    server_->LoadUser(prefs_.GetString(kUserIdKey), [alive](PlayerRecordServer::LoadResult result) {
      auto self = alive.lock();
      if (!self) return;
      GameManagerGod& gm = **self;
      // Both failing outcomes leave the switch and fall back to the device copy through
      // FinishLoad(false); only a loaded record returns early.
      switch (result.outcome) {
        case PlayerRecordServer::LoadOutcome::kFailed: gm.log_.Message("Save com erro!"); break;
        case PlayerRecordServer::LoadOutcome::kNoRecord: gm.log_.Message("Save is null!"); break;
        case PlayerRecordServer::LoadOutcome::kLoaded:
          gm.playerData = std::move(result.saveData);
          // Stored directly rather than through SavePlayerData, which would send the server the
          // record it has just delivered.
          gm.NoteDeviceSave(gm.StoreOnDevice(gm.playerData.ToJson()));
          gm.log_.Message("Save Inserido!");
          gm.FinishLoad(true);
          return;
      }
      gm.FinishLoad(false);
    });
  } else {
    server_->CreateUser([alive] {
      if (auto self = alive.lock()) (*self)->FinishLoad(false);
    });
  }
}

// Settles the record at the end of each path out of LoadFromFirestore. Without a server record it
// takes the device copy; with neither, playerData keeps what it already holds.
void GameManagerGod::FinishLoad(bool loadedFromServer) {
  if (!loadedFromServer && prefs_.HasKey(kSavedDataKey)) {
    log_.Message("Loading progress: \n");
    // A value stored as another type reads as empty text, which is not a record either.
    auto parsed = SaveData::FromJson(prefs_.GetString(kSavedDataKey));
    if (parsed) {
      playerData = std::move(*parsed.value);
    } else if (const auto key = BackupUnreadableSave()) {
      log_.Warning(
          fmt::format("Saved progress could not be read ({}); it is kept under \"{}\" and the game "
                      "starts from a new player's record",
                      parsed.error, *key));
      ReportStorageNotice(StorageNotice::kUnreadableSaveKept);
    } else {
      // Makes StoreOnDevice try the backup again before its next write, so the unreadable value
      // survives until it has been copied.
      unreadableSaveAtRisk_ = true;
      log_.Error(fmt::format(
          "Saved progress could not be read ({}) nor kept aside; it is not overwritten until "
          "it is",
          parsed.error));
    }
  }
  loadGameFinalized = true;
}

std::optional<std::string> GameManagerGod::BackupUnreadableSave() {
  // The stored value itself is copied, not its text: a value of another type reads as "".
  // An earlier backup that holds something else is never overwritten.
  for (int n = 0;; ++n) {
    std::string key =
        n == 0 ? std::string(kSavedDataBackupKey) : fmt::format("{}{}", kSavedDataBackupKey, n);
    // A backup that already equals the stored value is reused, so starting repeatedly with the
    // same unreadable save adds no further copies. If SavedDataBackup holds something else,
    // SavedDataBackup1 is tried next.
    if (prefs_.HasKey(key) && !prefs_.SameValue(key, kSavedDataKey)) continue;
    if (!prefs_.CopyKey(kSavedDataKey, key)) return std::nullopt;
    return key;
  }
}

}  // namespace golf
