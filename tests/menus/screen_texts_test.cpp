// Every text the player reads in the main menu's windows, the loading screen, the in-game
// canvas and the finish screen comes from a term that both language tables hold, in both
// languages: no English written in code shows when the game speaks Portuguese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/in_game_canvas.hpp"
#include "menus/menu_views.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/powerup_buy_window.hpp"
#include "menus/window_type.hpp"
#include "tests/menus/menus_fixture.hpp"
#include "tests/support/term_coverage.hpp"

namespace golf::testing {
namespace {

constexpr const char* kLanguages[] = {"en", "pt"};

// The problems of the canvases named, in both languages.
std::vector<std::string> Problems(MenuGame& game, const TermTables& tables,
                                  std::initializer_list<const char*> canvases) {
  std::vector<std::string> problems;
  for (const char* language : kLanguages) {
    EXPECT_TRUE(game.app.localization().SetLanguage(language));
    for (const char* name : canvases) {
      engine::GameObject* root = engine::Find(name);
      if (root == nullptr) {
        problems.push_back(std::string(name) + ": not there");
        continue;
      }
      for (std::string& p : TextsNotFromTerms(*root, tables, language))
        problems.push_back(std::string(language) + " " + p);
    }
  }
  game.app.localization().SetLanguage("en");
  return problems;
}

TEST(ScreenTexts, EveryTextOfTheMenuAndTheLoadingScreenComesFromATermOfBothLanguages) {
  MenuGame game;
  const TermTables tables = TermTables::Load(game.app.assetsDir());
  ASSERT_TRUE(game.MenuReady());
  // Each window once, so that what a window writes when it opens is there.
  for (int32_t w = 0; w < kWindowCount; ++w) {
    InitialSceneManager::Instance->CanSelectWindow(static_cast<WindowType>(w));
    game.Step(2);
  }
  EXPECT_EQ(Problems(game, tables, {"MainCanvas"}), std::vector<std::string>{});

  game.app.LoadSceneImmediate("LoadingScene");
  game.Step(1);
  EXPECT_EQ(Problems(game, tables, {"LoadingCanvas"}), std::vector<std::string>{});
}

TEST(ScreenTexts, EveryTextOfTheInGameCanvasAndTheFinishScreenComesFromATermOfBothLanguages) {
  MenuGame game;
  const TermTables tables = TermTables::Load(game.app.assetsDir());
  ASSERT_TRUE(game.MenuReady());
  game.gm().CurrentWorldIndex(0);
  game.gm().currentLevelInSequence() = 2;
  game.app.LoadSceneImmediate("InGameScene");
  ASSERT_TRUE(game.LevelReady());
  CanvasManager& canvas = *CanvasManager::Instance;
  ASSERT_TRUE(canvas.bannerShowing()) << "the banner with the level's name is up";
  // Everything the canvas writes as the attempt goes: notices, power-ups, the buy window, the
  // test-play and battle variants.
  canvas.ShowLastStroke();
  canvas.ShowEndStroke();
  InGameSceneManager::Instance->PauseGame();
  game.Step(1);
  const char* inGame[] = {"InGameCanvas", "PowerupBuyCanvas"};
  auto check = [&] {
    EXPECT_EQ(Problems(game, tables, {inGame[0], inGame[1]}), std::vector<std::string>{});
  };
  check();
  InGameSceneManager::Instance->ResumeGame();
  for (Powerup p : {Powerup::Rewinder, Powerup::Trajectory}) {
    SCOPED_TRACE(PowerupName(p));
    p == Powerup::Rewinder ? canvas.RewinderFeedback() : canvas.TrajectoryFeedback();
    ASSERT_NE(PowerupBuyWindow::Instance, nullptr);
    PowerupBuyWindow::Instance->SetBuyPowerupScreen(p);
    game.Step(1);
    check();
    PowerupBuyWindow::Instance->CloseBuyPowerupScreen();
  }
  canvas.TestLevelCanvas();
  canvas.BattleCanvas();
  check();

  // The finish screen of a course with coins and of one without.
  for (int32_t coins : {2, 0}) {
    SCOPED_TRACE(coins);
    InGameSceneManager& scene = *InGameSceneManager::Instance;
    scene.strokes = 3;
    scene.coinsInScene = scene.collectedCoins = coins;
    scene.WhatToDoToNextScene(false);
    ASSERT_TRUE(game.StepUntil([] { return FinishLevelCanvas::Instance->sequenceDone(); }, 10));
    game.Step(90);  // the coins' flight, which writes the bars' last words
    EXPECT_EQ(Problems(game, tables, {"FinishLevelCanvas"}), std::vector<std::string>{});
  }

  // The check sees what it is for: an English text written in code fails it in Portuguese.
  canvas.bannerStrokes->SetText(tables.byLanguage.at("en").at("strokes") + " 4");
  ASSERT_TRUE(game.app.localization().SetLanguage("pt"));
  const auto problems = TextsNotFromTerms(*engine::Find("InGameCanvas"), tables, "pt");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("OpeningBanner/Strokes"), std::string::npos) << problems[0];
}

TEST(ScreenTexts, NoLoadingTipEndsWithAWordAloneOnItsLastLine) {
  MenuGame game;
  game.app.LoadSceneImmediate("LoadingScene");
  engine::GameObject* object = engine::Find("Tip");
  ASSERT_NE(object, nullptr);
  engine::ui::Text& tip = *object->GetComponent<engine::ui::Text>();
  // The screen balances the tip it shows.
  const float shownWidth = tip.GetComponent<engine::ui::RectTransform>()->LocalRect().width;
  EXPECT_EQ(tip.Lines(shownWidth).size(), tip.Lines(kLoadingTipWidth).size());
  EXPECT_NE(tip.Lines(shownWidth).back().find(' '), std::string::npos);
  int wrapped = 0;
  for (const char* language : kLanguages) {
    ASSERT_TRUE(game.app.localization().SetLanguage(language));
    for (const char* term : kLoadingTips) {
      SCOPED_TRACE(std::string(language) + " " + term);
      tip.SetTerm(term);
      const size_t linesAtFullWidth = tip.Lines(kLoadingTipWidth).size();
      BalanceLines(tip, kLoadingTipWidth);
      const float width = tip.GetComponent<engine::ui::RectTransform>()->LocalRect().width;
      EXPECT_LE(width, kLoadingTipWidth);
      const std::vector<std::string> lines = tip.Lines(width);
      EXPECT_EQ(lines.size(), linesAtFullWidth) << "no more lines than it needs";
      if (lines.size() < 2) continue;
      ++wrapped;
      EXPECT_NE(lines.back().find(' '), std::string::npos) << lines.back();
    }
  }
  EXPECT_GT(wrapped, 0) << "some tips take two lines, or this checks nothing";
}

TEST(ScreenTexts, ShippedLevelsAreNamedInBothLanguages) {
  MenuGame game;
  const TermTables tables = TermTables::Load(game.app.assetsDir());
  for (const auto* worlds : {&game.gm().worlds, &game.gm().versusWorlds}) {
    for (const WorldData& world : *worlds) {
      for (const LevelData& level : world.Levels) {
        const std::string term = "level_name_" + level.id;
        EXPECT_TRUE(tables.InBoth(term)) << level.name;
        // The English table and the level file name the course alike.
        if (tables.InBoth(term)) {
          EXPECT_EQ(tables.byLanguage.at("en").at(term), level.name);
        }
      }
    }
  }
}

}  // namespace
}  // namespace golf::testing
