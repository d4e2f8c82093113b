// The editor's cloud screens with the embedded database: a level uploaded from the editor waits
// for the operators' review, is approved with golf-admin, and is listed and deleted from the
// editor's cloud list; approved uploads, and only those, are listed in the Community world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "editor/popup_simple.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/community_list.hpp"
#include "menus/explore_window.hpp"
#include "menus/menu_views.hpp"
#include "online/custom_levels.hpp"
#include "online/db/sqlite_store.hpp"
#include "online/firestore_manager.hpp"
#include "online/online_services.hpp"
#include "tests/editor/editor_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

namespace cl = custom_levels;

// Runs the admin tool inside the test process, against the database in dataDir, and returns its
// exit code. `args` is taken by value because the program name and the --db option are put in
// front of it.
int Admin(const std::filesystem::path& dataDir, std::vector<std::string> args, std::string& out) {
  args.insert(args.begin(), {"golf-admin", "--db", dataDir.string()});
  std::vector<const char*> argv;
  // The pointers refer to the strings in `args`, so that vector must not change from here until
  // Main returns.
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  const int code = admin::Main(static_cast<int>(argv.size()), argv.data(), o, e);
  // Both streams are joined, normal output first, so a failed assertion that prints `out` also
  // shows the tool's errors.
  out = o.str() + e.str();
  return code;
}

// Gives each test its own game with the level editor open and the online services running on a
// database in the game's own directory. The helpers cover the three sides of an upload: the
// editor's buttons, the client beneath them and the stored documents.
class EditorCloud : public ::testing::Test {
 protected:
  static engine::AppOptions Portrait() {
    engine::AppOptions o;
    o.windowWidth = 540;
    o.windowHeight = 960;
    return o;
  }
  // The services start in the hook that EditorGame runs before it opens the editor, so the editor
  // finds them already there.
  EditorGame ed{false, Portrait(), [](engine::App& app) { StartOnlineServices(app, {}); }};
  std::filesystem::path data() { return ed.game.dir.path(); }

  // A destructor's body runs before its members are destroyed, so the online work ends while the
  // app it uses is still alive.
  ~EditorCloud() override { FinishOnlineWork(*ed.game.app); }

  // Frames on the wall clock: the database works on threads of its own.
  bool WaitFor(const std::function<bool()>& done, double seconds = 20) {
    // The limit is real time, not a frame count: a headless run could go through many frames
    // before a database thread has answered. On timeout the result is false, which callers assert.
    const double deadline = ed.game.app->realtimeSinceStartup() + seconds;
    while (!done()) {
      if (ed.game.app->realtimeSinceStartup() > deadline) return false;
      ed.game.app->Frame();
    }
    return true;
  }
  // Reads the popup's text whether or not it is showing, unlike EditorGame::PopupText, which gives
  // an empty string for a hidden popup.
  std::string PopupText() { return ed.editor().popup->text->text(); }
  // Uploads the level under edit from the editor, as a player does.
  void UploadFromTheEditor() {
    // The floor goes down first, then the ball and the hole on it. The function returns void
    // because ASSERT macros need that, and a failure inside ends this helper but not the test that
    // called it.
    ed.Floor(2, 2, 8, 12);
    ed.Place("Ball", 5, 3);
    ed.Place("Hole", 5, 11);
    ed.editor().ChangeToTileEditMode();
    ed.Press("UploadButton");
    // The first OK confirms the upload, the second closes the message that it is done. Without the
    // wait between them the second press could come before that message.
    ed.Press("OkButton");
    ASSERT_TRUE(WaitFor([&] { return PopupText() == engine::Loc::Get("editor_upload_done"); }));
    ed.Press("OkButton");
  }
  // The same course uploaded again under another id, through the client the editor uses.
  bool UploadCopy(const std::string& id, int world) {
    // Works on a copy, so the level in the editor keeps its own id and name.
    LevelData level = ed.underEdit();
    level.id = id;
    level.name = "Copy " + id;
    LevelEditorFileData file;
    file.worldID = world;
    if (!file.SetLevelData(level)) return false;
    auto upload = FirestoreManager::Instance->UploadCustomLevel(file);
    // The order matters: Result is read only once the task is done and has completed without an
    // error.
    return WaitFor([&] { return upload.IsDone(); }) && upload.IsCompleted() && upload.Result();
  }
  db::Snapshot Doc(const std::string& path) {
    // Opens the database file separately, so the tests see what was committed and not what the
    // client holds in memory.
    auto store = db::SqliteStore::Open(data() / "cloud.sqlite");
    EXPECT_TRUE(store);
    auto snap = store.value()->Get(path);
    return snap ? snap.value() : db::Snapshot{};
  }
};

TEST_F(EditorCloud, AnUploadWaitsForReviewIsApprovedAndIsDeletedFromTheList) {
  // The services start in the background, so an upload pressed before they are ready would test
  // something else.
  ASSERT_TRUE(WaitFor([] { return LevelEditor::CloudReady(); }));
  // A development build files its uploads under DevUser, signed in or not.
  ed.gm().developmentBuild = true;
  ed.Floor(2, 2, 8, 12);
  ed.Place("Ball", 5, 3);
  ed.Place("Hole", 5, 11);
  ed.editor().ChangeToTileEditMode();
  ed.Press("UploadButton");
  EXPECT_EQ(PopupText(), engine::Loc::Get("editor_upload_confirm"));
  ed.Press("OkButton");
  ASSERT_TRUE(WaitFor([&] { return PopupText() == engine::Loc::Get("editor_upload_done"); }));
  ed.Press("OkButton");
  const std::string id = ed.underEdit().id;
  const int world = ed.gm().CurrentWorldIndex();
  // An upload is written in two places at once: the listing that carries the review state, and the
  // author's own copy.
  EXPECT_EQ(Doc(cl::ListingLevel(world, id)).Text("Review"), "pending");
  EXPECT_TRUE(Doc(cl::AuthorLevel(cl::kDevUser, id)).exists);

  std::string out;
  ASSERT_EQ(Admin(data(), {"levels", "pending", "--thumbnails", (data() / "thumbs").string()}, out),
            0)
      << out;
  EXPECT_NE(out.find(id), std::string::npos) << out;
  // This first pass checks the level's data without playing it. The pass with --solve below must
  // add that the hole can be reached within the level's limit.
  EXPECT_NE(out.find("valid"), std::string::npos) << out;
  EXPECT_NE(out.find("1 level waiting"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(data() / "thumbs" / (id + ".png"))) << "the thumbnail";
  // The reviewer's search plays the level through the game itself (golf, beside the tests).
  ASSERT_EQ(
      Admin(data(), {"levels", "pending", "--solve", "--thumbnails", (data() / "thumbs").string()},
            out),
      0)
      << out;
  EXPECT_NE(out.find("valid, holes within its limit"), std::string::npos) << out;
  ASSERT_EQ(Admin(data(), {"levels", "approve", std::to_string(world), id}, out), 0) << out;
  EXPECT_EQ(Doc(cl::ListingLevel(world, id)).Text("Review"), "approved");
  // Approval does two things: it marks the listing and creates the community document. The
  // community list depends on the second.
  EXPECT_TRUE(Doc(cl::CommunityLevel(id)).exists) << "listed where players find it";
  ASSERT_EQ(Admin(data(), {"levels", "pending"}, out), 0);
  EXPECT_NE(out.find("0 levels waiting"), std::string::npos) << out;
  // Approving an unknown id must fail with exit code 1, so a script can tell it from success.
  EXPECT_EQ(Admin(data(), {"levels", "approve", std::to_string(world), "no-such-level"}, out), 1);

  // The cloud list shows the upload; deleting it there removes every copy.
  const char* shots = std::getenv("GOLF_SCREENSHOT_DIR");
  // The run is headless, so a renderer is made just when screenshots were asked for.
  if (shots != nullptr) ed.game.app->EnsureRenderer();
  ed.Press("CloudButton");
  // Both conditions are needed: the count alone does not say whether loading has finished.
  ASSERT_TRUE(
      WaitFor([&] { return !ed.editor().cloudListLoading() && ed.editor().listedCount() == 1; }));
  if (shots != nullptr) {
    ed.Step(30);
    EXPECT_TRUE(
        ed.game.app->SaveScreenshot(std::filesystem::path(shots) / "editor_cloud_list.png"));
  }
  // Deletes row 0 straight through the editor, without pressing the row's button. An approved
  // upload exists as three documents, and all three are checked to be gone.
  ed.editor().DeleteState(0, ed.underEdit(), nullptr, world, true, true);
  ASSERT_TRUE(WaitFor([&] { return PopupText() == engine::Loc::Get("editor_cloud_deleted"); }));
  EXPECT_EQ(ed.editor().listedCount(), 0);
  EXPECT_FALSE(Doc(cl::ListingLevel(world, id)).exists);
  EXPECT_FALSE(Doc(cl::AuthorLevel(cl::kDevUser, id)).exists);
  EXPECT_FALSE(Doc(cl::CommunityLevel(id)).exists);
}

TEST_F(EditorCloud, TheCommunityWorldListsApprovedUploadsAndSkipsWhatIsNot) {
  ASSERT_TRUE(WaitFor([] { return LevelEditor::CloudReady(); }));
  ed.gm().developmentBuild = true;
  std::vector<std::string> warnings;
  // Listens from before the first read, so the warning about the damaged document cannot be
  // missed.
  ed.game.app->logger().AddListener([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Warning) warnings.push_back(line);
  });
  // The explore window, with the Community planet after the last world.
  ed.gm().gameMode = GameModes::ExploreMode;
  engine::GameObject& canvas = engine::ui::MakeCanvas("ExploreCanvas");
  ExploreGroup& explore =
      BuildExploreWindow(engine::ui::MakeObject(canvas, "Explore", engine::ui::Place::Fill()));
  while (!explore.onCommunity && explore.rightArrow->activeSelf()) explore.ChangePLanet(1);
  ASSERT_TRUE(explore.onCommunity);
  ed.gm().gameMode = GameModes::EditorMode;  // the editor's own, for its uploads
  CommunityList& list = *explore.communityList;
  // Each call makes the window read the list again and waits until that has ended, so the ids
  // reflect the database at that moment and not an earlier read.
  auto listed = [&] {
    explore.RefreshButtons();  // shown again: read again
    EXPECT_TRUE(WaitFor([&] { return !list.busy(); }));
    std::vector<std::string> ids;
    for (const community::Level& l : list.levels) ids.push_back(l.id);
    return ids;
  };
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(list.state(), CommunityList::State::Empty);
  EXPECT_EQ(list.stateText->text(), engine::Loc::Get("community_empty"));

  canvas.SetActive(false);  // the editor's buttons are under it
  UploadFromTheEditor();
  canvas.SetActive(true);
  const std::string id = ed.underEdit().id;
  const int world = ed.gm().CurrentWorldIndex();
  // Two more uploads prepare the other outcomes: one will be approved and then rejected, one stays
  // pending.
  ASSERT_TRUE(UploadCopy("course-rejected", world));
  ASSERT_TRUE(UploadCopy("course-pending", world));
  EXPECT_TRUE(listed().empty()) << "uploads wait for review";

  std::string out;
  ASSERT_EQ(Admin(data(), {"levels", "approve", std::to_string(world), id}, out), 0) << out;
  ASSERT_EQ(Admin(data(), {"levels", "approve", std::to_string(world), "course-rejected"}, out), 0);
  // Rejecting after approval must also withdraw the level from the community list, which a level
  // rejected straight from pending would not show.
  ASSERT_EQ(Admin(data(), {"levels", "reject", std::to_string(world), "course-rejected"}, out), 0);
  {
    // An approved document that holds no level: an operator's slip, or a damaged copy.
    auto store = db::SqliteStore::Open(data() / "cloud.sqlite");
    ASSERT_TRUE(store);
    db::CommitRequest commit;
    // Written straight to the store, past the client's checks. The text is valid JSON, but
    // levelDataJson holds a number where a level belongs, so reading it fails at the level and not
    // at the parser.
    commit.writes.push_back({db::Write::Kind::kSet,
                             cl::CommunityLevel("course-broken"),
                             {{"UserID", cl::kDevUser},
                              {"LevelData", "{\"levelDataJson\": 7}"},
                              {"ApprovedAt", db::FieldValue::ServerTimestamp()}}});
    ASSERT_TRUE(store.value()->Commit(commit));
  }
  // Of the four courses now in the database, the rejected, pending and broken ones must be left
  // out.
  EXPECT_EQ(listed(), std::vector<std::string>{id});
  ASSERT_EQ(list.state(), CommunityList::State::Listed);
  EXPECT_FALSE(list.stateText->gameObject().activeSelf());
  engine::GameObject* row = list.list->Row(0);
  ASSERT_NE(row, nullptr);
  // The course was uploaded without a name.
  ASSERT_TRUE(ed.underEdit().name.empty());
  EXPECT_EQ(row->transform().Find("Name")->gameObject().GetComponent<engine::ui::Text>()->text(),
            engine::Loc::Get("community_untitled"));
  EXPECT_EQ(row->transform().Find("Author")->gameObject().GetComponent<engine::ui::Text>()->text(),
            engine::Loc::Get("community_by") + " " + cl::kDevUser);
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("CommunityLevels/course-broken") != std::string::npos;
  })) << "the skipped document is named";
  // The total counts levels that could be listed: the broken document does not make it 2.
  EXPECT_EQ(explore.worldProgress->text(), "0 / 1");
}

TEST_F(EditorCloud, AnUploadOverTheSizeLimitIsNotSent) {
  ASSERT_TRUE(WaitFor([] { return LevelEditor::CloudReady(); }));
  ed.gm().developmentBuild = true;
  LevelEditorFileData file;
  LevelData level = ed.underEdit();
  level.id = "big-level";
  ASSERT_TRUE(file.SetLevelData(level));
  // The thumbnail alone fills the limit, so the rest of the record pushes the upload over it.
  file.SetThumbnail(std::vector<uint8_t>(cl::kMaxUploadBytes, 7));
  auto upload = FirestoreManager::Instance->UploadCustomLevel(file);
  ASSERT_TRUE(WaitFor([&] { return upload.IsDone(); }));
  // A refused upload is an ordinary answer, not a failed task: the task completes and its result
  // is false. Callers must look at both.
  EXPECT_TRUE(upload.IsCompleted());
  EXPECT_FALSE(upload.Result());
  EXPECT_FALSE(Doc(cl::AuthorLevel(cl::kDevUser, "big-level")).exists);
}

}  // namespace
}  // namespace golf::testing
