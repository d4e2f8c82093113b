// A whole battle against golf-server (on SQLite): another player's match recorded on the server
// through that player's own game, this player's battle against it replayed from the server, and
// what a restart finds on the device and on the server, this player's match among it.
#include "core/oponent_data.hpp"
#include "engine/ui/text.hpp"
#include "ranking/ranking_manager.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/versus/battle_game.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_ranking.hpp"
#include "versus/battle_screen.hpp"
#include "versus/finish_versus_mode.hpp"

namespace golf::testing {
namespace {

TEST(BattleLoop, AgainstAnotherPlayersMatchOnTheServerWhichThenKeepsThisPlayersMatchForOthers) {
  StoreDir serverData;
  LocalServer server("sqlite:" + serverData.file.string());
  ASSERT_TRUE(server.ok());
  StartRankings(
      {"--db", server.url(), "--operator-key", (server.keyDir() / "operator.key").string()});
  TempDir assetsRoot;
  const fs::path assets = AssetsWithRecordings(assetsRoot.path());

  // Bea plays the first course and her game leaves the match on the server.
  TempDir beaData;
  SaveData bea = NewBattler();
  bea.playerName = "Bea";
  MatchTrackingData beasMatch;
  LevelData course;
  {
    BattleGame g(beaData.path(), assets, &bea, server.url());
    ASSERT_TRUE(g.MenuReady());
    course = g.gm().worlds[0].Levels[0];
    beasMatch = PlayFirstCourse(g);
    ASSERT_FALSE(::testing::Test::HasFailure());
    engine::Task<bool> added = FirestoreManager::Instance->AddMatch(beasMatch);
    ASSERT_TRUE(g.StepUntil([&] { return added.IsDone(); }, 10));
    ASSERT_TRUE(added.IsCompleted()) << added.Error();
  }

  // Ada, past her two lessons, fights it: her third battle, whose match is then left for others.
  TempDir adaData;
  const SaveData ada = NewBattler();
  std::string userId;
  int32_t coinsBeforeBattle = 0;
  int32_t prize = 0;
  {
    BattleGame g(adaData.path(), assets, &ada, server.url());
    ASSERT_TRUE(g.MenuReady());
    userId = g.app.prefs().GetString("UserID");
    ASSERT_FALSE(userId.empty());
    ASSERT_TRUE(g.StepUntil([] { return RankingManager::Instance().IsInitialized(); }, 10));
    g.gm().versusWorlds[0].Levels = {course};
    ASSERT_TRUE(g.Press("VersusWindowButton"));
    BattleScreen& lobby = *BattleScreen::Instance;
    ASSERT_TRUE(g.StepUntil([&] { return lobby.battleButton->gameObject().activeSelf(); }, 10));
    EXPECT_EQ(lobby.totalMedal->text(), "0");
    // Periods ending 4 days and 18 hours from now, shown three hours short; the game's server
    // clock and the test's may differ by a few seconds either way.
    const std::string global = lobby.globalRankingRemain->text();
    const std::string daily = lobby.dailyRankingRemain->text();
    EXPECT_TRUE(global == "3d 20hr" || global == "3d 21hr") << global;
    EXPECT_TRUE(daily == "14hr" || daily == "15hr") << daily;
    prize = g.gm().versusWorlds[0].battlePrize;
    coinsBeforeBattle = g.gm().totalCoins();

    ASSERT_TRUE(g.Press("BattleButton"));
    ASSERT_TRUE(g.StepUntil([&] { return lobby.player2Name->gameObject().activeSelf(); }, 10));
    EXPECT_EQ(lobby.player2Name->text(), "Bea") << "the opponent is Bea's match, not a bot";
    ASSERT_TRUE(g.gm().botMatchTrackingData);
    EXPECT_EQ(g.gm().botMatchTrackingData->id, beasMatch.id);
    ASSERT_TRUE(g.InScene("InGameScene"));
    ASSERT_TRUE(g.LevelReady());
    g.Shoot();
    FinishVersusMode* result = nullptr;
    ASSERT_TRUE(g.StepUntil(
        [&] {
          result = FinishVersusMode::Instance;
          return result != nullptr && result->revealDone();
        },
        30));
    EXPECT_TRUE(InGameSceneManager::Instance->remoteHasCompleted) << "Bea's replay holed out";
    EXPECT_EQ(result->oponentStrokesText->text(), "1");
    EXPECT_TRUE(result->settlement().won) << "equal strokes, and Ada finished first";
    EXPECT_EQ(result->settlement().medals, 5);
    ASSERT_TRUE(g.Press("NextButton"));
    ASSERT_TRUE(g.InScene("InitialScene"));
    ASSERT_TRUE(g.MenuReady());
    ASSERT_TRUE(g.CloseAdvert());
    ASSERT_TRUE(g.StepUntil([] { return BattleScreen::Instance->totalMedal->text() == "5"; }, 10));
    ASSERT_TRUE(g.StepUntil([] { return !SendingBattleMedals() && !OnlineWorkPending(); }, 10));
  }

  BattleGame g(adaData.path(), assets, nullptr, server.url());
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.StepUntil([] { return RankingManager::Instance().IsInitialized(); }, 10));
  const SaveData& record = g.gm().playerData;
  EXPECT_EQ(record.totalCoins, coinsBeforeBattle - BattleFee(prize) + prize);
  EXPECT_EQ(record.totalBattleMedals, 5);
  EXPECT_EQ(record.trofys, 1);
  EXPECT_EQ(record.battlesPlayed, 3);
  EXPECT_EQ(record.battlesWin, 1);
  EXPECT_EQ(GlobalMedals(), 5);
  EXPECT_EQ(DailyMedals(), 5);
  EXPECT_FALSE(LoadBattleTicket());
  EXPECT_TRUE(QueuedBattleMedals().empty());
  auto device = SaveData::FromJson(g.app.prefs().GetString("SavedData"));
  ASSERT_TRUE(device) << device.error;
  EXPECT_EQ(*device.value, record);

  std::shared_ptr<db::HttpStore> op = server.Operator();
  ASSERT_TRUE(op);
  auto onServer = SaveData::FromJson(Read(*op, "Users/" + userId).Text("SaveData"));
  ASSERT_TRUE(onServer) << onServer.error;
  EXPECT_EQ(*onServer.value, record);
  const RankedMedals ranked = MedalsOnRecord(*op, userId);
  EXPECT_EQ(ranked.global, 5);
  EXPECT_EQ(ranked.daily, 5);
  // Ada's match now waits on the course for the next player, beside Bea's.
  db::Query query;
  query.collection = "Levels/" + course.id + "/Matches";
  auto matches = op->RunQuery(query);
  ASSERT_TRUE(matches);
  ASSERT_EQ(matches.value().size(), 2u);
  int ownMatches = 0;
  for (const db::Snapshot& entry : matches.value()) {
    if (entry.Text("UserID") != userId) continue;
    ++ownMatches;
    auto replay = MatchTrackingData::FromJson(
        Read(*op, "Matches/" + entry.Text("MatchID")).Text("MatchData"));
    ASSERT_TRUE(replay) << replay.error;
    EXPECT_EQ(replay.value->levelId, course.id);
    EXPECT_EQ(replay.value->strokes, 1);
  }
  EXPECT_EQ(ownMatches, 1);
}

}  // namespace
}  // namespace golf::testing
