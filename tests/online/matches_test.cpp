// Matches on every backend: one match per player and level, the level's list of other players'
// matches, and a replay with its player's name; a server takes a player's own match and refuses
// one filed under another player.
#include <gtest/gtest.h>

#include "tests/online/online_fixture.hpp"
#include "tests/server/game_backends.hpp"

namespace golf::testing {
namespace {

namespace Prefs = engine::PlayerPrefs;
using db::Value;

class MatchesServer : public GameBackendTest {
 protected:
  std::unique_ptr<OnlineGame> game;
  // Sharing its name with the namespace is harmless: a name before :: is looked up only among
  // namespaces, types and templates, so db::Snapshot still works in this class.
  FirestoreManager& db() { return *FirestoreManager::Instance; }
  std::string user;

  void SetUp() override {
    GameBackendTest::SetUp();
    // A fatal failure or a skip in the base SetUp only returns from that function, so it has to be
    // checked here before a game is built on it.
    if (HasFatalFailure() || IsSkipped()) return;
    game = std::make_unique<OnlineGame>(GameOptions());
    ASSERT_TRUE(game->Ready());
    ASSERT_TRUE(game->StepUntil([] { return FirestoreManager::Instance->alert().revision > 0; }));
    auto created = db().CreateUser();
    ASSERT_TRUE(game->Settle(created));
    ASSERT_TRUE(created.IsCompleted()) << created.Error();
    // CreateUser has finished by now, so the preference holds the id that the tests expect in the
    // stored documents.
    user = Prefs::GetString(FirestoreManager::kUserIdKey);
  }
  // The checks are non-fatal because a fatal one cannot be used in a function that returns a
  // value. A failed task therefore marks the test failed and yields T{}, such as false or an empty
  // list, and the caller goes on.
  template <class T>
  T Await(engine::Task<T> t) {
    EXPECT_TRUE(game->Settle(t));
    EXPECT_TRUE(t.IsCompleted()) << t.Error();
    return t.IsCompleted() ? t.Result() : T{};
  }
  // Reads through the operators' store rather than the game's client, so the tests see what was
  // really stored.
  db::Snapshot Doc(const std::string& path) { return Read(*game->Operator(), path); }
  std::vector<db::Snapshot> Index(const std::string& level) {
    db::Query q;
    q.collection = "Levels/" + level + "/Matches";
    auto docs = game->Operator()->RunQuery(q);
    EXPECT_TRUE(docs);
    return docs ? docs.value() : std::vector<db::Snapshot>{};
  }
  // Registers one starting position and then one hit per stroke, at 1.0, 2.0 and so on, so
  // Match(4) has five states. Each call asks for a new match id but keeps the same level, which is
  // what lets two calls compete for one entry.
  static MatchTrackingData Match(int32_t strokes) {
    MatchTrackingData m;
    m.id = NewMatchId();
    m.levelId = "level00000000000000000";
    m.duration = "4.000";
    m.RegisterPlay(MatchChangeData::Position({1.5f, 1.5f}, true, 0));
    for (int32_t i = 0; i < strokes; ++i)
      m.RegisterPlay(MatchChangeData::Hit({1.5f, 1.5f}, {0, 9}, 1.0 + i));
    m.strokes = strokes;
    return m;
  }
};

TEST_P(MatchesServer, ASecondMatchOnALevelReplacesTheFirstInPlace) {
  ASSERT_TRUE(Await(db().AddMatch(Match(3))));
  auto first = Index("level00000000000000000");
  ASSERT_EQ(first.size(), 1u);
  const std::string id = first[0].id();
  EXPECT_EQ(first[0].Text("MatchID"), id);
  EXPECT_EQ(first[0].Text("UserID"), user);
  EXPECT_EQ(first[0].Integer("Strokes"), 3);
  const db::Snapshot replay = Doc("Matches/" + id);
  ASSERT_TRUE(replay.exists);
  EXPECT_EQ(replay.Text("LevelID"), "level00000000000000000");
  EXPECT_EQ(replay.Text("UserID"), user);
  auto stored = MatchTrackingData::FromJson(replay.Text("MatchData"));
  ASSERT_TRUE(stored) << stored.error;
  EXPECT_EQ(stored.value->strokes, 3);
  EXPECT_EQ(Doc("Users/" + user).TextArray("Matches"), std::vector<std::string>{id});
  // Kept to show that the replacement does not move the entry back in time.
  const auto firstTime = first[0].TimestampField("CreatedAt");

  // Two strokes instead of three tell the new match from the old one. The entry must keep the
  // first id, although this match was built with its own NewMatchId.
  ASSERT_TRUE(Await(db().AddMatch(Match(2))));
  auto second = Index("level00000000000000000");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].id(), id);
  EXPECT_EQ(second[0].Integer("Strokes"), 2);
  EXPECT_GE(second[0].TimestampField("CreatedAt"), firstTime);
  stored = MatchTrackingData::FromJson(Doc("Matches/" + id).Text("MatchData"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.value->strokes, 2);
  // One element, so replacing the match did not append its id to the player's record again.
  EXPECT_EQ(Doc("Users/" + user).TextArray("Matches"), std::vector<std::string>{id});
}

TEST_P(MatchesServer, TheListHasTheThirtyNewestWithoutThePlayersOwn) {
  auto writer = game->Operator();
  // Entries are one second apart, m00 oldest and m34 newest. The newest 30 are m05 to m34, and
  // dropping the player's own m30 leaves 29. Were the player's entry dropped before the limit was
  // applied, there would be 30, reaching back to m04.
  for (int i = 0; i < 35; ++i) {
    const std::string id = fmt::format("m{:02}", i);
    // The player's own entry is among the 30 newest.
    const std::string owner = i == 30 ? user : fmt::format("u{:02}", i);
    ASSERT_TRUE(writer->Commit(SetOne(
        "Levels/level00000000000000000/Matches/" + id,
        {{"UserID", owner},
         {"MatchID", id},
         {"Strokes", int64_t{i % 5 + 1}},
         {"CreatedAt", Value(ToTimestamp(DateTime(std::chrono::seconds(1704585600 + i))))}})));
  }
  const std::vector<MatchRef> refs = Await(db().GetMatchesRef("level00000000000000000"));
  ASSERT_EQ(refs.size(), 29u);
  EXPECT_EQ(refs.front().matchID, "m34");  // newest first
  EXPECT_EQ(refs.back().matchID, "m05");
  for (const MatchRef& r : refs) EXPECT_NE(r.userID, user);
  // A level with no matches is an empty list, not an error: Await also checks that the task
  // completed.
  EXPECT_TRUE(Await(db().GetMatchesRef("nothing000000000000000")).empty());
}

TEST_P(MatchesServer, AReplayComesWithItsPlayersNameOrNotAtAll) {
  ASSERT_TRUE(Await(db().AddMatch(Match(4))));
  const std::string id = Index("level00000000000000000").at(0).id();
  const std::vector<MatchRequest> found = Await(db().GetMatch(id));
  ASSERT_EQ(found.size(), 1u);
  // Ana is the player name that OnlineGame gives its game manager.
  EXPECT_EQ(found[0].userName, std::optional<std::string>("Ana"));
  EXPECT_EQ(found[0].matchData.strokes, 4);
  // Four hits and the starting position.
  EXPECT_EQ(found[0].matchData.states.size(), 5u);

  EXPECT_TRUE(Await(db().GetMatch("missing000000000000000")).empty());
  // Deletes only the user's record. The replay document stays, yet without a name to go with it
  // the lookup must complete with nothing.
  db::CommitRequest removal;
  removal.writes.push_back({db::Write::Kind::kDelete, "Users/" + user, {}});
  ASSERT_TRUE(game->Operator()->Commit(removal));
  EXPECT_TRUE(Await(db().GetMatch(id)).empty());
}

TEST_P(MatchesServer, ACustomLevelsMatchIsIndexedUnderItsWorld) {
  ASSERT_TRUE(Await(db().AddMatchOnCustomLevel(Match(1), 7)));
  db::Query q;
  q.collection = "CustomLevelsInfo/World_7/Levels/level00000000000000000/MatchesRef";
  auto docs = game->Operator()->RunQuery(q);
  ASSERT_TRUE(docs);
  ASSERT_EQ(docs.value().size(), 1u);
  const std::string id = docs.value()[0].id();
  EXPECT_TRUE(Doc("Matches/" + id).exists);
  // The replay goes to the same Matches collection as for an ordinary level, but the ordinary
  // level's list must not gain an entry.
  EXPECT_TRUE(Index("level00000000000000000").empty());
  EXPECT_EQ(Doc("Users/" + user).TextArray("Matches"), std::vector<std::string>{id});
}

TEST_P(MatchesServer, ALevelIdThatIsNotOneSegmentFailsAndWritesNothing) {
  MatchTrackingData m = Match(1);
  // Joined into a path unchecked, this id would give Levels/a/Matches/b/Matches, a well-formed
  // collection beneath another level's match.
  m.levelId = "a/Matches/b";
  auto adding = db().AddMatch(m);
  EXPECT_TRUE(game->Settle(adding));
  EXPECT_FALSE(adding.IsCompleted());
  EXPECT_TRUE(Doc("Users/" + user).TextArray("Matches").empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, MatchesServer, kAllGameBackends, GameBackendName);

// A device that files its match under another player's user id (a tampered preference).
class MatchesOnServer : public MatchesServer {};

TEST_P(MatchesOnServer, AMatchUnderAnotherPlayersIdIsRefusedAndStoresNothing) {
  OtherPlayer("rival");
  // Only the preference changes. The signed-in account is still the player's, and user keeps the
  // real id for the end of the test.
  Prefs::SetString(FirestoreManager::kUserIdKey, "rival");
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom ? "custom level" : "level");
    auto adding = custom ? db().AddMatchOnCustomLevel(Match(3), 7) : db().AddMatch(Match(3));
    ASSERT_TRUE(game->Settle(adding));
    ASSERT_TRUE(adding.IsFailed());
    // The task carries its error as text, so it is parsed back to compare the code. This tells a
    // refusal from other failures, such as a lost connection.
    EXPECT_EQ(db::Error::Parse(adding.Error()).code, db::Code::kPermissionDenied) << adding.Error();
  }
  // Queries the whole collection, since a refused match leaves no id to look up.
  db::Query replays;
  replays.collection = "Matches";
  auto stored = game->Operator()->RunQuery(replays);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored.value().empty());
  EXPECT_TRUE(Index("level00000000000000000").empty());
  EXPECT_FALSE(Doc("Users/rival").Has("Matches"));

  // With the real id back, the same kind of match is accepted, so the refusals above came from the
  // id and not from a server that takes nothing.
  Prefs::SetString(FirestoreManager::kUserIdKey, user);
  EXPECT_TRUE(Await(db().AddMatch(Match(3)))) << "the player's own match is taken";
  EXPECT_EQ(Index("level00000000000000000").size(), 1u);
}

// Deriving from MatchesServer shares its set-up but not its tests: only those declared with
// MatchesOnServer run here, on the server backends.
INSTANTIATE_TEST_SUITE_P(Servers, MatchesOnServer, kServerGameBackends, GameBackendName);

}  // namespace
}  // namespace golf::testing
