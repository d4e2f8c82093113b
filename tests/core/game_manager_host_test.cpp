/*
 * Runs the game manager inside a headless engine app, through the host component that creates it.
 * The fixture gives the host callbacks that note each call in its own fields, while a log listener
 * collects the text of the lines. One long test walks through a session: start, save, change of
 * scene, repeated connectivity check and destruction. Its stages build on each other, since the
 * manager started first must still be the current one later on.
 */
#include "core/game_manager_host.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/support/test_app.hpp"

namespace golf {
namespace {

struct Marker : engine::Component {};

class GameManagerHostTest : public ::testing::Test {
 protected:
  // The listener captures the fixture, so TearDown has to remove it before the collected lines are
  // destroyed.
  void SetUp() override {
    listener = game.app->logger().AddListener(
        [this](engine::LogLevel, const std::string& text) { lines.push_back(text); });
  }
  void TearDown() override { game.app->logger().RemoveListener(listener); }

  GameManagerHost::Settings Settings() {
    GameManagerHost::Settings s;
    s.assetsDir = GOLF_SOURCE_ASSETS_DIR;
    s.audioManager = [this](engine::GameObject& o) {
      o.AddComponent<Marker>();
      created.push_back("audio");
    };
    s.analyticsManager = [this](engine::GameObject&) { created.push_back("analytics"); };
    s.connectivityCheck = [this] { ++checks; };
    return s;
  }

  testing::HeadlessGame game;
  int listener = 0;
  std::vector<std::string> lines;
  std::vector<std::string> created;
  int checks = 0;
};

TEST_F(GameManagerHostTest, StartsTheManagerWithTheShippedContentAndKeepsIt) {
  game.Load("InitialScene", [this](engine::Scene& scene) {
    scene.CreateObject("GameManagerGod").AddComponent<GameManagerHost>(Settings());
  });
  GameManagerGod* gm = GameManagerGod::Instance;
  ASSERT_NE(gm, nullptr);
  EXPECT_GE(gm->worlds.size(), 3u);
  EXPECT_FALSE(gm->worlds.front().Levels.empty());
  EXPECT_TRUE(gm->loadGameFinalized);
  EXPECT_EQ(created, (std::vector<std::string>{"audio", "analytics"}));
  auto initializing = std::find(lines.begin(), lines.end(), "Initializing GameManager");
  ASSERT_NE(initializing, lines.end());
  ASSERT_NE(initializing + 1, lines.end());
  // The timing line must come directly after the first one. A search with rfind at position 0 is a
  // test for a prefix, needed because the measured time varies.
  EXPECT_EQ(initializing[1].rfind("Time to populate data: ", 0), 0u);
  EXPECT_EQ(checks, 1);

  // Saving goes to the engine's preferences.
  gm->totalCoins() = 4321;
  gm->SavePlayerData();
  EXPECT_NE(game.app->prefs().GetString("SavedData").find("\"totalCoins\":4321"),
            std::string::npos);

  // A second host in the next scene stands down; the first one survives the load.
  game.Load("InGameScene", [this](engine::Scene& scene) {
    scene.CreateObject("GameManagerGod").AddComponent<GameManagerHost>(Settings());
  });
  game.app->Step(2);
  EXPECT_EQ(GameManagerGod::Instance, gm);
  // Still two, so the second host created neither an audio nor an analytics manager.
  EXPECT_EQ(created.size(), 2u);
  EXPECT_NE(engine::Find("AudioManager"), nullptr);

  // The connectivity check repeats every 30 s of real time.
  game.app->StepUntil([this] { return checks >= 2; }, 60 * 40);
  EXPECT_EQ(checks, 2);

  engine::Destroy(*engine::Find("GameManagerGod"));
  // The manager's disappearance is checked only after one more step, which lets the engine carry
  // out the destruction.
  game.app->Step(1);
  EXPECT_EQ(GameManagerGod::Instance, nullptr);
}

}  // namespace
}  // namespace golf
