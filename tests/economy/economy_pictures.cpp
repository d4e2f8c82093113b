// Every economy screen in each language, as a player sees it: no text shown may fall back to a
// missing term. With GOLF_SCREENSHOT_DIR set, the screens are drawn and kept there as pictures.
#include <gtest/gtest.h>

#include "economy/box_screens.hpp"
#include "economy/roulet_canvas.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/text.hpp"
#include "tests/economy/economy_screens.hpp"

namespace golf::testing {
namespace {

// Walks through the customise window, shop, boxes, roulette and quests once per language. At each
// stop the shoot helper reads the visible texts, and a log listener collects complaints about
// missing terms, which must be none at the end. The order matters, since each stop starts from the
// screen the one before left open.
class EconomyPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(EconomyPictures, EveryScreenDrawsWithEveryTextInTheLanguage) {
  const std::string lang = GetParam();
  const std::filesystem::path dir = ShotDir();
  engine::AppOptions options;
  options.windowWidth = 720;
  options.windowHeight = 1280;
  options.language = lang;
  EconomyGame g(
      [](SaveData& s) {
        Wealthy(s);
        s.trofys = 7;
        s.SetCharacterUnlocked(2);
        s.SetCharacterUnlocked(4);
        s.SetClubLevel(0, 6);
        s.SetClubUnlocked(3);
        s.quests = {QuestData{1, 0, 4}, QuestData{0, 1, 3}, QuestData{5, 0, 7}};
      },
      options);
  // Without a picture folder no renderer is made, and the test still checks the texts.
  if (!dir.empty()) g.app.EnsureRenderer();
  std::vector<std::string> missing;
  const int listener = g.app.logger().AddListener([&](engine::LogLevel, const std::string& line) {
    if (line.find("Missing localisation term") != std::string::npos) missing.push_back(line);
  });
  auto shoot = [&](const std::string& name) {
    g.Step(2);
    // Every text shown reads its term, as drawing would.
    for (engine::GameObject* object : g.app.activeScene().Objects())
      if (object->activeInHierarchy())
        for (engine::ui::Text* text : object->GetComponents<engine::ui::Text>()) text->text();
    if (!dir.empty()) g.app.SaveScreenshot(dir / (name + "_" + lang + ".png"));
  };
  ASSERT_TRUE(g.MenuReady());

  ASSERT_TRUE(g.Open("CustomizeWindowButton"));
  g.Wait(0.5);
  ASSERT_TRUE(g.Press("RightArrow"));
  shoot("customize_golfers");
  ASSERT_TRUE(g.Press("ClubTab"));
  g.Wait(0.5);
  shoot("customize_clubs");

  ASSERT_TRUE(g.Open("ShopWindowButton"));
  g.Wait(1);
  shoot("shop");

  // Made directly instead of bought, so the pictures do not depend on a purchase.
  MakeClubBox();
  g.Wait(0.5);
  shoot("club_box_closed");
  ASSERT_TRUE(g.Press("ClubBox/Dim"));
  g.Wait(3.2);
  shoot("club_box_open");
  g.Press("ClubBox/Dim");
  ASSERT_TRUE(g.StepUntil([] { return engine::Find("ClubBox") == nullptr; }, 5));
  MakeCharBox();
  g.Wait(0.5);
  ASSERT_TRUE(g.Press("CharBox/Dim"));
  // Half a second in catches the animation midway; 2.5 seconds more bring it to its end.
  g.Wait(0.5);
  shoot("char_box_opening");
  g.Wait(2.5);
  shoot("char_box_open");
  g.Press("CharBox/Dim");
  ASSERT_TRUE(g.StepUntil([] { return engine::Find("CharBox") == nullptr; }, 5));

  // The wheel's card is pressed next, so the shop is scrolled to it first.
  ScrollShopToTheEnd();
  ASSERT_TRUE(g.Press("WheelCard"));
  g.Wait(0.5);
  shoot("roulette");
  ASSERT_TRUE(g.Press("RouletCanvas/Screen/Panel/Lever/Knob"));
  g.Wait(1.2);
  shoot("roulette_spinning");
  auto* wheel = g.Find<RouletCanvas>("RouletCanvas");
  ASSERT_NE(wheel, nullptr);
  ASSERT_TRUE(g.StepUntil([&] { return !wheel->spinning(); }, 20));
  g.Wait(2);
  // The spin may have won a box. One tap opens it and another closes it, so the loop goes on until
  // the box is gone.
  for (const char* box : {"CharBox", "ClubBox"})
    while (engine::Find(box) != nullptr) {
      g.Press(std::string(box) + "/Dim");
      g.Wait(3.5);
    }
  // The wheel may have closed by itself by now, so it is looked up again before being closed.
  if (engine::Find("RouletCanvas") != nullptr) wheel->CloseRoulet();

  ASSERT_TRUE(g.Open("ExploreWindowButton"));
  ASSERT_TRUE(g.Press("QuestButton"));
  g.Wait(0.3);
  shoot("quests");

  g.app.logger().RemoveListener(listener);
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first: " << missing.front();
}

// Add a language here to have the full walk run for it.
INSTANTIATE_TEST_SUITE_P(Languages, EconomyPictures, ::testing::Values("en", "pt"));

}  // namespace
}  // namespace golf::testing
