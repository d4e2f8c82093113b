// Uploaded levels on every backend: both documents written in one commit, the author's own
// list, deletion of every copy, "DevUser" uploads from a development build, and an upload the
// server refuses storing nothing.
#include <gtest/gtest.h>

#include "online/custom_levels.hpp"
#include "server/rules.hpp"
#include "tests/online/online_fixture.hpp"
#include "tests/server/game_backends.hpp"

namespace golf::testing {
namespace {

namespace Prefs = engine::PlayerPrefs;
namespace cl = custom_levels;

static_assert(server::kMaxLevelDataBytes == cl::kMaxUploadBytes,
              "the server refuses exactly what the game would not send");

constexpr int32_t kWorld = 2;

// A small but complete level file: the map is 1 by 2, so it carries two tile values, the second
// with all 32 bits set. Tests vary the name to get different contents under the same id.
LevelEditorFileData Level(const std::string& id, const std::string& name) {
  LevelData level;
  level.id = id;
  level.name = name;
  level.mapWidth = 1;
  level.mapHeight = 2;
  level.levelTileMapData = {0x10000u, 0xFFFFFFFFu};
  ObjectData ball;
  ball._position = {0.5f, 0.5f};
  level.objectsData = {ball};
  LevelEditorFileData file;
  EXPECT_TRUE(file.SetLevelData(level));
  file.SetThumbnail({1, 2, 3, 4, 5});
  file.worldID = kWorld;
  return file;
}

// Runs a whole game against the backend chosen by the parameter. Uploads go through the game's own
// manager, while Doc and Docs look at the stored documents through the operator's store, so a
// check does not depend on what the game believes it wrote.
class Uploads : public GameBackendTest {
 protected:
  std::unique_ptr<OnlineGame> game;
  std::string user;

  FirestoreManager& db() { return *FirestoreManager::Instance; }

  void SetUp() override {
    GameBackendTest::SetUp();
    // A fatal assertion or a skip in the base set-up only leaves that function, so it has to be
    // tested here before a game is started.
    if (HasFatalFailure() || IsSkipped()) return;
    StartGame(false);
  }
  void StartGame(bool developer) {
    // The old game goes before the new one is built; otherwise both would be alive at once while
    // the tests reach the manager through one static Instance.
    game.reset();
    game = std::make_unique<OnlineGame>(GameOptions({}, developer));
    ASSERT_TRUE(game->Ready());
    ASSERT_TRUE(game->StepUntil([] { return FirestoreManager::Instance->alert().revision > 0; }));
    auto created = db().CreateUser();
    ASSERT_TRUE(game->Settle(created));
    ASSERT_TRUE(created.IsCompleted()) << created.Error();
    // Read after the creation has completed, as the document paths checked later are built from
    // this id.
    user = Prefs::GetString(FirestoreManager::kUserIdKey);
  }
  template <class T>
  engine::Task<T> Finish(engine::Task<T> t) {
    // A task that does not settle is recorded as a failure but still returned, so callers check
    // its state before using the result.
    EXPECT_TRUE(game->Settle(t));
    return t;
  }
  db::Snapshot Doc(const std::string& path) { return Read(*game->Operator(), path); }
  std::vector<db::Snapshot> Docs(const std::string& collection) {
    db::Query q;
    q.collection = collection;
    auto docs = game->Operator()->RunQuery(q);
    EXPECT_TRUE(docs) << (docs ? "" : docs.error().ToString());
    // A failed query also gives an empty list, but the expectation above has already failed the
    // test, so it cannot pass as "no documents".
    return docs ? docs.value() : std::vector<db::Snapshot>{};
  }
};

TEST_P(Uploads, BothDocumentsAreListedAsTheAuthorsAndDeletingTakesEveryCopy) {
  const LevelEditorFileData first = Level("upload-1", "Comet Run");
  auto uploaded = Finish(db().UploadCustomLevel(first));
  ASSERT_TRUE(uploaded.IsCompleted()) << uploaded.Error();
  ASSERT_TRUE(uploaded.Result());
  const db::Snapshot copy = Doc(cl::AuthorLevel(user, "upload-1"));
  EXPECT_EQ(copy.Text("UserID"), user);
  EXPECT_EQ(copy.Text("LevelData"), first.ToJson());
  const db::Snapshot listing = Doc(cl::ListingLevel(kWorld, "upload-1"));
  EXPECT_EQ(listing.Text("UserID"), user);
  EXPECT_EQ(listing.Text("Review"), cl::kReviewPending);

  // Approved and played by someone else; then the author changes the level.
  auto ops = game->Operator();
  // The operator prepares what the author's game does not: an approved listing, a community copy
  // and a rival's match. The second upload must then reset the review and clear the match.
  ASSERT_TRUE(ops->Commit(
      UpdateOne(cl::ListingLevel(kWorld, "upload-1"), {{"Review", cl::kReviewApproved}})));
  ASSERT_TRUE(ops->Commit(SetOne(cl::CommunityLevel("upload-1"), {{"UserID", user}})));
  ASSERT_TRUE(ops->Commit(SetOne(cl::ListingLevel(kWorld, "upload-1") + "/MatchesRef/m1",
                                 {{"UserID", "rival"}, {"MatchID", "m1"}})));
  // Same id with a new name, so this replaces the first upload instead of adding a second level;
  // the author's list must still hold one entry.
  const LevelEditorFileData second = Level("upload-1", "Comet Run II");
  uploaded = Finish(db().UploadCustomLevel(second));
  ASSERT_TRUE(uploaded.IsCompleted()) << uploaded.Error();
  EXPECT_EQ(Doc(cl::AuthorLevel(user, "upload-1")).Text("LevelData"), second.ToJson());
  EXPECT_EQ(Doc(cl::ListingLevel(kWorld, "upload-1")).Text("Review"), cl::kReviewPending)
      << "a changed level is reviewed again";
  EXPECT_TRUE(Docs(cl::ListingLevel(kWorld, "upload-1") + "/MatchesRef").empty())
      << "its old matches went";

  auto mine = Finish(db().LoadUserLevels(user));
  ASSERT_TRUE(mine.IsCompleted()) << mine.Error();
  ASSERT_EQ(mine.Result().size(), 1u);
  EXPECT_EQ(mine.Result()[0].userID, user);
  EXPECT_EQ(mine.Result()[0].levelData, second);
  // A user without levels is no error: the task completes with an empty list.
  auto nobody = Finish(db().LoadUserLevels("nobody"));
  EXPECT_TRUE(nobody.IsCompleted() && nobody.Result().empty());

  // The second upload emptied the match list, so a new match is added to give the deletion
  // something to remove below the listing.
  ASSERT_TRUE(ops->Commit(SetOne(cl::ListingLevel(kWorld, "upload-1") + "/MatchesRef/m2",
                                 {{"UserID", "rival"}, {"MatchID", "m2"}})));
  auto removed = Finish(db().RemoveUserLevel(*second.GetLevelData().value, kWorld));
  ASSERT_TRUE(removed.IsCompleted()) << removed.Error();
  EXPECT_TRUE(removed.Result());
  EXPECT_FALSE(Doc(cl::AuthorLevel(user, "upload-1")).exists);
  EXPECT_FALSE(Doc(cl::ListingLevel(kWorld, "upload-1")).exists);
  EXPECT_FALSE(Doc(cl::CommunityLevel("upload-1")).exists);
  EXPECT_TRUE(Docs(cl::ListingLevel(kWorld, "upload-1") + "/MatchesRef").empty());
}

// A suite of its own, so that its tests can be instantiated for the server backends alone.
class UploadsOnServer : public Uploads {};

// Someone else already listed a level under this id: the upload is refused as a whole, so the
// author's copy is not left behind either.
TEST_P(UploadsOnServer, ALevelListedByAnotherPlayerIsNotTakenOver) {
  const std::string rival = "rival";
  OtherPlayer(rival);
  ASSERT_TRUE(game->Operator()->Commit(
      SetOne(cl::ListingLevel(kWorld, "taken"), {{"UserID", rival}, {"Review", "approved"}})));
  auto uploaded = Finish(db().UploadCustomLevel(Level("taken", "Mine Now")));
  ASSERT_TRUE(uploaded.IsFailed());
  EXPECT_EQ(db::Error::Parse(uploaded.Error()).code, db::Code::kPermissionDenied)
      << uploaded.Error();
  EXPECT_FALSE(Doc(cl::AuthorLevel(user, "taken")).exists);
  // The parent document of the author's levels must be absent too, which shows that no part of the
  // refused upload was stored.
  EXPECT_FALSE(Doc("UsersLevels/" + user).exists);
  const db::Snapshot listing = Doc(cl::ListingLevel(kWorld, "taken"));
  EXPECT_EQ(listing.Text("UserID"), rival);
  EXPECT_EQ(listing.Text("Review"), "approved");
}

// On a server the upload is first tried from an ordinary account and refused, then repeated after
// a restart with a developer account. On other backends the game from SetUp, started without the
// developer option, goes straight to the upload that succeeds.
TEST_P(Uploads, ADevelopmentBuildUploadsAsDevUserOnlyFromADeveloperAccount) {
  const std::string copy = cl::AuthorLevel(cl::kDevUser, "dev-level");
  if (OnServer()) {
    game->manager->developmentBuild = true;
    auto refused = Finish(db().UploadCustomLevel(Level("dev-level", "Dev")));
    ASSERT_TRUE(refused.IsFailed());
    EXPECT_EQ(db::Error::Parse(refused.Error()).code, db::Code::kPermissionDenied)
        << refused.Error();
    EXPECT_FALSE(Doc(copy).exists);
    EXPECT_FALSE(Doc(cl::ListingLevel(kWorld, "dev-level")).exists);
    StartGame(true);
  }
  // Set again even after the refused attempt, because StartGame has replaced the whole game and
  // its manager.
  game->manager->developmentBuild = true;
  auto uploaded = Finish(db().UploadCustomLevel(Level("dev-level", "Dev")));
  ASSERT_TRUE(uploaded.IsCompleted()) << uploaded.Error();
  EXPECT_TRUE(uploaded.Result());
  EXPECT_EQ(Doc(copy).Text("UserID"), cl::kDevUser);
  EXPECT_EQ(Doc(cl::ListingLevel(kWorld, "dev-level")).Text("UserID"), cl::kDevUser);
  // The level is filed under the DevUser name only, not also under the id of the player who sent
  // it.
  EXPECT_FALSE(Doc(cl::AuthorLevel(user, "dev-level")).exists);
}

INSTANTIATE_TEST_SUITE_P(Backends, Uploads, kAllGameBackends, GameBackendName);
INSTANTIATE_TEST_SUITE_P(Servers, UploadsOnServer, kServerGameBackends, GameBackendName);

}  // namespace
}  // namespace golf::testing
