// A whole battle through the real scenes on the embedded database, as a player goes: the lobby,
// the fee, the level against another player's recording, the countdown, the result, the medals
// flying home, and what a restart finds on disk and in the database. With GOLF_SCREENSHOT_DIR
// set, the run also keeps pictures of the lobby, the battle and the result.
#include "core/identifier.hpp"
#include "core/oponent_data.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/text.hpp"
#include "online/db/sqlite_store.hpp"
#include "play/play_seams.hpp"
#include "ranking/ranking_manager.hpp"
#include "ranking/trofy_counter_canvas.hpp"
#include "tests/versus/battle_game.hpp"
#include "versus/battle_ledger.hpp"
#include "versus/battle_ranking.hpp"
#include "versus/battle_screen.hpp"
#include "versus/finish_versus_mode.hpp"
#include "versus/match_player.hpp"
#include "versus/time_counter_popup.hpp"

namespace golf::testing {
namespace {

TEST(BattleLoop, FromTheLobbyToTheMedalsAgainstAnotherPlayersRecordingAndAfterARestart) {
  const fs::path shots = ShotDir();
  TempDir data;
  TempDir assetsRoot;
  const fs::path assets = AssetsWithRecordings(assetsRoot.path());
  const SaveData seed = NewBattler();
  std::string userId;
  std::string levelId;
  int32_t coinsBeforeBattle = 0;
  int32_t prize = 0;
  StartRankings({"--db", data.path().string()});
  {
    BattleGame g(data.path(), assets, &seed);
    if (!shots.empty()) g.app.EnsureRenderer();
    ASSERT_TRUE(g.MenuReady());
    userId = g.app.prefs().GetString("UserID");
    ASSERT_FALSE(userId.empty());

    // Another player's attempt at the first course, left here as a recording of the course.
    const LevelData course = g.gm().worlds[0].Levels[0];
    levelId = course.id;
    const MatchTrackingData other = PlayFirstCourse(g);
    ASSERT_FALSE(::testing::Test::HasFailure());
    fs::create_directories(assets / "Levels" / "Bots" / levelId);
    std::ofstream(assets / "Levels" / "Bots" / levelId / "other.json") << other.ToJson();

    // Battles of the first challenge are fought on that course.
    g.gm().versusWorlds[0].Levels = {course};
    ASSERT_TRUE(g.Press("VersusWindowButton"));
    ASSERT_NE(BattleScreen::Instance, nullptr);
    BattleScreen& lobby = *BattleScreen::Instance;
    ASSERT_TRUE(g.StepUntil([&] { return lobby.battleButton->gameObject().activeSelf(); }, 10))
        << "lockedText: " << lobby.lockedText->text();
    prize = g.gm().versusWorlds[0].battlePrize;
    EXPECT_EQ(lobby.battleCost->text(), std::to_string(BattleFee(prize)));
    EXPECT_EQ(lobby.battlePrize->text(), std::to_string(prize));
    // The rankings are read beside the frames; the lobby shows their total once they answer.
    EXPECT_TRUE(g.StepUntil([&] { return lobby.totalMedal->text() != "-"; }, 10));
    EXPECT_EQ(lobby.totalMedal->text(), "0");
    if (!shots.empty()) {
      g.app.Step(30);
      g.app.SaveScreenshot(shots / "battle_lobby.png");
    }
    coinsBeforeBattle = g.gm().totalCoins();

    ASSERT_TRUE(g.Press("BattleButton"));
    EXPECT_TRUE(lobby.searching());
    ASSERT_TRUE(g.StepUntil([&] { return lobby.player2Name->gameObject().activeSelf(); }, 10));
    EXPECT_EQ(lobby.player1Name->text(), "Ada");
    EXPECT_EQ(lobby.player2Name->text(), g.gm().currentOponentData->name);
    EXPECT_FALSE(lobby.player2Name->text().empty());
    ASSERT_TRUE(g.StepUntil(
        [&] { return g.gm().totalCoins() == coinsBeforeBattle - BattleFee(prize); }, 5));
    if (!shots.empty()) {
      g.app.Step(10);  // the coins fly to the pile at stake
      g.app.SaveScreenshot(shots / "battle_opponent_found.png");
    }
    const std::optional<BattleTicket> ticket = LoadBattleTicket();
    ASSERT_TRUE(ticket) << "the battle is on record once its fee is taken";
    EXPECT_FALSE(ticket->decided);

    ASSERT_TRUE(g.InScene("InGameScene"));
    ASSERT_TRUE(g.LevelReady());
    EXPECT_EQ(g.gm().gameMode, GameModes::VersusMode);
    EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, levelId);
    g.Shoot();
    // This ball holes first: the other side gets its countdown, and holing out ends it.
    ASSERT_TRUE(g.StepUntil([] { return InGameSceneManager::Instance->localHasCompleted; }, 10));
    ASSERT_TRUE(g.StepUntil(
        [] {
          return TimeCounterPopup::Instance != nullptr && TimeCounterPopup::Instance->IsCounting();
        },
        5));
    EXPECT_EQ(TimeCounterPopup::Instance->captionText->term(), "battle_opponent_hurry")
        << "the countdown is the other side's";
    if (!shots.empty()) {
      g.StepUntil([] { return Ball::remoteBall->ballState == Ball::BallState::Moving; }, 5);
      g.app.Step(20);
      g.app.SaveScreenshot(shots / "battle_ghost.png");
    }
    FinishVersusMode* result = nullptr;
    ASSERT_TRUE(g.StepUntil(
        [&] {
          result = FinishVersusMode::Instance;
          return result != nullptr && result->revealDone();
        },
        20));
    EXPECT_TRUE(InGameSceneManager::Instance->remoteHasCompleted)
        << "the result came with the other ball in the hole, not at the end of the countdown";
    EXPECT_FALSE(TimeCounterPopup::Instance->IsCounting());
    const BattleSettlement& paid = result->settlement();
    EXPECT_TRUE(paid.paid);
    EXPECT_TRUE(paid.won) << "equal strokes, and this ball finished first";
    EXPECT_EQ(paid.medals, 5);
    EXPECT_EQ(paid.prize, prize);
    EXPECT_TRUE(paid.trofy);
    EXPECT_EQ(result->myStrokesText->text(), "1");
    EXPECT_EQ(result->oponentStrokesText->text(), "1");
    EXPECT_TRUE(result->myfinishedFirst->activeSelf());
    EXPECT_FALSE(result->oponentFinishedFirst->activeSelf());
    if (!shots.empty()) g.app.SaveScreenshot(shots / "battle_result.png");
    // The video's second prize, once however often its reward arrives. The result's upload is let
    // land first: two uploads of the record in flight together may reach the server out of order.
    ASSERT_TRUE(g.StepUntil([] { return !OnlineWorkPending(); }, 10));
    const int32_t beforeVideo = g.gm().totalCoins();
    result->ReciveReward();
    result->ReciveReward();
    EXPECT_EQ(g.gm().totalCoins(), beforeVideo + prize);
    EXPECT_FALSE(result->videoButton->gameObject().activeSelf());

    ASSERT_TRUE(g.Press("NextButton"));
    ASSERT_TRUE(g.InScene("InitialScene"));
    ASSERT_TRUE(g.MenuReady());
    ASSERT_NE(BattleScreen::Instance, nullptr);
    EXPECT_TRUE(BattleScreen::Instance->gameObject().activeInHierarchy()) << "back to the lobby";
    // The medals and the trophy wait for the advert of the way home to close.
    g.app.Step(30);
    EXPECT_EQ(BattleScreen::Instance->totalMedal->text(), "0");
    ASSERT_TRUE(g.CloseAdvert());
    ASSERT_TRUE(g.StepUntil([] { return BattleScreen::Instance->totalMedal->text() == "5"; }, 10));
    // The trophy flies into the counter: one of the two a first ticket takes.
    TrofyCounterCanvas& counter = *BattleScreen::Instance->trofyCounter;
    ASSERT_TRUE(g.StepUntil([&] { return counter.ticketCount->text() == "1/2"; }, 10));
    EXPECT_EQ(g.gm().battleTrofysToReceive, 0);
    EXPECT_FLOAT_EQ(counter.progressBar->value(), 0.5f);
    EXPECT_FALSE(counter.button->gameObject().activeSelf()) << "no ticket yet";
    if (!shots.empty()) {
      g.app.Step(30);
      g.app.SaveScreenshot(shots / "trophy_counter_en.png");
      g.app.localization().SetLanguage("pt");
      g.app.Step(5);
      g.app.SaveScreenshot(shots / "trophy_counter_pt.png");
      g.app.localization().SetLanguage("en");
    }
    ASSERT_TRUE(g.StepUntil([] { return !SendingBattleMedals() && !OnlineWorkPending(); }, 10));
  }

  // A restart finds the battle on the device and on the server.
  BattleGame g(data.path(), assets);
  ASSERT_TRUE(g.MenuReady());
  ASSERT_TRUE(g.StepUntil([] { return RankingManager::Instance().IsInitialized(); }, 10));
  const SaveData& record = g.gm().playerData;
  EXPECT_EQ(record.totalCoins, coinsBeforeBattle - BattleFee(prize) + prize + prize);
  EXPECT_EQ(record.totalBattleMedals, 5);
  EXPECT_EQ(GlobalMedals(), 5);
  EXPECT_EQ(DailyMedals(), 5);
  EXPECT_TRUE(QueuedBattleMedals().empty()) << "the rankings hold the battle";
  EXPECT_EQ(record.trofys, 1);
  EXPECT_EQ(record.battlesPlayed, 3);
  EXPECT_EQ(record.battlesWin, 1);
  EXPECT_FALSE(LoadBattleTicket());
  auto device = SaveData::FromJson(g.app.prefs().GetString("SavedData"));
  ASSERT_TRUE(device) << device.error;
  EXPECT_EQ(*device.value, record);
  ASSERT_TRUE(FinishOnlineWork(g.app));
  auto store = db::SqliteStore::Open(data.path() / "cloud.sqlite");
  ASSERT_TRUE(store);
  auto server = SaveData::FromJson(Read(*store.value(), "Users/" + userId).Text("SaveData"));
  ASSERT_TRUE(server) << server.error;
  EXPECT_EQ(*server.value, record);
  const RankedMedals ranked = MedalsOnRecord(*store.value(), userId);
  EXPECT_EQ(ranked.global, 5);
  EXPECT_EQ(ranked.daily, 5);
  // From the third battle on, this player's attempt is left for others.
  db::Query query;
  query.collection = "Levels/" + levelId + "/Matches";
  auto matches = store.value()->RunQuery(query);
  ASSERT_TRUE(matches);
  EXPECT_EQ(matches.value().size(), 1u);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

TEST(BattleLoop, ASearchThatFindsNobodySaysSoAndTakesNoFeeEvenAfterACancelAndARestart) {
  TempDir data;
  TempDir assetsRoot;
  const fs::path assets = AssetsWithRecordings(assetsRoot.path());
  const SaveData seed = NewBattler();
  BattleGame g(data.path(), assets, &seed);
  ASSERT_TRUE(g.MenuReady());
  // A course nobody has played yet, with no recording shipped for it.
  LevelData fresh = g.gm().worlds[0].Levels[1];
  fresh.id = NewIdentifier();
  g.gm().versusWorlds[0].Levels = {fresh};
  ASSERT_TRUE(g.Press("VersusWindowButton"));
  BattleScreen& lobby = *BattleScreen::Instance;
  ASSERT_TRUE(g.StepUntil([&] { return lobby.battleButton->gameObject().activeSelf(); }, 10));
  const int32_t coins = g.gm().totalCoins();

  // Battle, cancel and battle again within one frame: the server has not answered the first
  // search yet, so only a replacement can end the second one.
  lobby.Battle();
  lobby.CancelSearch();
  EXPECT_TRUE(lobby.challengesGroup->activeSelf());
  lobby.Battle();
  EXPECT_TRUE(lobby.searching());
  ASSERT_TRUE(g.StepUntil([&] { return lobby.searchEnd() == "nothing"; }, 20));
  EXPECT_EQ(lobby.debugFeedback->term(), "battle_no_opponent");
  EXPECT_EQ(g.gm().totalCoins(), coins);
  EXPECT_FALSE(LoadBattleTicket());
  ASSERT_TRUE(g.StepUntil([&] { return lobby.challengesGroup->activeSelf(); }, 5));
  EXPECT_TRUE(lobby.battleButton->gameObject().activeSelf());
  EXPECT_EQ(g.app.activeScene().name(), "InitialScene");
}

}  // namespace
}  // namespace golf::testing
