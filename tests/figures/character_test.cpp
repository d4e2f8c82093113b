// Character figures and bot-path node markers.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/platform/log.hpp"
#include "play/character.hpp"
#include "tests/support/test_app.hpp"

namespace {

using golf::testing::HeadlessGame;

// Checks two small components on bare objects in an empty scene: a node marker that tints the
// sprite renderer beside it, and a figure that puts a given sprite on its club and logs a line.
TEST(BallNode, PaintsItsThreeColoursAndIgnoresOthers) {
  HeadlessGame g;
  g.Load("T", [](engine::Scene&) {});
  auto& go = engine::CreateObject("node");
  auto& sprite = go.AddComponent<engine::SpriteRenderer>();
  auto& node = go.AddComponent<golf::BallNode>();
  struct Case {
    int index;
    engine::Color expected;
  };
  for (Case c : {Case{0, node.greenColor}, Case{1, node.yellowColor}, Case{2, node.redColor}}) {
    node.SetColor(c.index);
    EXPECT_EQ(sprite.color, c.expected) << c.index;
  }
  // The loop ended on index 2, so red here means that neither call touched the sprite.
  node.SetColor(3);
  node.SetColor(-1);
  EXPECT_EQ(sprite.color, node.redColor) << "other values change nothing";
}

TEST(Character, SetPlayingShowsTheClubAndLogs) {
  HeadlessGame g;
  g.Load("T", [](engine::Scene&) {});
  std::vector<std::string> lines;
  // The listener holds a reference to the local lines, so it is removed by this id before the test
  // returns.
  int id = g.app->logger().AddListener(
      [&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
  auto& figure = engine::CreateObject("figure");
  auto& club =
      engine::CreateObject("club", &figure.transform()).AddComponent<engine::SpriteRenderer>();
  auto& character = figure.AddComponent<golf::Character>();
  // The club is linked by hand, before SetPlaying needs it to show the sprite.
  character.clubRenderer = &club;
  character.SetPlaying(engine::Sprite("art/clubs/putter.png"));
  EXPECT_EQ(club.sprite.assetPath, "art/clubs/putter.png");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Player setted!"), lines.end());
  g.app->logger().RemoveListener(id);
}

}  // namespace
