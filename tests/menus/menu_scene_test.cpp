// The main menu and the loading scene, started the way the game starts.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "menus/menu_button.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

using WindowType = InitialSceneManager::WindowType;

// Empty slots are skipped before they are dereferenced. Checked together with Showing, a count of
// 1 proves that the previous window was closed.
int ShownWindows(const InitialSceneManager& menu) {
  int shown = 0;
  for (engine::GameObject* w : menu.screenGroup) shown += w != nullptr && w->activeSelf();
  return shown;
}

// The window type doubles as the index into the screen group, so the two must stay in the same
// order.
bool Showing(const InitialSceneManager& menu, WindowType w) {
  return menu.screenGroup[static_cast<size_t>(w)]->activeSelf();
}

// The game begins in the menu scene but is sent to the loading scene until the player's data is
// there. No menu manager exists meanwhile, so code running then must not count on its Instance.
TEST(MainMenu, AColdStartWaitsInTheLoadingSceneForThePlayersData) {
  MenuGame game;
  EXPECT_EQ(game.sceneName(), "InitialScene");
  EXPECT_TRUE(game.InScene("LoadingScene", 2));
  EXPECT_EQ(InitialSceneManager::Instance, nullptr);
  ASSERT_TRUE(game.MenuReady());
  EXPECT_TRUE(game.gm().loadGameFinalized);
  EXPECT_EQ(game.sceneName(), "InitialScene");
}

TEST(MainMenu, APlayerWithAnUnopenedBoxLandsOnTheShop) {
  MenuGame game([](SaveData& s) { s.charBox = 1; });
  // Set before the menu is ready, since the window is chosen as the menu starts. It asks for
  // Explore, so landing on the shop shows that the box outranks it.
  game.gm().lastScreen = static_cast<int32_t>(WindowType::Explore);
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  EXPECT_EQ(menu.currentWindowType, WindowType::Shop);
  EXPECT_TRUE(Showing(menu, WindowType::Shop));
  EXPECT_EQ(ShownWindows(menu), 1);
}

TEST(MainMenu, ANewRunOpensOnTheWorldsWithTheCounters) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  EXPECT_TRUE(Showing(menu, WindowType::Explore));
  EXPECT_EQ(ShownWindows(menu), 1);
  // Checked against the manager's totals, so the starting amounts can change without touching the
  // test.
  EXPECT_EQ(menu.coinsLabel->text(), std::to_string(game.gm().totalCoins()));
  EXPECT_EQ(menu.diamondsLabel->text(), std::to_string(game.gm().totalDiamonds()));
}

TEST(MainMenu, ComingBackTheMenuReopensTheWindowItWasLeftOn) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  for (WindowType left : {WindowType::Settings, WindowType::Versus}) {
    game.gm().lastScreen = static_cast<int32_t>(left);
    // Names where the loading scene should go next; without a tutorial step in the way, that
    // request is followed.
    game.gm().sceneToLoad = "InitialScene";
    game.app.LoadScene("LoadingScene");
    // The loading scene has to be seen first. Otherwise the old menu, still present, could satisfy
    // MenuReady before anything was reloaded.
    ASSERT_TRUE(game.InScene("LoadingScene", 1));
    ASSERT_TRUE(game.MenuReady());
    // Fetched inside the loop because each return builds a new menu.
    InitialSceneManager& menu = *InitialSceneManager::Instance;
    EXPECT_TRUE(Showing(menu, left)) << static_cast<int>(left);
    EXPECT_EQ(ShownWindows(menu), 1);
  }
}

TEST(MainMenu, TheVersusWindowSwitchesToBattlesAndTheShopKeepsTheMode) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  // Starts from the solo mode so that the switch made by the versus window is visible.
  game.gm().gameMode = GameModes::ExploreMode;
  ASSERT_TRUE(game.Press("VersusWindowButton"));
  EXPECT_EQ(game.gm().gameMode, GameModes::VersusMode);
  EXPECT_TRUE(Showing(menu, WindowType::Versus));
  ASSERT_TRUE(game.Press("ShopWindowButton"));
  // The shop must leave the battle mode in place; opening it from battles tells "keeps the mode"
  // apart from "resets to solo".
  EXPECT_EQ(game.gm().gameMode, GameModes::VersusMode);
  EXPECT_TRUE(Showing(menu, WindowType::Shop));
  EXPECT_EQ(ShownWindows(menu), 1);
  ASSERT_TRUE(game.Press("ExploreWindowButton"));
  EXPECT_EQ(game.gm().gameMode, GameModes::ExploreMode);
  EXPECT_EQ(menu.lastOpenedWindow, WindowType::Explore);
}

TEST(MainMenu, TheSelectedButtonGrowsGreenAndTheOthersShrinkPurple) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  ASSERT_TRUE(game.Press("SettingsWindowButton"));
  // Gives the buttons time to finish changing size; the animating check below confirms that they
  // did.
  game.Step(30);
  for (MenuButton* b : menu.menuButtons) {
    const bool selected = b->windowType == WindowType::Settings;
    EXPECT_FALSE(b->animating());
    // Exact equality is possible because the last step of the animation sets the final height and
    // colour outright.
    EXPECT_EQ(b->height(), selected ? b->maxHeight : b->minHeight)
        << static_cast<int>(b->windowType);
    EXPECT_EQ(b->background->color, selected ? b->greenColor : b->purpleColor);
    EXPECT_EQ(b->title->activeSelf(), selected);
  }
}

TEST(MainMenu, LocksFollowTheStartRuleAndAMissingLockPanelIgnoresRequests) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  // These windows have a lock panel, and for this player it starts hidden with the button enabled.
  for (WindowType unlocked : {WindowType::Shop, WindowType::Versus, WindowType::Leaderboards}) {
    MenuButton& b = *menu.menuButtons[static_cast<size_t>(unlocked)];
    ASSERT_NE(b.lockPanel, nullptr);
    EXPECT_FALSE(b.lockPanel->activeSelf());
    EXPECT_TRUE(b.button->interactable());
  }
  // Moves away from the shop first, so the refused press below leaves a window that can be told
  // apart from it.
  ASSERT_TRUE(game.Press("ExploreWindowButton"));
  MenuButton& shop = *menu.menuButtons[static_cast<size_t>(WindowType::Shop)];
  // The argument is the locked state, despite the method's name: true shows the lock panel and
  // disables the button.
  shop.UnlockButton(true);
  EXPECT_TRUE(shop.lockPanel->activeSelf());
  EXPECT_FALSE(shop.button->interactable());
  // The result of the press is left unchecked; what matters is that the window stays the same.
  game.Press("ShopWindowButton");
  EXPECT_EQ(menu.currentWindowType, WindowType::Explore) << "a locked button does not open";

  MenuButton& settings = *menu.menuButtons[static_cast<size_t>(WindowType::Settings)];
  ASSERT_EQ(settings.lockPanel, nullptr);
  // Without a lock panel the request has no effect, so the settings stay reachable even when asked
  // to lock.
  settings.UnlockButton(true);
  EXPECT_TRUE(settings.button->interactable());
}

TEST(MainMenu, BlockCanvasStopsPresses) {
  MenuGame game;
  ASSERT_TRUE(game.MenuReady());
  InitialSceneManager& menu = *InitialSceneManager::Instance;
  menu.BlockCanvas(true);
  // The press is reported as made even though the canvas is blocked, so its result says nothing
  // about the block; the unchanged window does.
  ASSERT_TRUE(game.Press("SettingsWindowButton"));
  EXPECT_NE(menu.currentWindowType, WindowType::Settings);
  menu.BlockCanvas(false);
  // The same press now goes through, which shows that the block stopped it earlier and not the
  // button.
  ASSERT_TRUE(game.Press("SettingsWindowButton"));
  EXPECT_EQ(menu.currentWindowType, WindowType::Settings);
}

TEST(LoadingScene, APlayerInTheFirstLessonsGoesStraightToALevel) {
  // Saved in the middle of the first lessons, so the tutorial takes precedence over the scene
  // asked for.
  MenuGame game([](SaveData& s) { s.currentTutorialStep = 2; });
  EXPECT_TRUE(game.InScene("LoadingScene", 2));
  // The request itself is left as it was; the detour is decided when the loading scene moves on.
  EXPECT_EQ(game.gm().sceneToLoad, "InitialScene") << "the menu was asked for";
  EXPECT_TRUE(game.InScene("InGameScene", 5));
  EXPECT_EQ(InitialSceneManager::Instance, nullptr);
}

TEST(LoadingScene, WaitsWhileAUserRecordIsBeingCreated) {
  bool creating = true;
  MenuGame game;
  // The hook refers to the local flag, so clearing the flag later is enough to let the loading
  // scene go on.
  MenuHooks().creatingUser = [&] { return creating; };
  EXPECT_TRUE(game.InScene("LoadingScene", 2));
  // Far longer than a moment's delay: the scene must stay put for as long as the hook says a
  // record is being created.
  game.Step(180);
  EXPECT_EQ(game.sceneName(), "LoadingScene");
  creating = false;
  EXPECT_TRUE(game.MenuReady(3));
}

}  // namespace
}  // namespace golf::testing
