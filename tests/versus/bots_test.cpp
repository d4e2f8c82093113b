// Bot opponents: the shipped recordings, the search for a level that has one, the tutorial
// battles and the path bot.
#include <gtest/gtest.h>

#include "core/oponent_data.hpp"
#include "engine/core/routine.hpp"
#include "tests/play/play_fixture.hpp"
#include "versus/ball_ai.hpp"
#include "versus/bot_opponent.hpp"
#include "versus/versus_install.hpp"

namespace golf::testing {
namespace {

// The manager in `play` carries the versus worlds, the player's record and the match chosen for
// the bot. The tests change these in place and then look at what the bot code left there.
class Bots : public ::testing::Test {
 protected:
  PlayGame play;
  GameManagerGod& gm() { return *play.gm; }

  // Runs the search on versus world 0 to its end, a frame at a time.
  BotSearch Search() {
    BotSearch search;
    auto& host = play.game.app->persistentScene().CreateObject("SearchHost");
    // A bare component that does nothing itself; it is there to own the routine while the frames
    // run.
    struct Host : engine::Component {};
    auto& component = host.AddComponent<Host>();
    bool done = false;
    // The references are passed as parameters, not captured: captures live in the lambda object,
    // which is gone after this statement, while the suspended routine still needs them.
    component.StartRoutine([](BotSearch& s, bool& d) -> engine::Routine {
      co_await FindLevelWithBot(s);
      d = true;
    }(search, done));
    EXPECT_TRUE(play.StepUntil([&done] { return done; }, 5));
    return search;
  }
};

TEST_F(Bots, EveryVersusLevelShipsRecordingsOfItsOwn) {
  for (const WorldData& world : gm().versusWorlds)
    for (const LevelData& level : world.Levels) {
      // A recording found under a level's id must also carry that id inside, or a replay would
      // belong to another course.
      const auto recordings = LoadBotRecordings(level.id);
      EXPECT_GE(recordings.size(), 3u) << level.name;
      for (const MatchTrackingData& m : recordings) EXPECT_EQ(m.levelId, level.id);
    }
  EXPECT_TRUE(LoadBotRecordings("../../content").empty()) << "an id never leaves the folder";
  EXPECT_FALSE(PickBotRecording("no-such-level-000000000").has_value());
}

TEST_F(Bots, TheSearchTriesEachLevelOnceAndEndsWhenNoneHasARecording) {
  std::vector<LevelData> levels = gm().versusWorlds.at(0).Levels;
  // Ids without recordings make every level a miss, so the count of tries has to end at the length
  // of the list.
  for (size_t i = 0; i < levels.size(); ++i) levels[i].id = "unrecorded" + std::to_string(i);
  gm().versusWorlds.at(0).Levels = levels;
  const BotSearch none = Search();
  EXPECT_FALSE(none.playerWasFound);
  EXPECT_EQ(none.levelsTried, static_cast<int32_t>(levels.size()));
  EXPECT_EQ(gm().botMatchTrackingData, nullptr);

  // One recorded level among them is the one found, whatever the order.
  const LevelData recorded = gm().versusWorlds.at(1).Levels.at(0);
  levels.back() = recorded;
  gm().versusWorlds.at(0).Levels = levels;
  const BotSearch one = Search();
  ASSERT_TRUE(one.playerWasFound);
  // The index counts within world 0's list, where the level now stands last, not within world 1,
  // where it was first.
  EXPECT_EQ(gm().currentLevelRelative, static_cast<int32_t>(levels.size() - 1));
  ASSERT_NE(gm().botMatchTrackingData, nullptr);
  EXPECT_EQ(gm().botMatchTrackingData->levelId, recorded.id);
}

TEST_F(Bots, TutorialBattlesAreT1ThenT2WithTheTutorialClub) {
  for (int32_t played : {0, 1}) {
    gm().playerData.battlesPlayed = played;
    // Cleared on each pass so that the second battle cannot succeed on the match left by the
    // first.
    gm().botMatchTrackingData = nullptr;
    ASSERT_TRUE(SetTutorialBattle(gm())) << played;
    const std::optional<LevelData> level = LoadTutorialLevel(played + 1);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(gm().tutorialVersusLevelData.id, level->id);
    ASSERT_NE(gm().botMatchTrackingData, nullptr);
    EXPECT_EQ(gm().botMatchTrackingData->levelId, level->id);
    // Whatever club the recording was made with.
    EXPECT_EQ(gm().botMatchTrackingData->clubId, kTutorialOpponentClub);
  }
  EXPECT_NE(LoadTutorialLevel(1)->id, LoadTutorialLevel(2)->id);
  EXPECT_FALSE(LoadTutorialLevel(3).has_value());
  // Two battles played means that both lessons are over, so no tutorial battle is set.
  gm().playerData.battlesPlayed = 2;
  EXPECT_FALSE(SetTutorialBattle(gm()));
}

TEST_F(Bots, ThePathBotWalksItsTwoStrokesAndCountsThem) {
  InstallVersus(*play.game.app);
  // Cell centres lie on half units with y counted up from the bottom row: B is at 3.5, 1.5 and H
  // at 3.5, 4.5, which are the first and last points of the path.
  LevelData level = Course({
      "#######",
      "#..H..#",
      "#.....#",
      "#.....#",
      "#..B..#",
      "#######",
  });
  // Two strokes: up the left side, then across to the hole; type 0 ends a stroke.
  level.easyPath = {{0, {3.5f, 1.5f}}, {1, {1.5f, 2.5f}}, {0, {1.5f, 3.5f}}, {0, {3.5f, 4.5f}}};
  auto bot = std::make_shared<OponentData>();
  bot->name = "Bot";
  bot->isaBot = true;
  gm().currentOponentData = bot;
  play.Start(level, GameModes::VersusMode);
  ASSERT_TRUE(play.StepUntilReady());
  // The wait ends at the first count that is not zero, and that count must already be 2: the
  // strokes show up together at the end, not one by one.
  ASSERT_TRUE(play.StepUntil([] { return InGameSceneManager::Instance->oponentStrokes != 0; }, 30));
  EXPECT_EQ(play.manager().oponentStrokes, 2);
  ASSERT_NE(Ball::remoteBall, nullptr);
  // The opponent's course lies beside the player's, displaced along x only, so the offset is taken
  // off before comparing with the path. The bot's own reach distance is the tolerance, as it need
  // not stop on the exact centre.
  const float offset = play.manager().OpponentOffset();
  EXPECT_NEAR(Ball::remoteBall->position().x - offset, 3.5f, BallAI::kReachDistance);
  EXPECT_NEAR(Ball::remoteBall->position().y, 4.5f, BallAI::kReachDistance);
}

}  // namespace
}  // namespace golf::testing
