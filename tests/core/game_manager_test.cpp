/*
 * Drives the game manager without an engine, using preferences and a log held in memory, a
 * settable clock and hooks that record their calls. The fixture builds and initializes a manager
 * from small made-up content; the tests then act on it and read the effects from its record, the
 * preferences and the log. Derived fixtures put in preferences whose writes can fail, or a server
 * that answers only when a test calls the stored callback. The manager is reachable through one
 * global instance, so tests that start another reset the old one first.
 */
#include "core/game_manager_god.hpp"

#include <gtest/gtest.h>

#include "core/server_time.hpp"

namespace golf {
namespace {

using namespace std::chrono;

// Builds the smallest level text, a 1 by 1 map with a single tile entry, through the level's own
// serializer, so start-up parses the same format that the game writes.
std::string LevelText(const std::string& id, int order) {
  LevelData level;
  level.id = id;
  level.order = order;
  level.mapWidth = 1;
  level.mapHeight = 1;
  level.levelTileMapData = {65536};
  return *level.ToJson().value;
}

// Levels are numbered from 0 in the order listed. Only their JSON text is put into the world here;
// the parsed Levels list is filled by the manager at start-up.
WorldData World(const std::string& uId, int32_t worldId, std::vector<std::string> levelIds,
                bool versus = false) {
  WorldData world;
  world.worldName = uId;
  world.uId = uId;
  world.worldId = worldId;
  world.isVersus = versus;
  int order = 0;
  for (const auto& id : levelIds)
    world.levelsAsset.push_back({id + ".json", LevelText(id, order++)});
  return world;
}

// Three levels in solo-a and two in solo-b give the sequence numbers used below. The 200 coins
// mark a new player's record, so a test can tell a fresh start from a loaded save by that value
// alone.
GameContent Content() {
  GameContent content;
  // Listed out of order: start-up sorts by worldId.
  content.worlds = {World("solo-b", 1, {"b0", "b1"}), World("solo-a", 0, {"a0", "a1", "a2"})};
  content.versusWorlds = {World("vs-a", 0, {"v0"}, true)};
  Club first;
  first.id = 0;
  Club second;
  second.id = 1;
  content.clubs = {first, second};
  content.initialPlayerData.totalCoins = 200;
  return content;
}

class GameManagerTest : public ::testing::Test {
 protected:
  // The clock reads the field when asked for the time, so a test moves time forward simply by
  // adding to it.
  GameManagerTest() : clock_([this] { return now; }) {}

  // The store and server pointers are read when this is called, not when the fixture is built,
  // which is how the derived fixtures replace them from their constructors. Anything start-up
  // should find in the preferences must be written before this call.
  GameManagerGod& Start(GameContent content = Content()) {
    GameManagerHooks hooks;
    hooks.finishedTutorialStep = [this](TutorialStep step) { finishedSteps.push_back(step); };
    hooks.sendNotification = [this](NotificationType type, DateTime at) {
      notifications.push_back({type, at});
    };
    hooks.createServices = [this] { calls.push_back("services"); };
    hooks.startConnectivityCheck = [this] { calls.push_back("connectivity"); };
    gm = std::make_unique<GameManagerGod>(std::move(content), *store, log, hooks, server);
    EXPECT_TRUE(gm->Initialize());
    return *gm;
  }

  // A fixed midnight, because the trophy tests compare whole date strings and stored values with
  // it.
  DateTime now = time_point_cast<Ticks>(sys_days{year{2024} / 1 / 7});
  MemoryPreferences prefs;
  Preferences* store = &prefs;  // what the manager is given
  RecordingLogSink log;
  PlayerRecordServer* server = nullptr;
  std::vector<TutorialStep> finishedSteps;
  std::vector<std::pair<NotificationType, DateTime>> notifications;
  std::vector<std::string> calls;
  std::unique_ptr<GameManagerGod> gm;

 private:
  ScopedServerClock clock_;
};

TEST_F(GameManagerTest, StartUpSortsWorldsBuildsLevelsAndLogs) {
  GameManagerGod& g = Start();
  EXPECT_EQ(GameManagerGod::Instance, &g);
  ASSERT_EQ(g.worlds.size(), 2u);
  EXPECT_EQ(g.worlds[0].uId, "solo-a");
  EXPECT_EQ(g.worlds[0].Levels.size(), 3u);
  EXPECT_EQ(g.versusWorlds[0].Levels.size(), 1u);
  EXPECT_EQ(calls, (std::vector<std::string>{"services", "connectivity"}));
  ASSERT_GE(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].text, "Initializing GameManager");
  EXPECT_EQ(log.lines()[1].text.rfind("Time to populate data: ", 0), 0u);
  EXPECT_EQ(log.lines().back().text.rfind("Time to initialize GameManager: ", 0), 0u);
  EXPECT_TRUE(g.loadGameFinalized);

  // A second manager in the same game stands down.
  GameManagerGod second(Content(), prefs, log);
  EXPECT_FALSE(second.Initialize());
  EXPECT_EQ(GameManagerGod::Instance, &g);
  // The second manager is still alive here, so the null below shows that one which stood down does
  // not take over when the first goes.
  gm.reset();
  EXPECT_EQ(GameManagerGod::Instance, nullptr);
}

TEST_F(GameManagerTest, BrokenLevelIsLoggedWithItsFileAndTheWorldLoadsWithoutIt) {
  GameContent content = Content();
  // In the unsorted content, index 1 is solo-a, which becomes index 0 after start-up sorts the
  // worlds; hence the check on the first world below. The text is valid JSON with a wrong type, so
  // the report has to name the field as well as the file.
  content.worlds[1].levelsAsset.push_back({"worlds/solo_a/levels/bad.json", "{\"order\":true}"});
  GameManagerGod& g = Start(std::move(content));
  EXPECT_EQ(g.worlds[0].Levels.size(), 3u);
  bool reported = false;
  for (const auto& line : log.lines()) {
    if (line.level == LogLevel::kError &&
        line.text.find("worlds/solo_a/levels/bad.json") != std::string::npos &&
        line.text.find("'order'") != std::string::npos) {
      reported = true;
    }
  }
  EXPECT_TRUE(reported);
}

TEST_F(GameManagerTest, WorldsFollowTheMode) {
  GameManagerGod& g = Start();
  // Asks the manager anew at each call, so the same helper shows the effect of every mode change.
  auto uIds = [&] {
    std::vector<std::string> ids;
    for (const WorldData* w : g.Worlds()) ids.push_back(w->uId);
    return ids;
  };
  g.gameMode = GameModes::ExploreMode;
  EXPECT_EQ(uIds(), (std::vector<std::string>{"solo-a", "solo-b"}));
  g.gameMode = GameModes::VersusMode;
  EXPECT_EQ(uIds(), (std::vector<std::string>{"vs-a"}));
  g.gameMode = GameModes::EditorMode;
  EXPECT_EQ(uIds(), (std::vector<std::string>{"solo-a", "solo-b", "vs-a"}));
  EXPECT_EQ(g.WorldsCount(), 3);
  // A value outside the named modes gives no worlds, and CurrentWorld still has to return
  // something usable: a world without levels.
  g.gameMode = static_cast<GameModes>(7);
  EXPECT_TRUE(g.Worlds().empty());
  EXPECT_TRUE(g.CurrentWorld().Levels.empty());
}

TEST_F(GameManagerTest, WorldIndexIsClampedAndResetByCurrentWorld) {
  GameManagerGod& g = Start();
  // The explore mode has two worlds, so the valid indices are 0 and 1: 5 is lowered to 1, and -3
  // below is raised to 0.
  g.CurrentWorldIndex(5);
  EXPECT_EQ(g.CurrentWorldIndex(), 1);
  g.CurrentWorldIndex(-3);
  EXPECT_EQ(g.CurrentWorldIndex(), 0);

  g.CurrentWorld(g.worlds[1]);
  EXPECT_EQ(g.CurrentWorldIndex(), 1);
  g.CurrentWorld(g.versusWorlds[0]);  // not a world of the explore mode
  EXPECT_EQ(g.CurrentWorldIndex(), 0);

  // Writing the field directly goes past the clamping setter. CurrentWorld then falls back to the
  // first world, where the setter would have turned 9 into 1, and the index reads 0 afterwards.
  g.playerData.currentWorld = 9;  // e.g. a record saved with more worlds
  EXPECT_EQ(g.CurrentWorld().uId, "solo-a");
  EXPECT_EQ(g.CurrentWorldIndex(), 0);
}

TEST_F(GameManagerTest, SequencedLevelsCountAcrossWorlds) {
  GameManagerGod& g = Start();
  g.CurrentWorldIndex(1);
  // The three levels of solo-a come before the current world, so index 1 in solo-b becomes 3 + 1 =
  // 4.
  EXPECT_EQ(g.GetSequencedLevelCount(1), 4);
  EXPECT_EQ(g.GetSequencedLevelCount(g.worlds[1].Levels[1]), 4);
  // A level that is not found counts as index -1, which gives 3 - 1 = 2. Callers get a plausible
  // number here, not an error.
  EXPECT_EQ(g.GetSequencedLevelCount(g.worlds[0].Levels[0]), 2);  // not in this world: -1
  ASSERT_NE(g.GetSequencedLevelData(4), nullptr);
  // The reverse step: 4 - 3 = 1 picks b1. For 5 the index would be 2, past the end of solo-b, and
  // 2 lies before its first level. Both give null, although 2 is a valid number within solo-a.
  EXPECT_EQ(g.GetSequencedLevelData(4)->id, "b1");
  EXPECT_EQ(g.GetSequencedLevelData(5), nullptr);
  EXPECT_EQ(g.GetSequencedLevelData(2), nullptr);
}

TEST_F(GameManagerTest, SavedLevelDataIsCreatedOnceAndFound) {
  GameManagerGod& g = Start();
  const LevelData& level = g.worlds[1].Levels[0];
  // Asking for a level without an entry creates one, together with the entry of its world when
  // that is absent too.
  SavedLevelData* first = g.GetSavedLevelData(level, 1);
  ASSERT_NE(first, nullptr);
  first->levelState = 1;
  // Creating other entries does not move the one handed out.
  g.GetSavedLevelData(g.worlds[0].Levels[2], 0);
  SavedLevelData* again = g.GetSavedLevelData(level, 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->levelState, 1);

  ASSERT_EQ(g.playerData.playerSavedExploreWorldData.size(), 2u);
  // Saved worlds are kept in the order they were first asked for, not by index, so solo-b comes
  // first. They are tied to the content by their text id.
  const SavedWorldData& world = g.playerData.playerSavedExploreWorldData[0];
  EXPECT_EQ(world.worldID, "solo-b");
  EXPECT_FALSE(world.comleted);
  ASSERT_EQ(world.levels.size(), 1u);
  EXPECT_EQ(world.levels[0].levelID, level.id);
  // Only indices 0 and 1 name a solo world. Outside that range the result is null and no entry is
  // made.
  EXPECT_EQ(g.GetSavedWorldData(2), nullptr);
  EXPECT_EQ(g.GetSavedLevelData(level, -1), nullptr);

  // Even in versus mode, world indices name solo worlds.
  g.gameMode = GameModes::VersusMode;
  EXPECT_EQ(g.GetSavedWorldData(1)->worldID, "solo-b");
}

TEST_F(GameManagerTest, PlayerValuesPassThroughToTheRecord) {
  GameManagerGod& g = Start();
  // The accessors return references into the record, so arithmetic on them changes it directly:
  // 200 - 250 leaves -50.
  g.totalCoins() -= 250;  // no bounds here: callers check balances
  EXPECT_EQ(g.playerData.totalCoins, -50);
  g.playerName() = "Rui";
  g.equipedClubId() = 1;
  EXPECT_EQ(g.playerData.playerName, "Rui");
  g.playerData.trofys = 4;
  EXPECT_EQ(g.TotalTrofy(), 4);
}

TEST_F(GameManagerTest, CurrentClubFollowsTheEquippedId) {
  GameManagerGod& g = Start();
  EXPECT_EQ(g.CurrentClub().id, 0);
  g.equipedClubId() = 1;
  EXPECT_EQ(g.CurrentClub().id, 1);
  g.equipedClubId() = 9;  // a content error: logged, the first club stands in
  EXPECT_EQ(g.CurrentClub().id, 0);
  EXPECT_TRUE(log.Has(LogLevel::kError, "No club with id 9 in the club table"));
}

TEST_F(GameManagerTest, TutorialSteps) {
  GameManagerGod& g = Start();
  g.currentTutorialStep(TutorialStep::ReceiveClubBox);
  // A step counts as completed when it comes before the current one; the current step itself does
  // not.
  EXPECT_TRUE(g.HasCompletedTutorial(TutorialStep::NumberOfStrokes));
  EXPECT_FALSE(g.HasCompletedTutorial(TutorialStep::ReceiveClubBox));
  g.AdvanceTutorialStep();
  EXPECT_EQ(g.playerData.currentTutorialStep, 4);
  // The hook receives the step being left, not the one just entered.
  EXPECT_EQ(finishedSteps, std::vector<TutorialStep>{TutorialStep::ReceiveClubBox});

  // Having no current step is stored as -1 and means that the tutorial is over. Every step then
  // counts as completed, and advancing changes neither the record nor the list of reported steps.
  g.currentTutorialStep(std::nullopt);
  EXPECT_EQ(g.playerData.currentTutorialStep, -1);
  const SaveData before = g.playerData;
  g.AdvanceTutorialStep();
  EXPECT_EQ(g.playerData, before);
  EXPECT_EQ(finishedSteps.size(), 1u);
  EXPECT_TRUE(g.HasCompletedTutorial(TutorialStep::ChooseAvatar));
  EXPECT_EQ(TutorialStepName(TutorialStep::ChooseAvatar), "ChooseAvatar");
  EXPECT_EQ(TutorialStepName(TutorialStep::Last), "UseTrajectoryPowerUp");
}

// The first ticket costs 2 trophies and later ones cost 5, and the count covers all tickets the
// present trophies could pay for. With 12 trophies and none used, that is 2 + 5 + 5 = 12, so three
// tickets. With 6, the first leaves 4, too few for a second.
TEST_F(GameManagerTest, TicketCountsAndPrices) {
  GameManagerGod& g = Start();
  struct Case {
    int32_t trofys, ticketsUsed, price, count;
    bool has;
  };
  const Case cases[] = {
      {0, 0, 2, 0, false}, {1, 0, 2, 0, false}, {2, 0, 2, 1, true},  {6, 0, 2, 1, true},
      {7, 0, 2, 2, true},  {12, 0, 2, 3, true}, {4, 1, 5, 0, false}, {5, 1, 5, 1, true},
      {9, 3, 5, 1, true},  {10, 3, 5, 2, true},
  };
  for (const Case& c : cases) {
    g.playerData.trofys = c.trofys;
    g.playerData.ticketsUsed = c.ticketsUsed;
    EXPECT_EQ(g.TicketPrice(), c.price) << c.trofys << "/" << c.ticketsUsed;
    EXPECT_EQ(g.TicketsCount(), c.count) << c.trofys << "/" << c.ticketsUsed;
    EXPECT_EQ(g.HasTicket(), c.has) << c.trofys << "/" << c.ticketsUsed;
  }

  g.playerData.trofys = 12;
  g.playerData.ticketsUsed = 0;
  // Takes the price in force before the purchase: 12 - 2 = 10. Only then does the used count rise
  // to 1, which makes the next price 5.
  EXPECT_TRUE(g.ConsumeTicket());
  EXPECT_EQ(g.playerData.trofys, 10);
  EXPECT_EQ(g.playerData.ticketsUsed, 1);
  EXPECT_EQ(g.TicketPrice(), 5);
  g.playerData.trofys = 4;
  // Four trophies do not reach the price of 5, and a refused purchase must leave both numbers
  // untouched.
  EXPECT_FALSE(g.ConsumeTicket());
  EXPECT_EQ(g.playerData.trofys, 4);
  EXPECT_EQ(g.playerData.ticketsUsed, 1);
}

TEST_F(GameManagerTest, TrophiesPauseForSixHoursAfterACompletedTicket) {
  GameManagerGod& g = Start();
  g.playerData.ticketsUsed = 1;
  // One short of two full tickets at 5 each. The next trophy makes 10, which completes a ticket
  // and stores the current time as the start of the pause.
  g.playerData.trofys = 9;
  EXPECT_TRUE(g.AddTrofy());
  EXPECT_EQ(g.playerData.trofys, 10);
  ASSERT_TRUE(prefs.HasKey("LastTicket"));
  EXPECT_EQ(prefs.GetString("LastTicket"), "5250087842427387904");
  EXPECT_TRUE(
      log.Has(LogLevel::kMessage, "Recebeu um trofeu e salvou a data: 2024-01-07T00:00:00Z"));
  EXPECT_EQ(g.TimeRemainToStartReceiveTrofys(), duration_cast<Ticks>(hours{6}));

  // One minute short of the six hours, with the trophies still at a full ticket's worth, so the
  // next trophy is refused.
  now += hours{5} + minutes{59};
  log.Clear();
  EXPECT_FALSE(g.AddTrofy());
  EXPECT_EQ(g.playerData.trofys, 10);
  EXPECT_TRUE(log.Has(LogLevel::kMessage, "Não adicionou o trofeu"));
  // The line shows the stored time and then the present time less six hours: 05:59 on the 7th
  // minus 6 hours is 23:59 on the 6th. The pause lasts while the second is earlier than the first.
  EXPECT_TRUE(log.Has(LogLevel::kMessage,
                      "Ultimo ticket ainda não venceu a data. 2024-01-07T00:00:00Z  |||  "
                      "2024-01-06T23:59:00Z"));
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].first, NotificationType::Trofy);
  // The notification is planned for the stored time plus six hours, not for six hours after the
  // refused attempt.
  EXPECT_EQ(notifications[0].second,
            time_point_cast<Ticks>(sys_days{year{2024} / 1 / 7} + hours{6}));
  EXPECT_EQ(g.TimeRemainToStartReceiveTrofys(), duration_cast<Ticks>(minutes{1}));

  // Now exactly six hours have passed, and the end of the pause is inclusive: the trophy counts
  // and no further notification is sent.
  now += minutes{1};
  EXPECT_TRUE(g.AddTrofy());
  EXPECT_EQ(g.playerData.trofys, 11);
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(GameManagerTest, TrophyRulesWithoutAPause) {
  GameManagerGod& g = Start();
  // Before the first ticket every trophy counts, pause or not.
  prefs.SetString("LastTicket", PackDateText(now));
  g.playerData.trofys = 10;
  EXPECT_TRUE(g.AddTrofy());
  EXPECT_EQ(g.playerData.trofys, 11);

  // No stored time: a full ticket's worth still receives.
  prefs.DeleteKey("LastTicket");
  g.playerData.ticketsUsed = 2;
  // Fifteen is three full tickets at 5 each, the state in which a pause could apply; without a
  // stored time there is nothing to wait for.
  g.playerData.trofys = 15;
  EXPECT_TRUE(g.AddTrofy());
  EXPECT_EQ(g.TimeRemainToStartReceiveTrofys(), Ticks{0});

  // A stored time that is not a date does not block trophies for ever.
  prefs.SetString("LastTicket", "garbage");
  // Again a multiple of 5, so only the unreadable date decides the outcome. It is treated as no
  // pause.
  g.playerData.trofys = 20;
  EXPECT_TRUE(g.ReceivingTrofys());
  EXPECT_TRUE(g.AddTrofy());
  EXPECT_EQ(g.playerData.trofys, 21);
}

TEST_F(GameManagerTest, BattlesMoveDifficultyWithinRangeAndFinishTheTutorialStep) {
  GameManagerGod& g = Start();
  g.playerData.difficulty = 9;
  // Wins raise the difficulty up to a limit of 10, and the losses below lower it no further than
  // 0. Starting one short of each limit, three battles would overshoot it without the clamp.
  for (int i = 0; i < 3; ++i) g.AddBattle(true);
  EXPECT_EQ(g.playerData.difficulty, 10);
  g.playerData.difficulty = 1;
  for (int i = 0; i < 3; ++i) g.AddBattle(false);
  EXPECT_EQ(g.playerData.difficulty, 0);
  EXPECT_EQ(g.playerData.battlesPlayed, 6);
  EXPECT_EQ(g.playerData.battlesWin, 3);

  GameManagerGod& t = *gm;
  // Six battles are already counted, so the record is cleared. From zero, the versus step stays
  // current after the first battle and ends with the second, whether won or lost.
  t.playerData = SaveData{};
  t.currentTutorialStep(TutorialStep::VersusMode);
  t.AddBattle(true);
  EXPECT_EQ(t.currentTutorialStep(), TutorialStep::VersusMode);
  t.AddBattle(false);
  EXPECT_EQ(t.currentTutorialStep(), TutorialStep::BuyTrajectoryPowerUp);
  EXPECT_EQ(finishedSteps, std::vector<TutorialStep>{TutorialStep::VersusMode});
}

TEST_F(GameManagerTest, RankingRewardsAreKeptAndSaved) {
  GameManagerGod& g = Start();
  const RankingInfo global{"g", "1", "2", {10}, ""};
  const RankingInfo daily{"d", "1", "2", {3}, "grp"};
  g.AddRankingReward(true, global);
  g.AddRankingReward(false, daily);
  EXPECT_EQ(g.playerData.rewardRankingGlobal, std::vector<RankingInfo>{global});
  EXPECT_EQ(g.playerData.rewardRankingDaily, std::vector<RankingInfo>{daily});
  // No save is asked for here: adding a reward has to write the record by itself, so the reward
  // survives if the game closes right after.
  auto saved = SaveData::FromJson(prefs.GetString("SavedData"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved.value->rewardRankingDaily, std::vector<RankingInfo>{daily});
}

TEST_F(GameManagerTest, SavedProgressComesBackAtTheNextStart) {
  {
    GameManagerGod& g = Start();
    EXPECT_EQ(g.playerData.totalCoins, 200);  // the new player's record
    g.totalCoins() = 321;
    g.GetSavedLevelData(g.worlds[0].Levels[1], 0)->levelState = 2;
    g.SavePlayerData();
    EXPECT_TRUE(log.Has(LogLevel::kWarning, "Progress Saved!!"));
    gm.reset();
  }
  // The preferences live in the fixture and outlast the manager. Clearing the log ensures that the
  // loading line checked next comes from the second start.
  log.Clear();
  GameManagerGod& g = Start();
  EXPECT_TRUE(log.Has(LogLevel::kMessage, "Loading progress: \n"));
  EXPECT_EQ(g.playerData.totalCoins, 321);
  EXPECT_EQ(g.GetSavedLevelData(g.worlds[0].Levels[1], 0)->levelState, 2);
}

TEST_F(GameManagerTest, AGameWhoseSavesNobodyReadsWritesNoneButKeepsItsRecord) {
  GameManagerGod& g = Start();
  const std::string before = prefs.GetString("SavedData");
  g.SetSavesRead(false);
  g.totalCoins() = 321;
  // Skipping the write still counts as success, so a caller does not take it for a failed save.
  EXPECT_TRUE(g.SavePlayerData());
  EXPECT_EQ(prefs.GetString("SavedData"), before);
  EXPECT_EQ(g.playerData.totalCoins, 321);
  g.SetSavesRead(true);
  g.SavePlayerData();
  auto saved = SaveData::FromJson(prefs.GetString("SavedData"));
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_EQ(saved.value->totalCoins, 321);
}

TEST_F(GameManagerTest, EditorModeDoesNotLoad) {
  prefs.SetString("SavedData", R"({"totalCoins":5})");
  GameContent content = Content();
  // The mode has to be part of the content, because start-up uses it to decide whether to load.
  // The stored 5 coins are ignored, and loading is never marked as finished.
  content.gameMode = GameModes::EditorMode;
  GameManagerGod& g = Start(std::move(content));
  EXPECT_EQ(g.playerData.totalCoins, 200);
  EXPECT_FALSE(g.loadGameFinalized);
}

TEST_F(GameManagerTest, UnreadableSaveIsKeptAsideAndTheGameStartsFresh) {
  const std::string older = R"({"totalCoins":"older damage"})";
  const std::string damaged = R"({"totalCoins":77,"clubs":[{"clubId":)";
  // The first backup key already holds different damage. It must not be lost either, so the new
  // copy goes to the next key, SavedDataBackup1.
  prefs.SetString("SavedDataBackup", older);
  prefs.SetString("SavedData", damaged);
  GameManagerGod& g = Start();
  EXPECT_EQ(g.playerData.totalCoins, 200);
  EXPECT_TRUE(g.loadGameFinalized);
  EXPECT_EQ(prefs.GetString("SavedDataBackup"), older);
  EXPECT_EQ(prefs.GetString("SavedDataBackup1"), damaged);
  bool warned = false;
  for (const auto& line : log.lines()) {
    // One and the same warning has to name the key of the copy and the reason; the two spread over
    // separate lines would not pass.
    warned |= line.level == LogLevel::kWarning &&
              line.text.find("SavedDataBackup1") != std::string::npos &&
              line.text.find("not valid JSON") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  // Saving now overwrites "SavedData" but not the copy.
  g.SavePlayerData();
  EXPECT_EQ(prefs.GetString("SavedDataBackup1"), damaged);
}

// The preferences with writes that can be made to fail (a full disk, a locked file).
class FlakyPreferences final : public Preferences {
 public:
  explicit FlakyPreferences(MemoryPreferences& inner) : inner_(inner) {}
  bool failWrites = false;
  int writes = 0;  // attempts, stored or not

  int32_t GetInt(std::string_view k, int32_t f) const override { return inner_.GetInt(k, f); }
  float GetFloat(std::string_view k, float f) const override { return inner_.GetFloat(k, f); }
  std::string GetString(std::string_view k, std::string_view f) const override {
    return inner_.GetString(k, f);
  }
  bool HasKey(std::string_view k) const override { return inner_.HasKey(k); }
  bool SameValue(std::string_view a, std::string_view b) const override {
    return inner_.SameValue(a, b);
  }
  // The short circuit keeps a failing write away from the inner store, so its old value stays.
  // Reads pass through regardless, which lets a manager still load and compare values while it
  // cannot store any.
  bool SetInt(std::string_view k, int32_t v) override { return Write() && inner_.SetInt(k, v); }
  bool SetFloat(std::string_view k, float v) override { return Write() && inner_.SetFloat(k, v); }
  bool SetString(std::string_view k, std::string_view v) override {
    return Write() && inner_.SetString(k, v);
  }
  bool DeleteKey(std::string_view k) override { return Write() && inner_.DeleteKey(k); }
  bool CopyKey(std::string_view from, std::string_view to) override {
    return Write() && inner_.CopyKey(from, to);
  }

 private:
  bool Write() {
    ++writes;
    return !failWrites;
  }
  MemoryPreferences& inner_;
};

class GameManagerSaveTest : public GameManagerTest {
 protected:
  // Managers built by Start now write through the failing wrapper, while the tests set up and
  // inspect the inner store directly, even when writes are set to fail.
  GameManagerSaveTest() { store = &flaky; }
  int Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (const auto& line : log.lines()) n += line.level == level && line.text == text;
    return n;
  }
  FlakyPreferences flaky{prefs};
};

TEST_F(GameManagerSaveTest, AFailedSaveIsReportedToldOnceAndRetriedUntilItIsStored) {
  GameManagerGod& g = Start();
  // Empties the list, so the notices compared below come from the failed saves alone.
  g.TakeStorageNotices();
  flaky.failWrites = true;
  g.totalCoins() = 450;
  EXPECT_FALSE(g.SavePlayerData());
  EXPECT_FALSE(g.SavePlayerData());
  EXPECT_TRUE(g.HasUnsavedProgress());
  EXPECT_FALSE(prefs.HasKey("SavedData"));
  EXPECT_EQ(Count(LogLevel::kWarning, "Progress Saved!!"), 0);
  // Two saves failed but a single notice is queued. Taking the notices also clears them, so later
  // checks see only new ones.
  EXPECT_EQ(g.TakeStorageNotices(), std::vector<StorageNotice>{StorageNotice::kSaveFailed});

  // Retries come after 5 s, then 10 s, 20 s ... at most every 60 s.
  const int before = flaky.writes;
  // The waiting time adds up over calls: 4.9 s is too early, and another 0.2 s passes the 5 s
  // mark. That retry fails, so the wait doubles to 10 s, which 9.9 + 0.2 exceeds in the same way.
  g.RetryUnsavedProgress(4.9);
  EXPECT_EQ(flaky.writes, before);
  g.RetryUnsavedProgress(0.2);
  EXPECT_EQ(flaky.writes, before + 1);
  g.RetryUnsavedProgress(9.9);
  EXPECT_EQ(flaky.writes, before + 1);
  g.RetryUnsavedProgress(0.2);
  EXPECT_EQ(flaky.writes, before + 2);
  // A step of 61 s is longer than the largest wait, so each of the ten calls makes one attempt: 2
  // + 10 = 12.
  for (int i = 0; i < 10; ++i) g.RetryUnsavedProgress(61);
  EXPECT_EQ(flaky.writes, before + 12);
  EXPECT_TRUE(g.TakeStorageNotices().empty());  // told once, not at every retry

  // The disk has room again: the next retry stores the record as it is now.
  flaky.failWrites = false;
  // Changed without a call to save, to show that the retry writes the present record and not the
  // text that failed earlier.
  g.totalCoins() = 460;
  g.RetryUnsavedProgress(61);
  EXPECT_FALSE(g.HasUnsavedProgress());
  EXPECT_EQ(prefs.GetString("SavedData"), g.playerData.ToJson());
  EXPECT_EQ(Count(LogLevel::kWarning, "Progress Saved!!"), 1);
  EXPECT_EQ(g.TakeStorageNotices(), std::vector<StorageNotice>{StorageNotice::kSaveRecovered});
  const int settled = flaky.writes;
  g.RetryUnsavedProgress(120);
  EXPECT_EQ(flaky.writes, settled);  // nothing left to retry
}

TEST_F(GameManagerSaveTest, AValueOfAnotherTypeIsBackedUpAsStoredAndOutlivesTheNextSave) {
  prefs.SetInt("SavedData", 12345);  // reads as "" through GetString
  GameManagerGod& g = Start();
  EXPECT_TRUE(g.loadGameFinalized);
  // The backup must keep the number as a number. A copy made through GetString would have lost it,
  // since that does not return the 12345.
  EXPECT_TRUE(prefs.SameValue("SavedDataBackup", "SavedData"));
  EXPECT_EQ(g.TakeStorageNotices(), std::vector<StorageNotice>{StorageNotice::kUnreadableSaveKept});
  EXPECT_TRUE(g.SavePlayerData());
  EXPECT_EQ(prefs.GetInt("SavedDataBackup"), 12345);
  EXPECT_EQ(prefs.GetString("SavedData"), g.playerData.ToJson());
}

TEST_F(GameManagerSaveTest, ANumberOutOfRangeInTheSaveStartsAFreshGameWithTheBackupMade) {
  const std::string stored = R"({"playerName":"Ana","totalCoins":1e999})";
  // The text is well-formed JSON, but the number is far beyond 32 bits, so the save is refused as
  // a whole and not loaded with an altered amount.
  prefs.SetString("SavedData", stored);
  GameManagerGod& g = Start();
  EXPECT_EQ(g.playerData.totalCoins, 200);
  EXPECT_EQ(prefs.GetString("SavedDataBackup"), stored);
  bool named = false;
  for (const auto& line : log.lines())
    named |= line.text.find("'totalCoins' is not a 32-bit integer") != std::string::npos;
  EXPECT_TRUE(named);
  // The same damage met again at the next start is not copied a second time.
  gm.reset();
  // Nothing has been saved since, so the damaged text is still in place. It equals the existing
  // backup, so no second copy is made.
  Start();
  EXPECT_FALSE(prefs.HasKey("SavedDataBackup1"));
}

TEST_F(GameManagerSaveTest, AnUnreadableSaveThatCannotBeBackedUpIsNeverOverwritten) {
  const std::string damaged = R"({"totalCoins":)";
  prefs.SetString("SavedData", damaged);
  // Set before start-up, so that the attempt to make the backup fails there and the manager has to
  // remember that it is still owed.
  flaky.failWrites = true;
  GameManagerGod& g = Start();
  EXPECT_FALSE(prefs.HasKey("SavedDataBackup"));
  flaky.failWrites = false;
  // The first save that can write makes the copy first, then saves over the original.
  EXPECT_TRUE(g.SavePlayerData());
  EXPECT_EQ(prefs.GetString("SavedDataBackup"), damaged);
  EXPECT_EQ(prefs.GetString("SavedData"), g.playerData.ToJson());

  // While the copy cannot be made, no save touches the original.
  gm.reset();
  // The damage is put back through the inner store, which works although writes through the
  // wrapper are about to fail. No manager exists at this point that could act on the half-made
  // setup.
  prefs.SetString("SavedData", damaged);
  prefs.DeleteKey("SavedDataBackup");
  flaky.failWrites = true;
  GameManagerGod& again = Start();
  EXPECT_FALSE(again.SavePlayerData());
  EXPECT_EQ(prefs.GetString("SavedData"), damaged);
}

// Stands in for the online layer: records what was asked and answers when told.
class FakeServer : public PlayerRecordServer {
 public:
  // Nothing is answered here; the callback is kept for the test to call. There is one slot per
  // kind of request, so a later request replaces an earlier callback unless the test has copied
  // it.
  void LoadUser(const std::string& userId, std::function<void(LoadResult)> done) override {
    loadedUser = userId;
    pendingLoad = std::move(done);
  }
  void CreateUser(std::function<void()> done) override { pendingCreate = std::move(done); }
  void UpdateUserSave(const std::string& saveJson, const std::string& playerName,
                      std::function<void(bool)> done) override {
    sent.push_back({saveJson, playerName});
    pendingSave = std::move(done);
  }

  std::string loadedUser;
  std::function<void(LoadResult)> pendingLoad;
  std::function<void()> pendingCreate;
  std::function<void(bool)> pendingSave;
  std::vector<std::pair<std::string, std::string>> sent;
};

class GameManagerServerTest : public GameManagerTest {
 protected:
  GameManagerServerTest() { server = &fake; }
  FakeServer fake;
};

TEST_F(GameManagerServerTest, ServerRecordWinsOverThePreferenceCopy) {
  prefs.SetString("UserID", "user-1");
  prefs.SetString("SavedData", R"({"totalCoins":5})");
  GameManagerGod& g = Start();
  EXPECT_EQ(fake.loadedUser, "user-1");
  // A stored user id leads to a load request, and start-up stays unfinished until its callback
  // runs.
  EXPECT_FALSE(g.loadGameFinalized);  // waits for the server
  SaveData remote;
  remote.totalCoins = 999;
  fake.pendingLoad({PlayerRecordServer::LoadOutcome::kLoaded, remote});
  EXPECT_TRUE(g.loadGameFinalized);
  EXPECT_EQ(g.playerData.totalCoins, 999);
  EXPECT_TRUE(log.Has(LogLevel::kMessage, "Save Inserido!"));
  // This line is logged only when the device's copy is the one used, so its absence shows that the
  // server's record won. That record is also written to the preferences, replacing the 5 coins
  // there.
  EXPECT_FALSE(log.Has(LogLevel::kMessage, "Loading progress: \n"));
  EXPECT_EQ(prefs.GetString("SavedData"), remote.ToJson());
}

TEST_F(GameManagerServerTest, WithoutAServerRecordThePreferenceCopyIsRead) {
  struct Case {
    PlayerRecordServer::LoadOutcome outcome;
    const char* line;
  };
  // A failed request and a missing record end the same way, with the device's copy in use and
  // loading finished; only the logged line differs.
  for (const Case& c : {Case{PlayerRecordServer::LoadOutcome::kFailed, "Save com erro!"},
                        Case{PlayerRecordServer::LoadOutcome::kNoRecord, "Save is null!"}}) {
    gm.reset();
    log.Clear();
    prefs.SetString("UserID", "user-1");
    prefs.SetString("SavedData", R"({"totalCoins":5})");
    GameManagerGod& g = Start();
    fake.pendingLoad({c.outcome, {}});
    EXPECT_TRUE(log.Has(LogLevel::kMessage, c.line));
    EXPECT_TRUE(log.Has(LogLevel::kMessage, "Loading progress: \n"));
    EXPECT_EQ(g.playerData.totalCoins, 5);
    EXPECT_TRUE(g.loadGameFinalized);
  }
}

TEST_F(GameManagerServerTest, ANewDeviceCreatesItsUserFirst) {
  GameManagerGod& g = Start();
  EXPECT_TRUE(fake.loadedUser.empty());
  // Without a user id, creation is requested instead of a load. The ASSERT is needed because
  // calling an empty std::function throws.
  ASSERT_TRUE(fake.pendingCreate);
  EXPECT_FALSE(g.loadGameFinalized);
  fake.pendingCreate();
  EXPECT_TRUE(g.loadGameFinalized);
  EXPECT_EQ(g.playerData.totalCoins, 200);
}

TEST_F(GameManagerServerTest, TheServerIsAskedOnlyOnceTheDevicesCopyIsTaken) {
  // A record the server creates now (no id yet, or an id whose record never landed) is made
  // from the player's record as it stands when it is asked.
  for (const bool withId : {false, true}) {
    gm.reset();
    // Drops the callbacks of the previous pass, so the one asserted below can only come from this
    // start. The preferences also carry over, which is why the id is set or deleted explicitly.
    fake = FakeServer{};
    if (withId)
      prefs.SetString("UserID", "user-1");
    else
      prefs.DeleteKey("UserID");
    prefs.SetString("SavedData", R"({"totalCoins":5,"playerName":"Bia"})");
    GameManagerGod& g = Start();
    ASSERT_TRUE(withId ? bool(fake.pendingLoad) : bool(fake.pendingCreate)) << withId;
    EXPECT_FALSE(g.loadGameFinalized) << withId;
    // The device's copy is already in the record while the request is still open, so a record
    // created on the server at that moment would not be that of a new player.
    EXPECT_EQ(g.playerData.totalCoins, 5) << withId;
    EXPECT_EQ(g.playerName(), "Bia") << withId;
    if (withId)
      fake.pendingLoad({PlayerRecordServer::LoadOutcome::kNoRecord, {}});
    else
      fake.pendingCreate();
    EXPECT_TRUE(g.loadGameFinalized) << withId;
    EXPECT_EQ(g.playerData.totalCoins, 5) << withId;
  }
}

TEST_F(GameManagerServerTest, SavingWritesLocallyAtOnceAndLogsWhenTheServerAnswers) {
  GameManagerGod& g = Start();
  fake.pendingCreate();
  g.playerName() = "Bia";
  g.SavePlayerData();
  EXPECT_EQ(prefs.GetString("SavedData"), g.playerData.ToJson());
  ASSERT_EQ(fake.sent.size(), 1u);
  // The upload carries the same text as the local copy, with the player's name beside it. With a
  // server, success is logged only after its answer, not after the local write.
  EXPECT_EQ(fake.sent[0], std::make_pair(g.playerData.ToJson(), std::string("Bia")));
  EXPECT_FALSE(log.Has(LogLevel::kWarning, "Progress Saved!!"));
  fake.pendingSave(true);
  EXPECT_TRUE(log.Has(LogLevel::kWarning, "Progress Saved!!"));
  EXPECT_FALSE(g.HasUnsavedProgress());

  // An answer that comes after the manager is gone is ignored.
  g.SavePlayerData();
  gm.reset();
  log.Clear();
  fake.pendingSave(true);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameManagerServerTest, AFailedUploadIsSentAgainWithTheNewestRecord) {
  GameManagerGod& g = Start();
  fake.pendingCreate();
  g.totalCoins() = 10;
  EXPECT_TRUE(g.SavePlayerData());
  // The next save replaces the callback in the fake server, so the older one is copied first. The
  // answers can then arrive in the opposite order.
  auto first = fake.pendingSave;
  g.totalCoins() = 20;
  g.SavePlayerData();
  auto second = fake.pendingSave;
  second(false);  // the newer upload fails
  first(true);    // the older one succeeding does not make the server current
  EXPECT_TRUE(g.HasUnsavedProgress());
  // Exactly the first waiting time is enough to trigger a retry. The third upload carries the
  // record with 20 coins, and its success finally clears the unsaved state.
  g.RetryUnsavedProgress(GameManagerGod::kSaveRetryFirst);
  ASSERT_EQ(fake.sent.size(), 3u);
  EXPECT_EQ(fake.sent[2].first, g.playerData.ToJson());
  fake.pendingSave(true);
  EXPECT_FALSE(g.HasUnsavedProgress());
  EXPECT_EQ(log.lines().back().text, "Progress Saved!!");
}

}  // namespace
}  // namespace golf
