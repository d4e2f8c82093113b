// The start-up log lines a windowless start can show: the main menu's first frame, once a run.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/platform/input.hpp"
#include "engine/platform/log.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

TEST(StartUp, TheMainMenuTellsOnceWhenItCanFirstBeTouched) {
  MenuGame game;
  std::vector<std::string> lines;
  const int id = game.app.logger().AddListener([&](engine::LogLevel, const std::string& line) {
    if (line.find("after the process started") != std::string::npos) lines.push_back(line);
  });
  ASSERT_TRUE(game.MenuReady());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("Main menu ready [0-9]+ ms after the process "
                                                    "started")))
      << lines[0];

  game.app.LoadSceneImmediate(InitialSceneManager::kSceneName);  // the menu again
  game.Step(5);
  EXPECT_EQ(lines.size(), 1u) << "only the first menu of a run is the start-up";
  game.app.logger().RemoveListener(id);
}

}  // namespace
}  // namespace golf::testing
