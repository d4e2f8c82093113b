// The world chooser in the real main menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/explore_window.hpp"
#include "menus/universe.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

// Opens the world chooser in the real main menu and checks what its level buttons, planets, locks
// and arrows show. The fixture waits for the menu, presses the explore button and keeps a pointer
// to the window's ExploreGroup, which lives in the scene of the game member. Tests then either
// change the saved data or step between worlds, and read the result from the widgets. A change to
// the saved data shows only after something redraws them: a change of planet, a refresh call or
// reopening the window.
class ExploreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.MenuReady());
    ASSERT_TRUE(game.Press("ExploreWindowButton"));
    explore = game.app.activeScene().Objects().empty()
                  ? nullptr
                  : engine::Find("ExploreWindow")->GetComponent<ExploreGroup>();
    ASSERT_NE(explore, nullptr);
  }

  // Hidden buttons stay in the pool, so the pool's size says nothing about how many are on show;
  // this counts the active ones.
  int ShownButtons() const {
    int shown = 0;
    for (ExploreLevelButton* b : explore->levelButtons) shown += b->gameObject().activeSelf();
    return shown;
  }
  ExploreLevelButton& Button(int k) const {
    return *explore->levelButtons.at(static_cast<size_t>(k));
  }
  std::string Number(int k) const { return Button(k).levelNumber->text(); }

  MenuGame game;
  ExploreGroup* explore = nullptr;
};

TEST_F(ExploreTest, TheFirstWorldOpensAtOnceTheNextOnlyOnceItIsCompleted) {
  EXPECT_EQ(explore->currentWorld, 0);
  EXPECT_EQ(Button(0).levelState, 1);
  EXPECT_TRUE(Button(0).button->interactable());
  EXPECT_EQ(Button(1).levelState, 0);
  EXPECT_FALSE(Button(1).button->interactable());
  // World 1's planet is its own picture in the shade, with a lock: dim, but there to see.
  ASSERT_GE(explore->planetLocks.size(), 2u);
  EXPECT_TRUE(explore->planetLocks[1]->activeSelf());
  const engine::ui::Image& locked = *explore->worldsRenderers.at(1).at(0);
  EXPECT_EQ(locked.sprite, game.gm().worlds[1].worldThumbnail);
  // An untinted white image sums to 3, so a sum under 2 proves the shade, while the floor of 0.3
  // on the darkest channel keeps the picture from going black.
  EXPECT_LT(locked.color.r + locked.color.g + locked.color.b, 2.0f);
  EXPECT_GT(std::min({locked.color.r, locked.color.g, locked.color.b}), 0.3f);

  explore->ChangePLanet(1);
  EXPECT_EQ(explore->currentWorld, 1);
  EXPECT_EQ(Button(0).levelState, 0) << "world 0 is not completed yet";
  EXPECT_EQ(game.gm().GetSavedLevelData(game.gm().worlds[1].Levels[0], 1)->levelState, 0);

  game.gm().GetSavedWorldData(0)->comleted = true;
  // Setting the flag redraws nothing by itself. Leaving world 1 and coming back makes its buttons
  // read the saved data again, and that visit also opens the level in the save.
  explore->ChangePLanet(-1);
  explore->ChangePLanet(1);
  EXPECT_EQ(Button(0).levelState, 1);
  EXPECT_EQ(game.gm().GetSavedLevelData(game.gm().worlds[1].Levels[0], 1)->levelState, 1)
      << "the opening is written into the saved data";
  explore->RefreshPlanets();
  EXPECT_FALSE(explore->planetLocks[1]->activeSelf());
}

TEST_F(ExploreTest, ButtonsArePooledAndNumbersRunOnAcrossWorlds) {
  const int firstWorld = static_cast<int>(game.gm().worlds[0].Levels.size());
  const int secondWorld = static_cast<int>(game.gm().worlds[1].Levels.size());
  // The pooling checks need a smaller second world; otherwise there would be no surplus buttons to
  // hide.
  ASSERT_GT(firstWorld, secondWorld);
  EXPECT_EQ(ShownButtons(), firstWorld);
  EXPECT_EQ(Number(0), "1");

  explore->ChangePLanet(1);
  EXPECT_EQ(ShownButtons(), secondWorld) << "surplus buttons hide";
  EXPECT_EQ(explore->levelButtons.size(), static_cast<size_t>(firstWorld)) << "none made anew";
  EXPECT_EQ(Number(0), "") << "a locked level shows no number";
  game.gm().GetSavedWorldData(0)->comleted = true;
  explore->RefreshButtons();
  // Numbering carries on from the world before: if world 0 had 12 levels, the first button of
  // world 1 would read 13.
  EXPECT_EQ(Number(0), std::to_string(firstWorld + 1));

  // This is the first button that world 1 has no level for, so it is hidden now. Finding the same
  // address after going back proves it was shown again, not replaced.
  ExploreLevelButton* reused = &Button(secondWorld);
  explore->ChangePLanet(-1);
  EXPECT_EQ(ShownButtons(), firstWorld);
  EXPECT_EQ(&Button(secondWorld), reused);
  EXPECT_EQ(explore->levelButtons.size(), static_cast<size_t>(firstWorld));
}

TEST_F(ExploreTest, ButtonsShowTheSavedResults) {
  GameManagerGod& gm = game.gm();
  const auto& levels = gm.worlds[0].Levels;
  auto save = [&](int k, int state, bool par, bool coin) {
    // The pointer leads into the saved data itself, so these writes are what RefreshButtons reads.
    SavedLevelData* s = gm.GetSavedLevelData(levels[static_cast<size_t>(k)], 0);
    s->levelState = state;
    s->gotPar = par;
    s->collectedCoins = coin;
  };
  // State 2 is completed, 1 is open and 0 is locked. The perfect picture needs both par and coins;
  // the next level lacks par and gets the plain completed one. Level 3 is left untouched to stand
  // for a locked level.
  save(0, 2, true, true);
  save(1, 2, false, true);
  save(2, 1, false, false);
  explore->RefreshButtons();
  EXPECT_EQ(Button(0).buttonImage->sprite, "art/ui/level_button_perfect.png");
  EXPECT_TRUE(Button(0).parImage->gameObject().activeSelf());
  EXPECT_TRUE(Button(0).coinImage->gameObject().activeSelf());
  EXPECT_EQ(Button(1).buttonImage->sprite, "art/ui/level_button_completed.png");
  EXPECT_FALSE(Button(1).parImage->gameObject().activeSelf());
  EXPECT_TRUE(Button(1).coinImage->gameObject().activeSelf());
  EXPECT_EQ(Button(2).buttonImage->sprite, "art/ui/level_button_open.png");
  EXPECT_EQ(Button(2).animator->currentState(), "ColorShift");
  EXPECT_EQ(Button(3).buttonImage->sprite, "art/ui/level_button_locked.png");
  EXPECT_EQ(Button(3).animator->currentState(), "EmptyState");
}

TEST_F(ExploreTest, TheQuestsButtonTurnsYellowWhileAQuestWaits) {
  EXPECT_EQ(explore->questPanelBtn->color, explore->green);
  // The hook is answered here in place of real quests. The colour is checked only after the window
  // has been left and opened again, which also has to bring the levels panel back.
  MenuHooks().hasQuestCompleted = [] { return true; };
  explore->ToggleQuestPanel();
  EXPECT_TRUE(explore->questPanel->activeSelf());
  EXPECT_FALSE(explore->levelsPanel->activeSelf());
  ASSERT_TRUE(game.Press("SettingsWindowButton"));
  ASSERT_TRUE(game.Press("ExploreWindowButton"));
  EXPECT_EQ(explore->questPanelBtn->color, explore->yellow);
  EXPECT_FALSE(explore->questPanel->activeSelf()) << "the window opens on its levels";
  EXPECT_TRUE(explore->levelsPanel->activeSelf());
}

TEST_F(ExploreTest, ArrowsStopAtTheEndsAndThePlanetsGlide) {
  const int32_t last = game.gm().WorldsCount() - 1;
  EXPECT_FALSE(explore->leftArrow->activeSelf());
  EXPECT_TRUE(explore->rightArrow->activeSelf());
  ASSERT_NE(Universe::Instance, nullptr);

  explore->ChangePLanet(1);
  EXPECT_EQ(Universe::Instance->vel, 50) << "the space rushes by as the row starts";
  EXPECT_TRUE(game.StepUntil([&] { return !explore->gliding(); }, 5));
  // The glide may end up to kGlideStop short of the planet's exact place, so the check allows that
  // much.
  EXPECT_NEAR(explore->rowX(), ExploreGroup::RowX(1), ExploreGroup::kGlideStop);
  EXPECT_EQ(Universe::Instance->vel, Universe::kRestSpeed);
  EXPECT_TRUE(explore->leftArrow->activeSelf());

  // Starting from world 1, last - 1 steps reach the last world, one more reaches the Community
  // planet and the other two change nothing. With 3 worlds, last is 2 and the loop makes 4 calls.
  // currentWorld stays on the last world throughout the extra steps, and the right arrow goes only
  // on the Community planet.
  for (int i = 0; i < last + 2; ++i) explore->ChangePLanet(1);
  EXPECT_EQ(explore->currentWorld, last) << "the world index is clamped";
  EXPECT_FALSE(explore->rightArrow->activeSelf());
}

}  // namespace
}  // namespace golf::testing
