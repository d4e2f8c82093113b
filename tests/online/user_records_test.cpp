// The player's user record: creation, loading, field updates, lookup and removal.
#include <gtest/gtest.h>

#include "engine/platform/device.hpp"
#include "online/firebase_manager.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

namespace Prefs = engine::PlayerPrefs;
using db::Code;
using db::FieldValue;
using db::Value;
using namespace std::chrono_literals;

db::Timestamp Micros(DateTime t) { return ToTimestamp(t); }

// Each test starts its own game, because several need options, such as a shifted clock or a
// failing start, that must be in place before it runs. Doc and Put go through the operator's
// store, around the manager under test.
class UserRecordsTest : public ::testing::Test {
 protected:
  std::unique_ptr<OnlineGame> game;
  FirestoreManager& db() { return *FirestoreManager::Instance; }

  void Start(OnlineGame::Options o = {}) {
    game = std::make_unique<OnlineGame>(std::move(o));
    ASSERT_TRUE(game->Ready());
    // The version check's first read is done, so the store's counts are the test's own.
    ASSERT_TRUE(game->StepUntil([] { return FirestoreManager::Instance->alert().revision > 0; }));
  }
  template <class T>
  engine::Task<T> Run(engine::Task<T> t) {
    // Settling is checked without stopping the test, so the returned task may still be open if
    // this fails.
    EXPECT_TRUE(game->Settle(t));
    return t;
  }
  db::Snapshot Doc(const std::string& path) { return Read(*game->Operator(), path); }
  void Put(const std::string& path, db::WriteFields f) {
    ASSERT_TRUE(game->Operator()->Commit(SetOne(path, std::move(f))));
  }
  // A record as the game writes it, with `save` as its save record.
  db::WriteFields Record(const std::string& name, const SaveData& save) {
    // A complete record, so a test can spoil or replace a single field. LastSync and CreatedAt
    // begin equal, which lets a later check tell which of them an update moved.
    return {{"DeviceID", "device"},
            {"AuthID", "-"},
            {"Name", name},
            {"Matches", Value(Value::Array{})},
            {"SaveData", save.ToJson()},
            {"CurrentGlobalRanking", "-"},
            {"CurrentDailyRanking", "-"},
            {"LastSync", Value(Micros(DateTime(std::chrono::seconds(1704585600))))},
            {"CreatedAt", Value(Micros(DateTime(std::chrono::seconds(1704585600))))}};
  }
};

TEST_F(UserRecordsTest, AFirstStartStoresTheIdThenWritesTheRecord) {
  OnlineGame::Options o;
  // The server's clock runs a day ahead of the device's: the result must not take it.
  o.store.clock = [] { return Micros(Now() + 24h); };
  Start(std::move(o));
  // Commits are held before the creation starts, so the test can look at the moment when the id is
  // already on the device but the record is not yet stored.
  game->store->HoldCommits();
  auto creating = db().CreateUser();
  ASSERT_TRUE(game->StepUntil([this] { return game->store->holding(); }));
  EXPECT_TRUE(FirestoreManager::CreatingUser());
  EXPECT_EQ(game->manager->lastScreen, FirestoreManager::kVersusWindow);
  ASSERT_TRUE(Prefs::HasKey(FirestoreManager::kUserIdKey));
  const std::string firstId = Prefs::GetString(FirestoreManager::kUserIdKey);
  EXPECT_FALSE(Doc("Users/" + firstId).exists) << "the id is kept before the write lands";

  game->store->Release();
  Run(creating);
  ASSERT_TRUE(creating.IsCompleted()) << creating.Error();
  EXPECT_FALSE(FirestoreManager::CreatingUser());
  EXPECT_TRUE(FirestoreManager::UserSincronyzed());

  const std::string id = Prefs::GetString(FirestoreManager::kUserIdKey);
  const db::Snapshot doc = Doc("Users/" + id);
  ASSERT_TRUE(doc.exists);
  EXPECT_EQ(doc.id().size(), 20u);
  EXPECT_EQ(doc.Text("DeviceID"), game->app().device().uniqueIdentifier());
  EXPECT_EQ(doc.Text("AuthID"), "account-1");
  EXPECT_EQ(doc.Text("Name"), "Ana");
  EXPECT_TRUE(doc.TextArray("Matches").empty());
  EXPECT_EQ(doc.Text("CurrentGlobalRanking"), "-");
  EXPECT_EQ(doc.Text("CurrentDailyRanking"), "-");
  // Both times come from the same creation and must agree exactly, not just closely.
  EXPECT_EQ(doc.TimestampField("LastSync"), doc.TimestampField("CreatedAt"));
  // The store's clock is 24 hours ahead of the device's, so a stamp over 23 hours ahead can only
  // be the store's; the spare hour absorbs the time the test takes.
  EXPECT_GT(ToDateTime(doc.TimestampField("LastSync")), Now() + 23h);
  auto save = SaveData::FromJson(doc.Text("SaveData"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save.value->totalCoins, 123);

  EXPECT_EQ(id, firstId);
  EXPECT_TRUE(game->logs.Has("Added document with ID: " + firstId + "."));
  EXPECT_TRUE(game->logs.Has("Novo UserData criado" + id));

  // What the creation hands back carries the device's time, not the server's.
  auto again = Run(db().CreateUserData());
  ASSERT_TRUE(again.IsCompleted()) << again.Error();
  // Within a minute of the device's clock, although the store would have stamped it a day later.
  EXPECT_LT(std::chrono::abs(again.Result().lastSync - Now()), 1min);
  EXPECT_EQ(again.Result().saveData.totalCoins, 123);
}

TEST_F(UserRecordsTest, AStaleIdOnTheDeviceGetsANewRecordWithTheLocalSave) {
  Start();
  Prefs::SetString(FirestoreManager::kUserIdKey, "stale-id");
  // A value set only on the device, so finding 999 in the result shows that the new record was
  // made from the local save.
  game->manager->playerData.totalCoins = 999;
  auto loaded = Run(db().LoadUserWithID());
  ASSERT_TRUE(loaded.IsCompleted()) << loaded.Error();
  ASSERT_TRUE(loaded.Result());
  EXPECT_EQ(loaded.Result()->saveData.totalCoins, 999);
  const std::string id = Prefs::GetString(FirestoreManager::kUserIdKey);
  EXPECT_NE(id, "stale-id");
  EXPECT_TRUE(Doc("Users/" + id).exists);
  EXPECT_FALSE(Doc("Users/stale-id").exists);
}

TEST_F(UserRecordsTest, ALoadTakesTheRecordAndItsRankingMirrors) {
  Start();
  SaveData remote;
  remote.totalCoins = 55;
  db::WriteFields fields = Record("Bea", remote);
  const std::string global = R"({"id":"g1","startedAt":"1","endAt":"2","rewards":[3],"group":""})";
  // Record fills both rankings with "-", so insert would leave them as they are; insert_or_assign
  // replaces them.
  fields.insert_or_assign("CurrentGlobalRanking", global);
  fields.insert_or_assign("CurrentDailyRanking", 7);  // not text: not mirrored
  Put("Users/u1", fields);
  Prefs::SetString(FirestoreManager::kUserIdKey, "u1");
  // Set beforehand, so that either overwriting or clearing the daily mirror would show.
  Prefs::SetString(FirestoreManager::kDailyRankingKey, "kept");

  auto loaded = Run(db().LoadUserWithID());
  ASSERT_TRUE(loaded.IsCompleted()) << loaded.Error();
  EXPECT_EQ(loaded.Result()->saveData.totalCoins, 55);
  EXPECT_EQ(loaded.Result()->lastSync, DateTime(std::chrono::seconds(1704585600)));
  EXPECT_EQ(game->manager->playerName(), "Bea");
  EXPECT_EQ(Prefs::GetString(FirestoreManager::kGlobalRankingKey), global);
  EXPECT_EQ(Prefs::GetString(FirestoreManager::kDailyRankingKey), "kept");
  EXPECT_TRUE(FirestoreManager::UserSincronyzed());
}

// Every case spoils one field of an otherwise full record. The load has to check all it needs
// before it touches the device, so neither the player's name nor the ranking mirror may change.
TEST_F(UserRecordsTest, ABrokenRecordFailsTheLoadAndChangesNothing) {
  Start();
  SaveData remote;
  struct Case {
    const char* name;
    std::function<void(db::WriteFields&)> breakIt;
  };
  const Case cases[] = {
      {"no Name", [](db::WriteFields& f) { f.erase("Name"); }},
      {"no LastSync", [](db::WriteFields& f) { f.erase("LastSync"); }},
      {"SaveData not a save",
       [](db::WriteFields& f) { f.insert_or_assign("SaveData", "{\"totalCoins\": \"many\"}"); }},
      {"SaveData not text", [](db::WriteFields& f) { f.insert_or_assign("SaveData", 5); }},
  };
  for (const Case& c : cases) {
    db::WriteFields fields = Record("Bea", remote);
    // A ranking that could be mirrored: if the load copied it before finding the broken field, the
    // key checked below would exist.
    fields.insert_or_assign("CurrentGlobalRanking", "{\"id\":\"g9\"}");
    c.breakIt(fields);
    Put("Users/broken", fields);
    Prefs::SetString(FirestoreManager::kUserIdKey, "broken");
    auto loaded = Run(db().LoadUserWithID());
    EXPECT_TRUE(loaded.IsFailed()) << c.name;
    EXPECT_EQ(game->manager->playerName(), "Ana") << c.name;
    EXPECT_FALSE(Prefs::HasKey(FirestoreManager::kGlobalRankingKey)) << c.name;
  }
}

// Goes through the states an update can meet: no id on the device, an id without a record, a
// record with a forbidden field, and a plain update that succeeds.
TEST_F(UserRecordsTest, FieldUpdatesNeedTheRecordAndOwnLastSync) {
  Start();
  auto noUser = Run(db().UpdateUserFields("Name", "Bea"));
  EXPECT_FALSE(noUser.Result());
  EXPECT_TRUE(game->logs.Has("Usuario não está sincronizado"));

  Prefs::SetString(FirestoreManager::kUserIdKey, "ghost");
  // Counted after the start has settled, so a difference can only come from the update below.
  const int commits = game->store->commits;
  auto ghost = Run(db().UpdateUserFields("Name", "Bea"));
  EXPECT_FALSE(ghost.Result());
  EXPECT_TRUE(game->logs.Has("Usuario não encontrado para inserir o id do match"));
  EXPECT_EQ(game->store->commits, commits) << "nothing was written";

  Put("Users/u1", Record("Ana", SaveData{}));
  Prefs::SetString(FirestoreManager::kUserIdKey, "u1");
  const db::Snapshot before = Doc("Users/u1");
  // The update stamps LastSync itself, so a caller may not pass it. The unchanged version shows
  // that Name, sent in the same call, was not written either.
  auto own = Run(db().UpdateUserFields(
      db::WriteFields{{"Name", "Bea"}, {"LastSync", FieldValue::ServerTimestamp()}}));
  ASSERT_TRUE(own.IsFailed());
  EXPECT_EQ(db::Error::Parse(own.Error()).code, Code::kInvalidArgument) << own.Error();
  EXPECT_EQ(Doc("Users/u1").version, before.version);

  auto added = Run(db().UpdateUserFields("Matches", FieldValue::ArrayUnion({"m1"})));
  ASSERT_TRUE(added.IsCompleted()) << added.Error();
  EXPECT_TRUE(added.Result());
  const db::Snapshot after = Doc("Users/u1");
  EXPECT_EQ(after.TextArray("Matches"), std::vector<std::string>{"m1"});
  EXPECT_EQ(after.Text("Name"), "Ana");
  // The update named only Matches, yet LastSync moves forward with it while CreatedAt and Name
  // stay as they were.
  EXPECT_GT(after.TimestampField("LastSync"), before.TimestampField("LastSync"));
  EXPECT_EQ(after.TimestampField("CreatedAt"), before.TimestampField("CreatedAt"));
}

TEST_F(UserRecordsTest, ALookupByFieldTakesTheFirstRecordFound) {
  Start();
  db::WriteFields b = Record("Second", SaveData{});
  b.insert_or_assign("DeviceID", "dev-1");
  db::WriteFields a = Record("First", SaveData{});
  a.insert_or_assign("DeviceID", "dev-1");
  // Stored in the order b-user, a-user, while the lookup must return a-user: the first record goes
  // by document id, not by time of writing.
  Put("Users/b-user", b);
  Put("Users/a-user", a);
  auto none = Run(db().TryToLoadUser("DeviceID", "dev-2"));
  ASSERT_TRUE(none.IsCompleted());
  EXPECT_FALSE(none.Result());
  // A lookup that finds nothing completes normally and leaves the device without an id.
  EXPECT_FALSE(Prefs::HasKey(FirestoreManager::kUserIdKey));

  auto found = Run(db().TryToLoadUser("DeviceID", "dev-1"));
  ASSERT_TRUE(found.IsCompleted()) << found.Error();
  ASSERT_TRUE(found.Result());
  EXPECT_EQ(Prefs::GetString(FirestoreManager::kUserIdKey), "a-user");
  EXPECT_EQ(game->manager->playerName(), "First");
  EXPECT_TRUE(
      game->logs.Has("Trying to load user from Firebase! field (DeviceID)  |  Value (dev-1)"));
  EXPECT_TRUE(game->logs.Has("UserID: a-user"));

  auto bad = Run(db().TryToLoadUser("__bad__", "x"));
  ASSERT_TRUE(bad.IsCompleted()) << "a query the database refuses is logged, not thrown";
  EXPECT_FALSE(bad.Result());
}

TEST_F(UserRecordsTest, RemovingAnOldUserTakesItsReferencesInOneBatch) {
  Start();
  const int readsBefore = game->store->gets;
  // With no user record there are no matches or rankings to follow, so the one read that finds it
  // missing must be the last.
  Run(db().RemoveOldUser("nobody"));
  EXPECT_EQ(game->store->gets, readsBefore + 1) << "no reads beyond the first";

  db::WriteFields old = Record("Old", SaveData{});
  // The group decides the path of the ranking entry. The empty group of g1 leads to
  // Ranking/Global/List/g1/Users/old, while "grp" in d1 leads to
  // Ranking/Daily/List/d1/Groups/grp/Users/old.
  old.insert_or_assign("CurrentGlobalRanking",
                       R"({"id":"g1","startedAt":"","endAt":"","rewards":[],"group":""})");
  old.insert_or_assign("CurrentDailyRanking",
                       R"({"id":"d1","startedAt":"","endAt":"","rewards":[],"group":"grp"})");
  old.insert_or_assign("Matches", Value::TextArray({"m1", "m2", "m3"}));
  Put("Users/old", old);
  // A match names its level, and that leads to the second reference: m1 holds L1, so
  // Levels/L1/Matches/m1 must go as well. The missing m2 has no level to follow and must not stop
  // the rest.
  Put("Matches/m1", {{"LevelID", "L1"}});
  Put("Matches/m3", {{"LevelID", "L3"}});  // m2 was deleted already
  Put("Levels/L1/Matches/m1", {{"UserID", "old"}});
  Put("Levels/L3/Matches/m3", {{"UserID", "old"}});
  Put("Ranking/Global/List/g1/Users/old", {{"Medals", 3}});
  Put("Ranking/Daily/List/d1/Groups/grp/Users/old", {{"Medals", 1}});
  // Neighbours of the removed documents, which a deletion by folder would also take. The user's
  // own UsersLevels entry is among them and stays.
  const std::vector<std::string> untouched = {"Users/other", "Levels/L1/Matches/mx",
                                              "UsersLevels/old",
                                              "Ranking/Global/List/g1/Users/other"};
  for (const auto& p : untouched) Put(p, {{"n", 1}});

  const int commits = game->store->commits;
  auto removed = Run(db().RemoveOldUser("old"));
  ASSERT_TRUE(removed.IsCompleted()) << removed.Error();
  // Seven documents go in a single commit, so the user is never left half removed.
  EXPECT_EQ(game->store->commits, commits + 1);
  for (const char* p :
       {"Users/old", "Matches/m1", "Matches/m3", "Levels/L1/Matches/m1", "Levels/L3/Matches/m3",
        "Ranking/Global/List/g1/Users/old", "Ranking/Daily/List/d1/Groups/grp/Users/old"})
    EXPECT_FALSE(Doc(p).exists) << p;
  for (const auto& p : untouched) EXPECT_TRUE(Doc(p).exists) << p;
  EXPECT_TRUE(game->logs.Has("Removing... referencia de match encontrada (m3)"));
  EXPECT_FALSE(game->logs.Has("Removing... referencia de match encontrada (m2)"));
  EXPECT_TRUE(game->logs.Has("Usuario removido do banco de dados"));
}

TEST_F(UserRecordsTest, ACreationOverTimeFailsAfterFiveSecondsAndMayStillLand) {
  Start();
  game->UseFakeClock();
  game->store->HoldCommits();
  const double started = game->now();
  auto creating = db().CreateUser();
  // The creation needs some frames before its write starts. Time moves by 0.1 a turn, and the
  // bound of 4 seconds makes sure the write is held well before the limit of 5 is reached.
  while (!game->store->holding()) {
    game->Advance(0.1);
    game->StepUntil([this] { return game->store->holding(); }, 0.05);
    ASSERT_LT(game->now(), started + 4) << "the write never started";
  }
  // Brings the clock to 4.95 seconds after the start, however long the loop took: had it used 0.3,
  // this would add 4.65. The next 0.1 then crosses the limit at 5.
  game->Advance(started + 4.95 - game->now());
  EXPECT_FALSE(creating.IsDone());
  EXPECT_TRUE(FirestoreManager::CreatingUser());
  game->Advance(0.1);
  ASSERT_TRUE(creating.IsFailed());
  EXPECT_EQ(db::Error::Parse(creating.Error()).code, Code::kDeadlineExceeded);
  EXPECT_FALSE(FirestoreManager::CreatingUser());
  EXPECT_FALSE(game->logs.Has("Novo UserData criado"));

  // The id outlives the failed creation, so the record that lands after the release can still be
  // found under it.
  const std::string id = Prefs::GetString(FirestoreManager::kUserIdKey);
  game->store->Release();
  EXPECT_TRUE(game->StepUntil([&] { return Doc("Users/" + id).exists; }));
}

TEST_F(UserRecordsTest, WithoutADatabaseEveryOperationGivesItsEmptyResult) {
  OnlineGame::Options o;
  o.setUp = [](TestCloud& c) { c.failStart = "unavailable: the disk is full"; };
  // Built directly, because Start asserts that the game gets ready, and here the start-up is meant
  // to fail.
  game = std::make_unique<OnlineGame>(std::move(o));
  ASSERT_TRUE(game->StepUntil([] { return FirebaseManager::StartupFailed(); }));
  EXPECT_TRUE(
      game->logs.Has("Could not resolve all Firebase dependencies: unavailable: the disk is full"));
  // An id is present, so the empty results below come from the missing database and not from a
  // missing user.
  Prefs::SetString(FirestoreManager::kUserIdKey, "u1");
  auto update = Run(db().UpdateUserFields("Name", "Bea"));
  EXPECT_FALSE(update.Result());
  auto load = Run(db().LoadUserWithID());
  EXPECT_FALSE(load.Result());
  // One line for the update and one for the load.
  EXPECT_EQ(game->logs.Count("Firestore not initialized!"), 2);
  EXPECT_FALSE(FirestoreManager::Initialized());
}

}  // namespace
}  // namespace golf::testing
