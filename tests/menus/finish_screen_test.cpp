// The finish-level screen at the end of a real level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/quest_type.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas_extra.hpp"
#include "menus/reward_flight.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

using Goal = FinishLevelCanvas::Goal;

// Level 1 of the first world, its result decided by hand when it is over.
class FinishScreenTest : public ::testing::Test {
 protected:
  // Runs after the game has reached the menu, so this sink replaces the one already installed.
  // Reports arrive as value then type and are kept the other way round, type first, which is the
  // order Reported unpacks.
  void SetUp() override {
    ASSERT_TRUE(game.MenuReady());
    // In place of the game's quest manager, which takes the hook when the game starts.
    SetQuestSink([this](int32_t value, QuestType type) { quests.emplace_back(type, value); });
  }
  // The sink holds this fixture's address. Members are destroyed in reverse order, so `quests`
  // goes before `game`, and a report made while the game shuts down would write to a dead vector
  // unless the sink is emptied here.
  void TearDown() override { SetQuestSink({}); }

  // Looks the record up on each call and hands out a reference, so a test can write a history into
  // it before Finish and read what the level stored afterwards.
  SavedLevelData& Saved() { return *game.gm().GetSavedLevelData(game.gm().worlds[0].Levels[0], 0); }

  // Opens level 1, then finishes it with `strokes` strokes and `collected` of `coins` coins.
  void Finish(int32_t strokes, int32_t coins, int32_t collected) {
    // Both indices count from zero and must name the same level as Saved() and the par lookups in
    // the tests, otherwise the stored record and the played level would differ.
    game.gm().currentLevelInSequence() = 0;
    game.gm().CurrentWorldIndex(0);
    // At once: a level played before would otherwise look ready until the new one is loaded.
    game.app.LoadSceneImmediate("InGameScene");
    // An ASSERT returns from the enclosing function, so this helper has to be void. The scene
    // manager is dereferenced next and needs the level to be loaded.
    ASSERT_TRUE(game.LevelReady());
    InGameSceneManager& m = *InGameSceneManager::Instance;
    // No ball is hit: these three counts are the whole result, written over whatever the loaded
    // level had set.
    m.strokes = strokes;
    m.coinsInScene = coins;
    m.collectedCoins = collected;
    // Read before the level is ended, because ending it adds the payout to the total at once.
    // Taken any later, the figure would already contain the reward.
    coinsBefore = game.gm().totalCoins();
    finish = FinishLevelCanvas::Instance;
    ASSERT_NE(finish, nullptr) << "the canvas is extended with the finish screen";
    // Swapped in before the screen starts, so the first goal's sound is caught too.
    finish->playEvent = [this](const std::string& path) { sounds.push_back(path); };
    // Drops reports made while loading, or by an earlier Finish in the same test, so that Reported
    // counts this result alone.
    quests.clear();
    m.WhatToDoToNextScene(false);
    ASSERT_TRUE(finish->showing());
  }
  // False means the bars had not finished within the limit, so tests wrap the call in ASSERT_TRUE
  // instead of reading a half-run screen.
  bool SequenceDone() {
    return game.StepUntil([&] { return finish->sequenceDone(); }, 10);
  }
  // A missing flight group counts as not done. An idle group passes, so tests wait for
  // SequenceDone first; otherwise this could succeed before the flight had begun.
  bool FlightDone() {
    return game.StepUntil(
        [] {
          return CoinsMovimentGroup::Instance != nullptr &&
                 !CoinsMovimentGroup::Instance->IsShowing();
        },
        10);
  }
  // Bar 0 is completing the level, bar 1 is par and bar 2 is the coins.
  engine::Color BarColor(int bar) {
    return finish->bars[static_cast<size_t>(bar)].background->color;
  }
  // Takes the expected colour from the canvas's own palette, so the tests check which state a bar
  // was given and survive a change of colours.
  engine::Color GoalColor(Goal goal) { return finish->barColors[static_cast<size_t>(goal)]; }
  // Counts reports by type and ignores their values; the comparison adds 1 for a match and 0
  // otherwise.
  int Reported(QuestType type) {
    int n = 0;
    for (auto& [t, v] : quests) n += t == type;
    return n;
  }

  MenuGame game;
  // Belongs to the loaded scene, not to the fixture. Finish loads the scene again and must fetch
  // the pointer anew each time.
  FinishLevelCanvas* finish = nullptr;
  // Payouts are checked relative to this, so the tests do not depend on how many coins a new
  // player owns.
  int32_t coinsBefore = 0;
  std::vector<std::string> sounds;
  std::vector<std::pair<QuestType, int32_t>> quests;
};

// Three goals reached for the first time pay 100 each: completion, par and coins make 300.
TEST_F(FinishScreenTest, AFirstCompletionAtParWithEveryCoinPaysThreeHundred) {
  // Par comes from the level data, so the test holds if the course is rebalanced. Strokes equal to
  // par already count as reaching it.
  const int32_t par = game.gm().worlds[0].Levels[0].par;
  Finish(par, 2, 2);
  ASSERT_TRUE(SequenceDone());
  for (int bar = 0; bar < 3; ++bar) EXPECT_EQ(BarColor(bar), GoalColor(Goal::AchievedNow)) << bar;
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 300);
  // The full 300 is in the total here, before the flight has been waited for; the flight only
  // moves the label.
  EXPECT_EQ(game.gm().totalCoins(), coinsBefore + 300);
  EXPECT_EQ(sounds, (std::vector<std::string>{"event:/SFX/Gameplay/GoalComplete1",
                                              "event:/SFX/Gameplay/GoalComplete2",
                                              "event:/SFX/Gameplay/GoalComplete3"}));
  EXPECT_EQ(Reported(QuestType::CompleteLevel), 1);
  EXPECT_EQ(Reported(QuestType::PlatineLevels), 1);
  EXPECT_EQ(finish->bars[1].title->text(), std::to_string(par) + " " + engine::Loc::Get("winpar"));

  // The counter counts up as the coins land, then shows the exact total.
  std::vector<int> shown;
  // Samples the label after the bars and until the flight ends. The first sample must still be the
  // old total, so nothing may wait for the flight before this point.
  game.StepUntil(
      [&] {
        shown.push_back(std::stoi(finish->coinLabel->text()));
        return !CoinsMovimentGroup::Instance->IsShowing();
      },
      10);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), coinsBefore);
  // Equal neighbours are allowed, since the label stands still between two arrivals; a step
  // backwards is not.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(finish->coinLabel->text(), std::to_string(coinsBefore + 300));
  EXPECT_EQ(Saved().levelState, 2);
  EXPECT_TRUE(Saved().gotPar);
  EXPECT_TRUE(Saved().collectedCoins);
}

TEST_F(FinishScreenTest, ReplayingAFullyAchievedLevelPaysNothing) {
  // The braces fill the id, the level state, the coins flag and then the par flag. The id is read
  // from the old record so that it still names this level.
  Saved() = {Saved().levelID, 2, true, true};
  // One stroke and both coins meet all three goals again, so the missing payout comes from the
  // history and not from a poor result.
  Finish(1, 2, 2);
  ASSERT_TRUE(SequenceDone());
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(BarColor(bar), GoalColor(Goal::AchievedBefore)) << bar;
    EXPECT_EQ(finish->bars[static_cast<size_t>(bar)].info->text(), engine::Loc::Get("collected"));
  }
  // Waiting for the flight first means a late payment would still show up in the total.
  ASSERT_TRUE(FlightDone());
  EXPECT_EQ(game.gm().totalCoins(), coinsBefore);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Reported(QuestType::CompleteLevel), 0);
  EXPECT_EQ(Reported(QuestType::PlatineLevels), 0);
}

TEST_F(FinishScreenTest, ParForTheFirstTimeOnACompletedLevelPaysOnlyThePar) {
  Saved() = {Saved().levelID, 2, true, false};  // coins collected before, par never reached
  const int32_t par = game.gm().worlds[0].Levels[0].par;
  // No coins are picked up in this run, yet bar 2 shows as achieved before, because the stored
  // flag decides it.
  Finish(par, 0, 0);
  ASSERT_TRUE(SequenceDone());
  EXPECT_EQ(BarColor(0), GoalColor(Goal::AchievedBefore));
  EXPECT_EQ(BarColor(1), GoalColor(Goal::AchievedNow));
  EXPECT_EQ(BarColor(2), GoalColor(Goal::AchievedBefore));
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 100);
  // The number in the sound's name counts newly reached goals, not bars: par sits on bar 1 but is
  // the first new goal here, so it plays the first sound.
  EXPECT_EQ(sounds, (std::vector<std::string>{"event:/SFX/Gameplay/GoalComplete1"}));
  EXPECT_EQ(Reported(QuestType::PlatineLevels), 1) << "par and coins are now both in";
  ASSERT_TRUE(FlightDone());
  EXPECT_EQ(game.gm().totalCoins(), coinsBefore + 100);
  EXPECT_TRUE(Saved().gotPar);
}

TEST_F(FinishScreenTest, MissedGoalsAreGreyAndPayNothing) {
  const int32_t par = game.gm().worlds[0].Levels[0].par;
  // One stroke over par is the narrowest miss, and 1 of 3 coins shows that a partial collection
  // earns neither pay nor the stored flag.
  Finish(par + 1, 3, 1);
  ASSERT_TRUE(SequenceDone());
  EXPECT_EQ(BarColor(0), GoalColor(Goal::AchievedNow));
  EXPECT_EQ(BarColor(1), GoalColor(Goal::NotAchieved));
  EXPECT_EQ(BarColor(2), GoalColor(Goal::NotAchieved));
  const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(finish->bars[1].coinImage->color, grey);
  EXPECT_EQ(finish->bars[2].coinAmount->color, grey);
  // Completion alone pays: 100 + 0 + 0.
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 100);
  EXPECT_EQ(Reported(QuestType::PlatineLevels), 0);
  EXPECT_FALSE(Saved().gotPar);
  EXPECT_FALSE(Saved().collectedCoins);
}

// The result is stored as soon as the level is done, so leaving during the bars loses nothing;
// the screen then only shows it: the counter starts from the coins before the result, and the
// buttons come once the bars have run.
TEST_F(FinishScreenTest, TheResultIsStoredAtOnceAndTheButtonsComeAfterTheBars) {
  // A course without coins counts as having its coin goal met, so this result reaches all three
  // goals and is worth 300.
  Finish(1, 0, 0);
  // Parses the saved text from the preferences instead of asking the live manager, which proves
  // the result was written out and not just held in memory.
  auto stored = [&] {
    return SaveData::FromJson(
        game.app.prefs().GetString(std::string(GameManagerGod::kSavedDataKey)));
  };
  // Nothing has been stepped since Finish ended the level, so the record can hold the result only
  // if it was saved within that call.
  auto record = stored();
  ASSERT_TRUE(record) << record.error;
  EXPECT_EQ(record.value->totalCoins, coinsBefore + 300) << "the three goals' coins";
  // Starts at a value no case expects, so a level missing from the record fails the check below.
  int storedState = -1;
  for (const SavedWorldData& w : record.value->playerSavedExploreWorldData)
    for (const SavedLevelData& l : w.levels)
      if (l.levelID == Saved().levelID) storedState = l.levelState;
  EXPECT_EQ(storedState, 2);

  int framesWithButtons = 0;
  int framesCountingBefore = 0;
  bool sawBarsUnfinished = false;
  game.StepUntil(
      [&] {
        // One visible button is enough to count, so a button that came up early on its own would
        // be caught by the sequenceDone check.
        const bool buttons = finish->nextButton->gameObject().activeSelf() ||
                             finish->retryButton->gameObject().activeSelf() ||
                             finish->homeButton->gameObject().activeSelf();
        if (!buttons) {
          sawBarsUnfinished = true;
          // The label is compared once it and its parents are active; before that its text is not
          // on screen.
          if (finish->coinLabel->gameObject().activeInHierarchy()) {
            EXPECT_EQ(finish->coinLabel->text(), std::to_string(coinsBefore));
            ++framesCountingBefore;
          }
        } else {
          ++framesWithButtons;
          EXPECT_TRUE(finish->sequenceDone());
          EXPECT_TRUE(finish->bars[2].group->activeSelf());
        }
        // Runs on until a third frame with buttons, so the state is checked beyond the moment they
        // appear.
        return framesWithButtons > 2;
      },
      10);
  EXPECT_TRUE(sawBarsUnfinished);
  // Without this the label check inside the loop could have been skipped on every frame and the
  // test would still pass.
  EXPECT_GT(framesCountingBefore, 0);
  EXPECT_GT(framesWithButtons, 2);
  EXPECT_EQ(game.gm().totalCoins(), coinsBefore + 300) << "shown, not paid a second time";
}

TEST_F(FinishScreenTest, ItTellsTheStrokesTakenAndWhenTheCourseHasNoCoins) {
  struct Case {
    int32_t strokes, coins, collected;
    const char* strokesText;
    const char* coinsTitle;
    const char* coinsInfo;  // after the flight
  };
  const Case cases[] = {
      {1, 0, 0, "Hole in one!", "No coins on this course", "Bonus collected!"},
      {3, 2, 2, "Holed in 3 strokes", "Collect every coin", "Collected!"},
      {12, 2, 1, "Holed in 12 strokes", "Collect every coin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strokesText);
    // Wipes what the previous case stored. After the first case the coins flag is set, and the
    // second would otherwise show its coins as collected before.
    Saved() = {Saved().levelID, 1, false, false};  // each case a first completion
    Finish(c.strokes, c.coins, c.collected);
    ASSERT_TRUE(SequenceDone());
    // The info text is compared in its final form, which is there once the coins have landed.
    ASSERT_TRUE(FlightDone());
    EXPECT_EQ(finish->strokesTaken->text(), c.strokesText);
    EXPECT_EQ(finish->bars[FinishLevelCanvas::kCoins].title->text(), c.coinsTitle);
    EXPECT_EQ(finish->bars[FinishLevelCanvas::kCoins].info->text(), c.coinsInfo);
  }
  // Seen again later, a course without coins still says so.
  Saved().collectedCoins = true;
  // The last case left the coins goal missed, so the flag set above makes this bar count as
  // achieved before. The text for a course without coins must win over the ordinary one for a
  // collected goal.
  Finish(2, 0, 0);
  ASSERT_TRUE(SequenceDone());
  EXPECT_EQ(finish->bars[FinishLevelCanvas::kCoins].info->text(), "Bonus collected!");
}

TEST_F(FinishScreenTest, HomeWaitsForTheEndOfTheSoloLessons) {
  // Set before the level ends, so the step is already in place when the screen decides which
  // buttons to show.
  game.gm().currentTutorialStep(TutorialStep::EndSoloTraining);
  Finish(1, 0, 0);
  ASSERT_TRUE(SequenceDone());
  EXPECT_TRUE(finish->nextButton->gameObject().activeSelf());
  EXPECT_TRUE(finish->retryButton->gameObject().activeSelf());
  EXPECT_FALSE(finish->homeButton->gameObject().activeSelf());
}

TEST_F(FinishScreenTest, ASecondFlightDuringAFlightIsDropped) {
  Finish(1, 0, 0);
  ASSERT_TRUE(SequenceDone());
  // The screen's own flight has to be over, or the first ShowCoins below would itself be the one
  // dropped.
  ASSERT_TRUE(FlightDone());
  CoinsMovimentGroup& flight = *CoinsMovimentGroup::Instance;
  auto& from = *finish->bars[0].group->GetComponent<engine::ui::RectTransform>();
  std::vector<float> first;
  int firstEnds = 0, secondEnds = 0, secondArrivals = 0;
  // Both calls are made without a step between them, so the first flight is certain to be under
  // way when the second is asked for.
  flight.ShowCoins(
      CoinGroupType::Diamond, from, *finish->coinTarget, 1,
      [&](int32_t, float p) { first.push_back(p); }, [&] { ++firstEnds; });
  flight.ShowCoins(
      CoinGroupType::Coin, from, *finish->coinTarget, 1, [&](int32_t, float) { ++secondArrivals; },
      [&] { ++secondEnds; });
  ASSERT_TRUE(FlightDone());
  EXPECT_EQ(firstEnds, 1);
  // The dropped request is not queued: neither its arrival nor its end callback runs, so a caller
  // must not rely on the end callback to carry on.
  EXPECT_EQ(secondEnds, 0);
  EXPECT_EQ(secondArrivals, 0);
  // The amount is 1, yet there is one arrival call for each icon in the group; the callback's
  // second argument tells the progress.
  ASSERT_EQ(first.size(), flight.coins.size()) << "every icon flies, whatever the amount";
  EXPECT_EQ(first.back(), 100);
}

}  // namespace
}  // namespace golf::testing
