// The buy window, the sound switch and the desktop keys around the real in-game canvas.
#include <gtest/gtest.h>

#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/text.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/in_game_canvas_extra.hpp"
#include "menus/powerup_buy_window.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

// Starts level 1 for a player with no power-ups and 100 coins, so using a power-up leads to the
// buy window and a price above or below 100 decides whether the purchase goes through.
class InGameCanvasExtraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.MenuReady());
    game.gm().currentLevelInSequence() = 0;
    game.app.LoadScene("InGameScene");
    ASSERT_TRUE(game.LevelReady());
    canvas = CanvasManager::Instance;
    ASSERT_NE(canvas, nullptr);
    buy = PowerupBuyWindow::Instance;
    ASSERT_NE(buy, nullptr);
    extra = canvas->GetComponent<InGameCanvasExtra>();
    ASSERT_NE(extra, nullptr);
  }

  MenuGame game{[](SaveData& s) {
    s.totalPowerupRewinder = 0;
    s.totalPowerupTrajectory = 0;
    s.totalCoins = 100;
  }};
  // These three belong to the loaded scene. After a reload they point at the old one, so a test
  // that loads the level again must fetch them anew.
  CanvasManager* canvas = nullptr;
  PowerupBuyWindow* buy = nullptr;
  InGameCanvasExtra* extra = nullptr;
};

// With a stock of zero the request turns into an offer to buy. The window stops the game through
// the time scale, and closing it sets the scale back to 1.
TEST_F(InGameCanvasExtraTest, WithNoRewindersTheButtonOpensTheBuyWindowAndTheLevelStandsStill) {
  canvas->UseRewinderPowerup();
  ASSERT_TRUE(buy->isOpen());
  EXPECT_EQ(buy->currentBuyPowerup, Powerup::Rewinder);
  EXPECT_EQ(buy->description->term(), "poweruprewinder");
  EXPECT_EQ(engine::Time::timeScale(), 0);
  // Copied before stepping, so the comparison covers the whole 30 frames the window stays open.
  const engine::Vector2 ball = Ball::ball->position();
  game.Step(30);
  EXPECT_EQ(Ball::ball->position(), ball);
  EXPECT_TRUE(buy->isOpen());
  buy->CloseBuyPowerupScreen();
  EXPECT_FALSE(buy->isOpen());
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(InGameCanvasExtraTest, BuyingWithoutEnoughCoinsClosesTheWindowAndChangesNothing) {
  int bought = 0;
  // Counts purchases reported to analytics; a refused one must not be reported.
  MenuHooks().analyticsBuyPowerUp = [&](std::string_view, int32_t, int32_t, int32_t) { ++bought; };
  // Both prices are above the 100 coins owned, so the refusal does not depend on which entry
  // belongs to which power-up.
  buy->powerupCost = {150, 150};
  canvas->UseTrajectoryPowerup();
  ASSERT_TRUE(buy->isOpen());
  // The button itself can be pressed; the refusal comes from the purchase, which closes the window
  // and restarts time just as closing it by hand does.
  ASSERT_TRUE(game.Press("BuyButton"));
  EXPECT_FALSE(buy->isOpen());
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(game.gm().totalCoins(), 100);
  EXPECT_EQ(game.gm().totalPowerupTrajectory(), 0);
  EXPECT_EQ(bought, 0);
  EXPECT_TRUE(canvas->trajectoryPlus->activeSelf());
}

TEST_F(InGameCanvasExtraTest, BuyingTakesThePriceAndGivesFive) {
  int bought = 0;
  MenuHooks().analyticsBuyPowerUp = [&](std::string_view name, int32_t amount, int32_t cost,
                                        int32_t) {
    ++bought;
    EXPECT_EQ(name, "Trajectory");
    EXPECT_EQ(amount, 5);
    EXPECT_EQ(cost, 60);
  };
  // The two prices differ so that a mix-up shows: the trajectory costs the first, 60, leaving 100
  // - 60 = 40 coins.
  buy->powerupCost = {60, 80};
  canvas->UseTrajectoryPowerup();
  ASSERT_TRUE(game.Press("BuyButton"));
  EXPECT_EQ(game.gm().totalCoins(), 40);
  EXPECT_EQ(game.gm().totalPowerupTrajectory(), 5);
  EXPECT_EQ(bought, 1);
  EXPECT_FALSE(canvas->trajectoryPlus->activeSelf()) << "the counts are refreshed";
  EXPECT_EQ(canvas->trajectoryCount->text(), "5");
}

// The stored flag means muted, and the markers follow it in a way that is easy to misread: with
// sound playing the "off" marker is active, and muting shows the "on" marker.
TEST_F(InGameCanvasExtraTest, TheSoundSwitchStoresTheFlagAndIsReadAtStart) {
  const std::string key(InGameCanvasExtra::kSoundKey);
  EXPECT_TRUE(extra->soundOffMarker->activeSelf());
  EXPECT_FALSE(extra->soundOnMarker->activeSelf());
  extra->MuteAudio(true);
  EXPECT_EQ(game.app.prefs().GetString(key), "True");
  EXPECT_FALSE(extra->soundOffMarker->activeSelf());
  EXPECT_TRUE(extra->soundOnMarker->activeSelf());

  // The switch is pressed with the pause screen open, and the two steps give it time to appear.
  canvas->PauseButton();
  game.Step(2);
  ASSERT_TRUE(game.Press("SoundOn"));
  // Pressing it while muted turns the sound back on, so the flag becomes "False".
  EXPECT_EQ(game.app.prefs().GetString(key), "False");
  // Muted again so that the next level has to read the stored flag; with sound on, the markers
  // would look right even if it were ignored.
  extra->MuteAudio(true);

  game.app.LoadScene("InGameScene");
  ASSERT_TRUE(game.LevelReady());
  // The reload built a new canvas, so `extra` no longer stands for the one on screen.
  InGameCanvasExtra* next = CanvasManager::Instance->GetComponent<InGameCanvasExtra>();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->soundOnMarker->activeSelf()) << "a muted player stays muted in the next level";
  EXPECT_FALSE(next->soundOffMarker->activeSelf());
}

TEST_F(InGameCanvasExtraTest, EscapePausesAndResumesAndRRestarts) {
  engine::Input& input = game.app.input();
  // The scripted key is taken up by the frames stepped after it. One key both pauses and resumes,
  // depending on the state it finds.
  input.ScriptKey(engine::Key::Escape);
  game.Step(3);
  EXPECT_TRUE(canvas->pauseScreen->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 0);
  input.ScriptKey(engine::Key::Escape);
  game.Step(3);
  EXPECT_FALSE(canvas->pauseScreen->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1);

  // Taken before R is pressed. The weak reference empties when the old scene manager is destroyed,
  // which shows that the level was really rebuilt and not merely reset.
  engine::Weak<InGameSceneManager> before(InGameSceneManager::Instance);
  input.ScriptKey(engine::Key::R);
  EXPECT_TRUE(game.StepUntil([&] { return !before; }, 3)) << "the level reloads";
  EXPECT_TRUE(game.LevelReady());
}

}  // namespace
}  // namespace golf::testing
