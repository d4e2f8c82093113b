// A Community world course played from the explore window: a solo level that pays its goal
// coins once, opens nothing in the worlds, keeps its best result on the device, and leads back
// to the Community list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/platform/localization.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/text.hpp"
#include "menus/community_list.hpp"
#include "menus/explore_window.hpp"
#include "menus/finish_level_screen.hpp"
#include "menus/reward_flight.hpp"
#include "online/community_levels.hpp"
#include "online/custom_levels.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "play/community_play.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {
namespace {

using engine::Vector2;

// The first course holes in one with a straight pull back; the community copy is that course.
constexpr Vector2 kHoleInOne{0, -200};

void HoleInOne(MenuGame& g) {
  const Vector2 at = engine::Camera::main()->WorldToScreenPoint(Ball::ball->position());
  engine::Input& input = g.app.input();
  input.ScriptPress(at);
  input.ScriptWait(2);
  for (int i = 1; i <= 6; ++i) {
    input.ScriptMove(at + kHoleInOne * (static_cast<float>(i) / 6));
    input.ScriptWait(1);
  }
  input.ScriptReleaseAt(at + kHoleInOne);
  g.StepUntil([&] { return input.scriptIdle(); }, 5);
}

ExploreGroup& Explore() {
  engine::GameObject* window = engine::Find("ExploreWindow");
  EXPECT_NE(window, nullptr);
  return *window->GetComponent<ExploreGroup>();
}

// Plays the course from the explore window and waits for its finish screen to settle.
FinishLevelCanvas* PlayToTheFinish(MenuGame& g, const LevelData& course) {
  Explore().PlayCommunityLevel(course, 0);
  if (!g.InScene("InGameScene", 5) || !g.LevelReady()) return nullptr;
  EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id, course.id);
  EXPECT_EQ(g.gm().CurrentWorldIndex(), 0) << "in the look of the world it was made for";
  HoleInOne(g);
  FinishLevelCanvas* finish = nullptr;
  const bool settled = g.StepUntil(
      [&] {
        finish = FinishLevelCanvas::Instance;
        return finish != nullptr && finish->sequenceDone() &&
               !CoinsMovimentGroup::Instance->IsShowing();
      },
      20);
  return settled ? finish : nullptr;
}

TEST(CommunityPlay, PaysItsGoalsOnceOpensNothingAndReturnsToTheList) {
  MenuGame g;
  ASSERT_TRUE(g.MenuReady());
  LevelData course = g.gm().worlds[0].Levels[0];
  course.id = "community-putt";
  course.name = "Shared Putt";
  const LevelData second = g.gm().worlds[0].Levels[1];
  const SaveData before = g.gm().playerData;
  const int32_t coins = g.gm().totalCoins();
  g.gm().CurrentWorldIndex(1);  // the world shown; the course is drawn in world 0's look

  FinishLevelCanvas* finish = PlayToTheFinish(g, course);
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->levelTitle->text(), "Shared Putt");
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 300) << "completion, par and coins, first time";
  EXPECT_EQ(g.gm().totalCoins(), coins + 300);
  const community::Best best = community::BestOf(course.id);
  EXPECT_EQ(best.strokes, 1);
  EXPECT_TRUE(best.goals.gotPar);
  EXPECT_TRUE(best.goals.collectedCoins);
  EXPECT_EQ(g.gm().GetSavedLevelData(second, 0)->levelState, 0) << "no world level opens";
  EXPECT_EQ(g.gm().GetSavedLevelData(g.gm().worlds[0].Levels[0], 0)->levelState,
            before.playerSavedExploreWorldData[0].levels[0].levelState)
      << "the built-in course it copies is not completed by it";

  // Next leads back to the menu, on the Community planet; without a database it says so.
  ASSERT_TRUE(g.Press("NextButton"));
  ASSERT_TRUE(g.InScene("InitialScene", 10));
  ASSERT_TRUE(g.MenuReady());
  ExploreGroup& explore = Explore();
  EXPECT_TRUE(explore.onCommunity);
  EXPECT_EQ(CommunityLevelToPlay(), nullptr) << "handed over once";
  EXPECT_EQ(explore.communityList->state(), CommunityList::State::Waiting);
  EXPECT_EQ(explore.communityList->stateText->text(), engine::Loc::Get("community_offline"));
  EXPECT_EQ(g.gm().CurrentWorldIndex(), 1) << "the world shown before";

  // Again: the goals were reached before, so it pays nothing more.
  finish = PlayToTheFinish(g, course);
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->coinsEarnedInThisLevel, 0);
  EXPECT_EQ(g.gm().totalCoins(), coins + 300);
}

TEST(CommunityPlay, ThePlanetAfterTheLastWorldIsTheCommunityAndLeadsBack) {
  MenuGame g;
  ASSERT_TRUE(g.MenuReady());
  ExploreGroup& explore = Explore();
  const int32_t worlds = g.gm().WorldsCount();
  for (int32_t i = 0; i + 1 < worlds; ++i) explore.ChangePLanet(1);
  EXPECT_FALSE(explore.onCommunity);
  ASSERT_TRUE(explore.rightArrow->activeSelf()) << "the last world leads on to the Community";
  explore.ChangePLanet(1);
  EXPECT_TRUE(explore.onCommunity);
  EXPECT_EQ(explore.selectedPlanet, worlds);
  EXPECT_FALSE(explore.rightArrow->activeSelf());
  EXPECT_TRUE(explore.communityPanel->activeSelf());
  EXPECT_FALSE(explore.levelsPanel->activeSelf());
  EXPECT_TRUE(explore.communityTitle->activeSelf());
  explore.ChangePLanet(1);
  EXPECT_TRUE(explore.onCommunity) << "nothing after it";
  explore.ToggleQuestPanel();
  EXPECT_FALSE(explore.communityPanel->activeSelf()) << "the quests take the list's place";
  EXPECT_FALSE(explore.progressPill->activeSelf()) << "nothing under the quests' ribbon";
  explore.ToggleQuestPanel();
  EXPECT_TRUE(explore.communityPanel->activeSelf());
  EXPECT_TRUE(explore.progressPill->activeSelf());
  explore.ChangePLanet(-1);
  EXPECT_FALSE(explore.onCommunity);
  EXPECT_EQ(g.gm().CurrentWorldIndex(), worlds - 1);
  EXPECT_TRUE(explore.levelsPanel->activeSelf());
  EXPECT_FALSE(explore.communityPanel->activeSelf());
}

// The list through the real menu on the embedded database, as the game starts it: approved
// courses newest first, a page at a time, and a tap on Play starts the one tapped. With
// GOLF_SCREENSHOT_DIR set it keeps the list in English and in Portuguese (menu_community.png,
// menu_community_pt.png).
TEST(CommunityPlay, TheListReadsTheDatabaseAndPlayStartsTheCourseTapped) {
  engine::AppOptions options;
  options.windowWidth = 720;
  options.windowHeight = 1280;
  MenuGame g({}, options, [](engine::App& app) { StartOnlineServices(app, {}); });
  const char* shots = std::getenv("GOLF_SCREENSHOT_DIR");
  if (shots != nullptr) g.app.EnsureRenderer();
  // The database works on threads of its own: frames on the wall clock.
  auto waitFor = [&](const std::function<bool()>& done) {
    const double deadline = g.app.realtimeSinceStartup() + 20;
    while (!done() && g.app.realtimeSinceStartup() < deadline) g.app.Frame();
    return done();
  };
  ASSERT_TRUE(waitFor(
      [] { return FirestoreManager::Initialized() && InitialSceneManager::Instance != nullptr; }));
  g.Step(2);

  std::ifstream picture(g.app.assetsDir() / "art/worlds/solo_0/thumbnail.png", std::ios::binary);
  const std::vector<uint8_t> png((std::istreambuf_iterator<char>(picture)),
                                 std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  // Approves a copy of the first course, as golf-admin writes it.
  auto approve = [&](const std::string& id, const std::string& name, const std::string& author) {
    auto store = db::SqliteStore::Open(g.game.dir.path() / "cloud.sqlite");
    LevelData level = g.gm().worlds[0].Levels[0];
    level.id = id;
    level.name = name;
    LevelEditorFileData file;
    if (!store || !file.SetLevelData(level)) return false;
    file.SetThumbnail(png);
    db::CommitRequest commit;
    commit.writes.push_back({db::Write::Kind::kSet,
                             custom_levels::CommunityLevel(id),
                             {{"UserID", "someone"},
                              {"AuthorName", author},
                              {"World", int64_t{0}},
                              {"LevelData", file.ToJson()},
                              {"ApprovedAt", db::FieldValue::ServerTimestamp()}}});
    const bool done = store.value()->Commit(commit).ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // one approval time each
    return done;
  };
  ASSERT_TRUE(approve("course-older", "Comet Alley", "Rita"));
  ASSERT_TRUE(approve("course-newer", "Twin Moons", "Joe"));

  ExploreGroup& explore = Explore();
  while (!explore.onCommunity && explore.rightArrow->activeSelf()) explore.ChangePLanet(1);
  ASSERT_TRUE(explore.onCommunity);
  CommunityList& list = *explore.communityList;
  ASSERT_TRUE(waitFor([&] { return !list.busy(); }));
  ASSERT_EQ(list.state(), CommunityList::State::Listed);
  ASSERT_EQ(list.levels.size(), 2u);
  EXPECT_EQ(list.levels[0].id, "course-newer");
  EXPECT_EQ(list.levels[1].id, "course-older");
  EXPECT_EQ(list.levels[1].author, "Rita");
  EXPECT_FALSE(list.moreButton->activeSelf()) << "a short page has no more after it";
  if (shots != nullptr) {
    g.Step(60);
    EXPECT_TRUE(g.app.SaveScreenshot(std::filesystem::path(shots) / "menu_community.png"));
    ASSERT_TRUE(g.app.localization().SetLanguage("pt"));
    g.Step(5);
    EXPECT_TRUE(g.app.SaveScreenshot(std::filesystem::path(shots) / "menu_community_pt.png"));
    ASSERT_TRUE(g.app.localization().SetLanguage("en"));
  }

  // A page at a time.
  for (int i = 0; i < community::kPageSize; ++i)
    ASSERT_TRUE(approve("course-" + std::to_string(i), "Course " + std::to_string(i), "Ann"));
  explore.RefreshButtons();
  ASSERT_TRUE(waitFor([&] { return !list.busy(); }));
  EXPECT_EQ(list.levels.size(), static_cast<size_t>(community::kPageSize));
  EXPECT_EQ(list.levels[0].id, "course-" + std::to_string(community::kPageSize - 1));
  ASSERT_TRUE(list.moreButton->activeSelf());
  ASSERT_TRUE(g.Press("CommunityMore"));
  ASSERT_TRUE(waitFor([&] { return !list.busy(); }));
  ASSERT_EQ(list.levels.size(), static_cast<size_t>(community::kPageSize) + 2);
  EXPECT_EQ(list.levels.back().id, "course-older");
  EXPECT_FALSE(list.moreButton->activeSelf());
  list.list->SetScrollPosition(0);

  ASSERT_TRUE(g.Press("PlayCommunity"));
  ASSERT_TRUE(g.InScene("InGameScene", 5));
  ASSERT_TRUE(g.LevelReady());
  EXPECT_EQ(InGameSceneManager::Instance->thisLevelData.id,
            "course-" + std::to_string(community::kPageSize - 1))
      << "the first row's course";
  EXPECT_EQ(g.gm().gameMode, GameModes::ExploreMode);
  FinishOnlineWork(g.app);
}

TEST(CommunityPlay, AWorldIndexLeftByTheEditorOpensTheFirstWorldNotTheCommunity) {
  // The editor numbers the battle worlds after the solo ones.
  MenuGame g([](SaveData& r) { r.currentWorld = 4; });
  ASSERT_TRUE(g.MenuReady());
  ExploreGroup& explore = Explore();
  EXPECT_FALSE(explore.onCommunity);
  EXPECT_EQ(explore.selectedPlanet, 0);
  EXPECT_EQ(g.gm().CurrentWorldIndex(), 0);
  EXPECT_FALSE(explore.leftArrow->activeSelf());
  EXPECT_TRUE(explore.levelsPanel->activeSelf());
}

}  // namespace
}  // namespace golf::testing
