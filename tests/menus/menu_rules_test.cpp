// The menus' rules as plain functions: no scene needed.
#include <gtest/gtest.h>

#include <vector>

#include "menus/explore_window.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/loading_scene.hpp"
#include "menus/menu_button.hpp"
#include "menus/reward_flight.hpp"
#include "menus/universe.hpp"

namespace golf {
namespace {

using WindowType = InitialSceneManager::WindowType;

// A waiting box of either kind wins over the remembered screen. Without one, the last screen is
// read as a window number, and a number outside the range falls back to Explore: 9 and -1 both do.
TEST(MainMenuRules, AnUnopenedBoxAlwaysLandsOnTheShop) {
  struct Case {
    int32_t clubBox, charBox, lastScreen;
    WindowType expected;
  };
  const Case cases[] = {
      {1, 0, 2, WindowType::Shop},     {0, 3, 3, WindowType::Shop},
      {0, 0, 2, WindowType::Explore},  {0, 0, 3, WindowType::Versus},
      {0, 0, 5, WindowType::Settings}, {0, 0, 0, WindowType::Shop},
      {0, 0, 9, WindowType::Explore},  {0, 0, -1, WindowType::Explore},  // names no window
  };
  for (const Case& c : cases) {
    SaveData player;
    player.clubBox = c.clubBox;
    player.charBox = c.charBox;
    EXPECT_EQ(InitialSceneManager::StartWindow(player, c.lastScreen), c.expected)
        << c.clubBox << " club boxes, " << c.charBox << " character boxes, last " << c.lastScreen;
  }
}

TEST(MainMenuRules, OnlyTheVersusAndExploreWindowsChangeTheMode) {
  // Every window is tried from three starting modes, so a window that should keep the mode cannot
  // pass by returning one fixed value.
  for (GameModes before : {GameModes::EditorMode, GameModes::ExploreMode, GameModes::VersusMode}) {
    EXPECT_EQ(InitialSceneManager::ModeForWindow(WindowType::Versus, before),
              GameModes::VersusMode);
    EXPECT_EQ(InitialSceneManager::ModeForWindow(WindowType::Explore, before),
              GameModes::ExploreMode);
    for (WindowType kept :
         {WindowType::Shop, WindowType::Customize, WindowType::Leaderboards, WindowType::Settings})
      EXPECT_EQ(InitialSceneManager::ModeForWindow(kept, before), before);
  }
}

// NextScene both returns the scene to load and may rewrite the remembered screen through its last
// argument. The early lesson steps override a request for the menu, the versus step keeps the menu
// but moves the screen to 3, and with no step the request stands, an empty one meaning the menu.
TEST(LoadingRules, TheTutorialDecidesWhereTheLoadingSceneGoes) {
  struct Case {
    std::optional<TutorialStep> step;
    const char* requested;
    const char* expected;
    int32_t lastScreenAfter;
  };
  const Case cases[] = {
      {TutorialStep::NumberOfStrokes, "InitialScene", "InGameScene", 2},  // straight into a level
      {TutorialStep::ChooseAvatar, "InitialScene", "InGameScene", 2},
      {TutorialStep::EndSoloTraining, "InitialScene", "InGameScene", 2},
      {TutorialStep::VersusMode, "InitialScene", "InitialScene", 3},  // back to the battles
      {TutorialStep::UseTrajectoryPowerUp, "InitialScene", "InitialScene", 2},
      {std::nullopt, "InGameScene", "InGameScene", 2},
      {std::nullopt, "", "InitialScene", 2},
  };
  for (const Case& c : cases) {
    // Declared inside the loop because NextScene can change it; shared between cases, the 3 left
    // by the versus step would leak into the next one.
    int32_t lastScreen = 2;
    // An absent step is printed as -1 in the failure message.
    EXPECT_EQ(LoadingSceneManager::NextScene(c.step, c.requested, lastScreen), c.expected)
        << "step " << (c.step ? static_cast<int>(*c.step) : -1);
    EXPECT_EQ(lastScreen, c.lastScreenAfter);
  }
}

TEST(ExploreRules, LevelButtonLooks) {
  using Look = ExploreLevelButton::Look;
  // The expected look lists the button, par and coin sprites, the number colour, the two flags and
  // the clip. A sprite of -1 means no mark. A mark reached alone uses sprite 0, while par and coin
  // together both use sprite 1 and raise the button to 3.
  struct Case {
    int32_t state;
    bool par, coin;
    Look expected;
  };
  const Case cases[] = {
      {2, true, true, {3, 1, 1, 2, true, true, "Idle"}},
      {2, false, true, {2, -1, 0, 1, true, true, "Idle"}},  // only the coin
      {2, true, false, {2, 0, -1, 1, true, true, "Idle"}},  // only par
      {2, false, false, {2, -1, -1, 1, true, true, "Idle"}},
      {1, false, false, {1, -1, -1, 0, true, true, "ColorShift"}},
      {1, true, true, {1, -1, -1, 0, true, true, "ColorShift"}},  // not yet completed: no marks
      {0, false, false, {0, -1, -1, 0, false, false, "EmptyState"}},
  };
  for (const Case& c : cases) {
    // Compared field by field, so a failure names the part that is wrong.
    const Look look = ExploreLevelButton::LookFor(c.state, c.par, c.coin);
    EXPECT_EQ(look.buttonSprite, c.expected.buttonSprite) << c.state << c.par << c.coin;
    EXPECT_EQ(look.parSprite, c.expected.parSprite) << c.state << c.par << c.coin;
    EXPECT_EQ(look.coinSprite, c.expected.coinSprite) << c.state << c.par << c.coin;
    EXPECT_EQ(look.numberColor, c.expected.numberColor) << c.state << c.par << c.coin;
    EXPECT_EQ(look.showNumber, c.expected.showNumber);
    EXPECT_EQ(look.interactable, c.expected.interactable);
    // Compares the characters; comparing the pointers would test where the strings are stored.
    EXPECT_STREQ(look.clip, c.expected.clip);
  }
}

TEST(ExploreRules, FirstLevelsAndTheGlide) {
  // The first world's opening level needs no condition, while a later world depends on the flag
  // passed in.
  EXPECT_TRUE(ExploreGroup::FirstLevelOpens(0, false));
  EXPECT_FALSE(ExploreGroup::FirstLevelOpens(1, false));
  EXPECT_TRUE(ExploreGroup::FirstLevelOpens(1, true));
  EXPECT_FLOAT_EQ(ExploreGroup::RowX(2), -21.25f);
  // The sign of the direction picks the starting speed, and the two speeds are not mirror images.
  EXPECT_EQ(ExploreGroup::GlideStartSpeed(-1), -60);
  EXPECT_EQ(ExploreGroup::GlideStartSpeed(1), 50);
  // The background eases from the starting speed to 5 as the row arrives.
  EXPECT_FLOAT_EQ(ExploreGroup::GlideSpeed(50, 10, 10), 50);
  // The speed is 5 plus the share of the way still to go times the difference from the start: 5 +
  // (50 - 5) * 5 / 10 = 27.5. With nothing left to go it is 5, whichever sign it started with.
  EXPECT_FLOAT_EQ(ExploreGroup::GlideSpeed(50, 5, 10), 27.5f);
  EXPECT_FLOAT_EQ(ExploreGroup::GlideSpeed(-60, 0, 10), 5);
}

TEST(RewardFlightRules, IconsShareTheStartPointsInRuns) {
  // The split is uneven and favours the earlier points: ten icons make runs of 7 and 3 from two
  // points, and of 5, 3 and 2 from three. Icons of one point stay next to each other.
  const std::vector<int32_t> tenFromTwo = CoinsMovimentGroup::StartPointOfEachIcon(10, 2);
  EXPECT_EQ(tenFromTwo, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
  const std::vector<int32_t> tenFromThree = CoinsMovimentGroup::StartPointOfEachIcon(10, 3);
  EXPECT_EQ(tenFromThree, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 2, 2}));
  // More start points than icons never points past the last one.
  for (int32_t b : CoinsMovimentGroup::StartPointOfEachIcon(3, 5)) EXPECT_LT(b, 5);
  EXPECT_EQ(CoinsMovimentGroup::StartPointOfEachIcon(4, 1), (std::vector<int32_t>{0, 0, 0, 0}));
}

// Fractions are cut off, not rounded: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 37.
// The last arrival must give exactly 100, because the counter reaches the full total only there.
TEST(RewardFlightRules, PercentagesAreWholeNumbersEndingAtExactlyOneHundred) {
  std::vector<float> shares;
  for (int32_t arrived = 1; arrived <= 8; ++arrived)
    shares.push_back(CoinsMovimentGroup::ArrivalPercentage(arrived, 8));
  EXPECT_EQ(shares, (std::vector<float>{12, 25, 37, 50, 62, 75, 87, 100}));
  // The counter starts at the old total and ends at the new one.
  EXPECT_EQ(CountUpValue(500, 300, 0), 200);
  EXPECT_EQ(CountUpValue(500, 300, 12), 236);
  EXPECT_EQ(CountUpValue(500, 300, 100), 500);
}

TEST(MenuButtonRules, GrowingEndsExactlyAtTheTallestAndGreen) {
  const engine::Color green{0.2f, 0.8f, 0.4f, 1};
  MenuButton::Look look{150, {0.3f, 0.2f, 0.7f, 1}};
  int frames = 0;
  // StepTowards returns true on the step that arrives, so the body sees unfinished steps alone.
  // The cap of 100 turns a look that never arrives into a failure instead of an endless loop.
  while (!MenuButton::StepTowards(look, 196, green, 8, 1.0f / 60) && frames < 100) {
    ++frames;
    EXPECT_LE(look.height, 196);
    // The colour may equal the target only on arrival, so the button cannot turn fully green
    // before it is at full height.
    EXPECT_NE(look.color, green);
  }
  // Five steps reach 150 + 5 * 8 = 190. The sixth would make 198 and is held at 196.
  EXPECT_EQ(frames, 5);  // 46 units at 8 a frame: the sixth step arrives
  EXPECT_EQ(look.height, 196);
  EXPECT_EQ(look.color, green);
  // Shrinking the same way lands on the shortest.
  while (!MenuButton::StepTowards(look, 150, {0.3f, 0.2f, 0.7f, 1}, 8, 1.0f / 60)) {
  }
  // Downwards the last step would pass the target as well, from 156 to 148, and is held at 150.
  EXPECT_EQ(look.height, 150);
}

TEST(UniverseRules, TheOffsetDriftsAndStartsOverAtOne) {
  engine::Vector2 offset;
  // The drift is subtracted, scaled by the last argument: 0 - 0.0002 * 0.5 = -0.0001. A negative
  // factor therefore moves the offset forwards.
  offset = Universe::Step(offset, {0.0002f, 0}, 0.5f);
  EXPECT_FLOAT_EQ(offset.x, -0.0001f);  // at rest the picture drifts the other way
  offset = Universe::Step({0.99f, 0}, {0.0002f, 0}, -60);
  // The offset goes back to 0 and does not carry the 0.002 it overshot by.
  EXPECT_EQ(offset, (engine::Vector2{0, 0}));  // 0.99 + 0.012 reached 1
  offset = Universe::Step({0.5f, 0.25f}, {0.0002f, 0}, -60);
  // 0.5 + 0.0002 * 60 = 0.512, while y has no drift and keeps its value.
  EXPECT_FLOAT_EQ(offset.x, 0.512f);
  EXPECT_FLOAT_EQ(offset.y, 0.25f);
}

}  // namespace
}  // namespace golf
