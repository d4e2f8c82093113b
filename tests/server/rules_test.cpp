// The access rules, row by row: what a player may write is allowed, and everything else is
// refused with permission-denied and leaves the store as it was. Also the tokens and the
// request checks that come before the rules.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>

#include "online/db/json_values.hpp"
#include "online/db/wire.hpp"
#include "server/keys.hpp"
#include "server/rules.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

using namespace golf::db;
using Json = nlohmann::json;

// Commits as `player` and checks the verdict: a refused commit is a permission error and leaves
// every document it names at the version the operator read before.
void ExpectVerdict(HttpStore& player, HttpStore& op, const CommitRequest& commit, bool allowed) {
  // Versions are read through the operator store because a player is refused some of the paths in
  // the cases, such as its own Accounts document. The map is keyed by path, so a commit that names
  // one document twice still gets one entry.
  std::map<std::string, int64_t> before;
  for (const Write& w : commit.writes) before[w.path] = Read(op, w.path).version;
  auto r = player.Commit(commit);
  if (allowed) {
    EXPECT_TRUE(r) << r.error().ToString();
    return;
  }
  // A failed ASSERT returns from this helper only, so the caller's loop goes on to its next case.
  // It also guards the lines below, which read an error that exists only when the commit failed.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Code::kPermissionDenied) << r.error().message;
  // An error code alone would not show that nothing was stored. Comparing the version of each
  // named document also catches a commit that was refused after some of its writes had gone in.
  for (const auto& [path, version] : before) EXPECT_EQ(Read(op, path).version, version) << path;
}

// One server on an SQLite file with an operator and two signed-in players. googletest builds a new
// fixture for each test, so what one test commits never reaches the next, but the rows inside one
// test share a store.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument is the body limit: 1 << 21 is 2,097,152 bytes. The empty path lets
    // LocalServer keep its keys in a temporary directory of its own.
    server_ = std::make_unique<LocalServer>("sqlite:" + dir_.file.string(), std::filesystem::path{},
                                            size_t{1} << 21);
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can use
    // the server and the stores without checking them again.
    ASSERT_TRUE(server_->ok());
    op_ = server_->Operator();
    // NewPlayer creates an account, signs the store in with it and writes its id through the
    // pointer. This has to come before the seed, which stores both account ids.
    a_ = server_->NewPlayer(&accountA_);
    b_ = server_->NewPlayer(&accountB_);
    ASSERT_TRUE(op_ && a_ && b_);
    // Start and end of the seeded period are the same instant, so it counts as finished once the
    // server's clock is past that moment, and the roll-over row depends on this.
    const Timestamp t0 = *ParseTimestamp("2026-01-01T00:00:00Z");
    CommitRequest seed;
    // Collects each document into the one seed commit, held by reference, so the whole starting
    // state is stored together or the test stops at the check below.
    auto add = [&seed](std::string path, WriteFields f) {
      seed.writes.push_back({Write::Kind::kSet, std::move(path), std::move(f)});
    };
    // Players sign in by account, while their documents carry ids such as ua. AuthID joins the
    // two, and the rows that let the first player write as ua rest on this record.
    add("Users/ua", {{"AuthID", accountA_}, {"Name", "Ana"}});
    add("Users/ub", {{"AuthID", accountB_}, {"Name", "Bia"}});
    add("Ranking/Global", {{"Current", "r1"},
                           {"StartedAt", t0},
                           {"EndAt", t0},
                           {"Rewards", Value(Value::Array{50, 30})}});
    add("Ranking/Global/List/r1/Users/ua", {{"Medals", 3}});
    add("Ranking/Global/List/r1/Users/ub", {{"Medals", 3}});
    add("Matches/mb", {{"UserID", "ub"}, {"LevelID", "L1"}});
    // Two unused codes are needed because a redeemed code cannot be redeemed again and the rows
    // share one store: GIFT2 serves the rows that record who and when, GIFT the plain redemption.
    // USED starts out spent.
    add("RedeemCode/GIFT", {{"Received", 0}, {"Amount", 50}});
    add("RedeemCode/USED", {{"Received", 1}, {"Amount", 50}});
    add("RedeemCode/GIFT2", {{"Received", 0}, {"Amount", 20}});
    add("CustomLevelsInfo/World_1/Levels/La", {{"UserID", "ua"}, {"Review", "pending"}});
    add("CustomLevelsInfo/World_1/Levels/Lb", {{"UserID", "ub"}, {"Review", "approved"}});
    // Both entries point to a match of ub, under a level of ua and under one of ub. The first
    // player may delete the former but not the latter, so the owner of the level decides and not
    // the owner of the match.
    add("CustomLevelsInfo/World_1/Levels/La/MatchesRef/mb", {{"UserID", "ub"}});
    add("CustomLevelsInfo/World_1/Levels/Lb/MatchesRef/mb", {{"UserID", "ub"}});
    add("CommunityLevels/La", {{"UserID", "ua"}});
    add("CommunityLevels/Lb", {{"UserID", "ub"}});
    add("Versions/Editor_0.1.0", {{"Block", false}});
    auto done = op_->Commit(seed);
    ASSERT_TRUE(done) << done.error().ToString();
  }

  int64_t VersionOf(const std::string& path) { return Read(*op_, path).version; }

  // Members are destroyed in reverse order, so the stores go first, then the server, whose
  // destructor stops it and joins its thread, and last the directory that holds the database file.
  // Moving dir_ below server_ would turn that round.
  StoreDir dir_;
  std::unique_ptr<LocalServer> server_;
  std::shared_ptr<HttpStore> op_, a_, b_;
  std::string accountA_, accountB_;
};

// Builds a commit of one write with no preconditions. A delete is passed without fields, and
// callers append to writes or preconditions when a case needs more.
CommitRequest One(Write::Kind kind, std::string path, WriteFields fields = {}) {
  CommitRequest c;
  c.writes.push_back({kind, std::move(path), std::move(fields)});
  return c;
}

TEST_F(RulesTest, PlayersWriteOnlyWhatTheRulesTableAllows) {
  const auto set = Write::Kind::kSet, update = Write::Kind::kUpdate, del = Write::Kind::kDelete;
  // Read once, before any row runs, and used later as preconditions. They still hold then because
  // a refused commit leaves the version alone: gift2 lasts through two refused rows until the
  // third one redeems the code.
  const int64_t gift = VersionOf("RedeemCode/GIFT");
  const int64_t used = VersionOf("RedeemCode/USED");
  const int64_t gift2 = VersionOf("RedeemCode/GIFT2");
  // The two sizes stand on either side of the limit, n bytes allowed and n + 1 refused. Both
  // commits must also fit in the 2 MiB body limit, or the server would answer about the body
  // before the rules saw the level, so the constant cannot be raised close to that limit without
  // changing the fixture.
  const std::string atLimit(server::kMaxLevelDataBytes, 'x');
  const std::string overLimit(server::kMaxLevelDataBytes + 1, 'x');
  const std::string listing = "CustomLevelsInfo/World_1/Levels/";
  // The first write is one the player may make alone. The second names ua as the owner of a
  // listing that is stored as ub's, so the check cannot go by the UserID in the new fields, and
  // the refusal has to take the first write down too.
  CommitRequest halfForeign = One(set, "UsersLevels/ua/Levels/Lb", {{"UserID", "ua"}});
  halfForeign.writes.push_back({update, listing + "Lb", {{"UserID", "ua"}, {"Review", "pending"}}});
  // The seeded period ended long ago; the next one runs a week from the server's now.
  const auto now =
      std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  // The period document r4 is created in the same commit that points the head at it. Rewards is
  // left out of the update, so the stored ones stay.
  CommitRequest rollOver = One(set, "Ranking/Global/List/r4");
  rollOver.writes.push_back({update,
                             "Ranking/Global",
                             {{"Current", "r4"},
                              {"StartedAt", Timestamp(now)},
                              {"EndAt", Timestamp(now + std::chrono::days(7))}}});
  // Two steps of 60 on one entry would add 120, far over the 65 that the table refuses as a single
  // step. Checking each write alone would let a player split a large gain into pieces.
  CommitRequest twice =
      One(update, "Ranking/Global/List/r1/Users/ua", {{"Medals", FieldValue::Increment(60)}});
  twice.writes.push_back(twice.writes[0]);
  // Makes the commit hold only if its first document is still at the version that was read, as a
  // transaction does. The commit is taken by value, so each row gets its own copy, and it needs at
  // least one write.
  auto withRead = [](CommitRequest c, int64_t version) {
    c.preconditions.push_back({c.writes[0].path, version});
    return c;
  };
  struct Case {
    const char* name;
    CommitRequest commit;
    bool allowed;
  };
  const std::string a = accountA_, b = accountB_;
  // The rows run in this order on one store, and the allowed ones change it, so a new row must not
  // disturb what a later one expects. For example, the medals of ua go from 3 to 11 with the win
  // and to -2 with the loss: the step is judged there, not the total. Rows on documents of ub
  // check ownership, since each commit comes from the first player.
  const std::vector<Case> cases = {
      {"own new user record", One(set, "Users/new", {{"AuthID", a}, {"Name", "N"}}), true},
      {"own record's fields", One(update, "Users/ua", {{"Name", "Ana 2"}}), true},
      {"a record for another account", One(set, "Users/x", {{"AuthID", b}}), false},
      {"a record with no account", One(set, "Users/y", {{"Name", "?"}}), false},
      {"another player's record", One(update, "Users/ub", {{"Name", "mine"}}), false},
      {"handing one's record to another", One(update, "Users/ua", {{"AuthID", b}}), false},
      {"deleting another's record", One(del, "Users/ub"), false},
      {"own medals by a battle's win",
       One(update, "Ranking/Global/List/r1/Users/ua", {{"Medals", FieldValue::Increment(8)}}),
       true},
      {"own medals by a battle's loss",
       One(update, "Ranking/Global/List/r1/Users/ua", {{"Medals", FieldValue::Increment(-13)}}),
       true},
      {"own medals beyond any battle",
       One(update, "Ranking/Global/List/r1/Users/ua", {{"Medals", FieldValue::Increment(65)}}),
       false},
      {"own medals set outright", One(update, "Ranking/Global/List/r1/Users/ua", {{"Medals", 100}}),
       false},
      {"own new entry at 0",
       One(set, "Ranking/Global/List/r2/Users/ua", {{"Medals", 0}, {"UserName", "Ana"}}), true},
      {"own new entry above 0", One(set, "Ranking/Global/List/r3/Users/ua", {{"Medals", 40}}),
       false},
      {"another's entry",
       One(update, "Ranking/Global/List/r1/Users/ub", {{"Medals", FieldValue::Increment(1)}}),
       false},
      {"another's daily entry",
       One(set, "Ranking/Daily/List/d1/Groups/g1/Users/ub", {{"Medals", 0}}), false},
      {"own medals stepped twice in one commit", twice, false},
      {"a finished period's roll-over", rollOver, true},
      {"a period's rewards", One(update, "Ranking/Global", {{"Rewards", Value(Value::Array{999})}}),
       false},
      {"own match", One(set, "Matches/ma", {{"UserID", "ua"}, {"LevelID", "L1"}}), true},
      {"own match's level index entry",
       One(set, "Levels/L1/Matches/ma", {{"UserID", "ua"}, {"Strokes", 3}}), true},
      {"a match under another's id", One(set, "Matches/mc", {{"UserID", "ub"}}), false},
      {"overwriting another's match", One(set, "Matches/mb", {{"UserID", "ua"}}), false},
      {"own upload", One(set, "UsersLevels/ua/Levels/L9", {{"UserID", "ua"}}), true},
      {"an upload under another's id", One(set, "UsersLevels/ub/Levels/L9", {{"UserID", "ub"}}),
       false},
      {"an upload as DevUser without the mark",
       One(set, "UsersLevels/DevUser/Levels/L9", {{"UserID", "DevUser"}}), false},
      {"an upload with another owner", One(set, "UsersLevels/ua/Levels/L8", {{"UserID", "ub"}}),
       false},
      {"an upload at the size limit",
       One(set, "UsersLevels/ua/Levels/L7", {{"UserID", "ua"}, {"LevelData", atLimit}}), true},
      {"an upload over the size limit",
       One(set, "UsersLevels/ua/Levels/L6", {{"UserID", "ua"}, {"LevelData", overLimit}}), false},
      {"own listing waiting for review",
       One(set, listing + "L9", {{"UserID", "ua"}, {"Review", "pending"}}), true},
      {"a listing under another's id",
       One(set, listing + "L8", {{"UserID", "ub"}, {"Review", "pending"}}), false},
      {"approving one's own listing", One(update, listing + "La", {{"Review", "approved"}}), false},
      {"a listing without review", One(set, listing + "L5", {{"UserID", "ua"}}), false},
      {"both documents of an upload over another's listing", halfForeign, false},
      {"clearing the matches of one's own level", One(del, listing + "La/MatchesRef/mb"), true},
      {"clearing the matches of another's level", One(del, listing + "Lb/MatchesRef/mb"), false},
      {"taking down one's approved level", One(del, "CommunityLevels/La"), true},
      {"taking down another's approved level", One(del, "CommunityLevels/Lb"), false},
      {"approving a level oneself", One(set, "CommunityLevels/L9", {{"UserID", "ua"}}), false},
      {"redeeming a code for another player",
       withRead(One(update, "RedeemCode/GIFT2", {{"Received", 1}, {"ReceivedBy", "ub"}}), gift2),
       false},
      {"a receipt time of the player's choosing",
       withRead(One(update, "RedeemCode/GIFT2", {{"Received", 1}, {"ReceivedAt", 5}}), gift2),
       false},
      {"redeeming a code with who and when",
       withRead(One(update, "RedeemCode/GIFT2",
                    {{"Received", 1},
                     {"ReceivedBy", "ua"},
                     {"ReceivedAt", FieldValue::ServerTimestamp()}}),
                gift2),
       true},
      {"redeeming a code in a transaction",
       withRead(One(update, "RedeemCode/GIFT", {{"Received", 1}}), gift), true},
      {"redeeming a code blindly", One(update, "RedeemCode/GIFT", {{"Received", 1}}), false},
      {"redeeming a used code", withRead(One(update, "RedeemCode/USED", {{"Received", 1}}), used),
       false},
      {"a code's amount", withRead(One(update, "RedeemCode/USED", {{"Amount", 5000}}), used),
       false},
      {"a new code", One(set, "RedeemCode/FREE", {{"Received", 0}, {"Amount", 9}}), false},
      {"a version alert", One(set, "Versions/Editor_0.1.0", {{"Block", true}}), false},
      {"one's own account", One(update, std::string("Accounts/") + a, {{"Developer", true}}),
       false},
      {"the remote configuration", One(set, "Config/Remote", {{"ads", 0}}), false},
  };
  // SCOPED_TRACE adds the row's name to failures reported inside the helper, which would otherwise
  // show only the helper's own lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVerdict(*a_, *op_, c.commit, c.allowed);
  }
  // A batch with one refused write commits none of it.
  CommitRequest mixed = One(update, "Users/ua", {{"Name", "batch"}});
  // The first write matches a row allowed above and this one matches a refused row, so the refusal
  // can only come from the second write, after a first one that would pass.
  mixed.writes.push_back({update, "Users/ub", {{"Name", "batch"}}});
  EXPECT_FALSE(a_->Commit(mixed));
  // The table has already renamed ua to "Ana 2", so the check is that the batch's name did not
  // arrive rather than that the seeded name is still there.
  EXPECT_NE(Read(*op_, "Users/ua").Text("Name"), "batch");
}

// Reads have rules of their own: players may read one another's Users records, but not the
// Accounts collection, not even the document of their own account.
TEST_F(RulesTest, ReadsStayOutOfTheServersOwnCollections) {
  EXPECT_TRUE(Read(*a_, "Users/ub").exists) << "players read each other's public records";
  auto account = a_->Get("Accounts/" + accountA_);
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error().code, Code::kPermissionDenied);
  // The empty path asks for the collections at the root, which is refused to players as well.
  auto list = a_->ListCollections("");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().code, Code::kPermissionDenied);
  EXPECT_TRUE(op_->Get("Accounts/" + accountA_)) << "operators do";
  // The stored secret is a keyed hash, never the secret itself.
  const Snapshot s = Read(*op_, "Accounts/" + accountA_);
  EXPECT_EQ(s.Text("SecretHash").size(), 64u);
}

TEST_F(RulesTest, ADeveloperMarkOpensDevUserUploads) {
  // Opened by hand instead of with NewPlayer, which hands out only the account id. This test needs
  // the secret too, to sign in a second time and to build wrong credentials.
  auto dev = HttpStore::Open({server_->url(), {}, 10}).value();
  auto made = dev->CreateAccount();
  ASSERT_TRUE(made);
  const HttpStore::Credentials credentials{made.value().account, made.value().secret, {}};
  dev->SetCredentials(credentials);
  CommitRequest upload = One(Write::Kind::kSet, "UsersLevels/DevUser/Levels/L1",
                             {{"UserID", "DevUser"}, {"LevelData", "{}"}});
  // The same commit is sent again after the mark is set and then succeeds, so the developer mark
  // is the only thing that separates the two verdicts.
  EXPECT_EQ(dev->Commit(upload).error().code, Code::kPermissionDenied);
  // The operator has to set the mark, since a player's update of its own account document is
  // refused, as the table above shows.
  ASSERT_TRUE(op_->Commit(
      One(Write::Kind::kUpdate, "Accounts/" + made.value().account, {{"Developer", true}})));
  // The mark rides in the token: the next sign-in carries it.
  dev->SetCredentials(credentials);
  auto done = dev->Commit(upload);
  EXPECT_TRUE(done) << done.error().ToString();
  EXPECT_FALSE(a_->Commit(upload)) << "other players still may not";

  // The account is real and only the secret differs. The refusal is seen on the next request, a
  // read of a public record that a player with the right secret is allowed.
  HttpStore::Credentials wrong = credentials;
  wrong.secret = "not-the-secret";
  dev->SetCredentials(wrong);
  auto refused = dev->Get("Users/ua");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, Code::kPermissionDenied);
}

// Requests that must never reach the rules: no token, a bad token, a bad path, a body over the
// limit. Sent by hand, as a hostile client would.
TEST_F(RulesTest, TokensPathsAndBodiesAreCheckedBeforeAnything) {
  httplib::Client http("127.0.0.1", server_->port());
  // Loads the signing key from the running server's own directory, so tokens issued here pass its
  // check without a sign-in, and their issue time can be chosen.
  auto keys = server::Keys::Load(server_->keyDir());
  ASSERT_TRUE(keys);
  const int64_t now = std::time(nullptr);
  const std::string good = keys.value().IssueToken({accountA_, server::Caller::Role::kPlayer}, now);
  // Changes the last character only. A token that ends in 'A' gets a 'B' and one with another
  // ending gets an 'A', so the result always differs from the good token.
  std::string forged = good;
  forged.back() = forged.back() == 'A' ? 'B' : 'A';
  // Issued an hour ago, which is expired only as long as Keys::kTokenSeconds is at most 3600. A
  // longer token life needs an earlier issue time here.
  const std::string expired =
      keys.value().IssueToken({accountA_, server::Caller::Role::kPlayer}, now - 3600);
  // A second key directory gives a second signing key. The token made with it claims the operator
  // role, to show that the role in a token counts for nothing when the signature is not this
  // server's.
  TempDir otherKeys;
  auto other = server::Keys::Load(otherKeys.path());
  ASSERT_TRUE(other);
  const std::string foreign =
      other.value().IssueToken({accountA_, server::Caller::Role::kOperator}, now);

  // The write is one the rules would refuse as well, and with the same permission-denied code. The
  // 401 status is what shows that the token was turned down, and the name read after the loop
  // shows that nothing was written.
  const std::string body =
      Json(CommitToJson(One(Write::Kind::kUpdate, "Users/ub", {{"Name", "x"}}))).dump();
  struct TokenCase {
    const char* name;
    std::string header;
  };
  for (const TokenCase& t : std::vector<TokenCase>{{"no token", ""},
                                                   {"not a bearer", "Basic abc"},
                                                   {"forged", "Bearer " + forged},
                                                   {"expired", "Bearer " + expired},
                                                   {"another server's", "Bearer " + foreign},
                                                   {"garbage", "Bearer ..."}}) {
    SCOPED_TRACE(t.name);
    httplib::Headers h;
    // An empty header in the table means that no Authorization header is sent at all, which is a
    // different request from one with an empty value.
    if (!t.header.empty()) h.emplace("Authorization", t.header);
    // An httplib result is true as soon as a response arrived, whatever its status, so the ASSERT
    // only rules out a broken connection and the status is checked separately.
    auto get = http.Get("/v1/docs/Users/ua", h);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 401);
    auto post = http.Post("/v1/commit", h, body, "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 401);
    EXPECT_EQ(Json::parse(post->body)["code"], "permission-denied");
  }
  EXPECT_EQ(Read(*op_, "Users/ub").Text("Name"), "Bia");

  const httplib::Headers auth = {{"Authorization", "Bearer " + good}};
  // These go out with a valid token, so a 400 can come only from the path. They cover dot
  // segments, empty segments at the start, middle and end, a decoded NUL and newline, a name in
  // double underscores, and the byte FF, which never occurs in UTF-8.
  for (const char* path : {"Users/..", "Users/.", "Users//ua", "Users/ua/", "/Users/ua",
                           "Users/a%00b", "Users/a%0Ab", "Users/__x__", "Users/%FF"}) {
    SCOPED_TRACE(path);
    auto get = http.Get((std::string("/v1/docs/") + path).c_str(), auth);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 400);
    EXPECT_EQ(Json::parse(get->body)["code"], "invalid-argument");
  }
  // The same kinds of path inside a JSON body, where no URL decoding takes part. The length 9
  // counts "Users/" as 6 plus 'a', the NUL and 'b'; without it the string would end at the NUL and
  // become the valid path Users/a.
  for (const std::string& path :
       std::vector<std::string>{"Users/../Versions/x", "Users//x", std::string("Users/a\0b", 9)}) {
    // nlohmann reads a brace list of pairs that begin with strings as an object, so the extra pair
    // of braces after "writes" is what makes it an array holding one write. AuthID is the player's
    // own account, which leaves the path as the only thing wrong.
    Json commit = {
        {"writes", {{{"op", "set"}, {"path", path}, {"fields", {{"AuthID", accountA_}}}}}}};
    auto r = http.Post("/v1/commit", auth, commit.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << r->body;
  }
  // Each body breaks at a later stage: not JSON at all, writes that is no array, an operation the
  // format lacks, and a field holding a fraction.
  for (const char* bad : {"not json", "{\"writes\": 5}",
                          "{\"writes\": [{\"op\": \"merge\", \"path\": \"Users/ua\"}]}",
                          "{\"writes\": [{\"op\": \"set\", \"path\": \"Users/ua\", "
                          "\"fields\": {\"F\": 1.5}}]}"}) {
    auto r = http.Post("/v1/commit", auth, bad, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << bad;
  }
  // This server takes bodies up to 2 MiB.
  auto huge = http.Post("/v1/commit", auth, std::string(3u << 20, ' '), "application/json");
  // 3 << 20 is 3,145,728 bytes against a limit of 2,097,152. The blanks are no valid JSON either,
  // so a 413 instead of a 400 shows that the size is checked before the body is parsed.
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(Json::parse(huge->body)["code"], "invalid-argument");

  // Sent without the headers used above, since this request has to work before a player has signed
  // in.
  auto head = http.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200) << "the connectivity check needs no token";
  EXPECT_TRUE(head->has_header("Date"));

  EXPECT_FALSE(Read(*op_, "Users/new").exists) << "nothing above was stored";
}

// The players' games roll the ranking periods over; the server lets only a roll-over of a
// finished period through, to a next period such as the game computes, and keeps the daily
// groups at ten. On both stores, with the server's clock set.
class RankingRules : public ::testing::TestWithParam<bool> {
 protected:
  // A moment in January 2026, in UTC because sys_days counts from the system clock's epoch: At(17,
  // 23, 55) is 2026-01-17 23:55.
  static Timestamp At(unsigned day, int hour, int minute = 0) {
    using namespace std::chrono;
    return Timestamp(sys_days(year(2026) / January / day) + hours(hour) + minutes(minute));
  }

  void SetUp() override {
    std::string spec = "sqlite:" + dir_.file.string();
    if (GetParam()) {
      // The macro declares url inside this block, so its value is copied to spec, which outlives
      // it. Without a cluster it returns from SetUp by a skip or a failure, and in both cases the
      // test body does not run.
      GOLF_NEED_POSTGRES(url);
      spec = url;
    }
    // The first 0 keeps the server's default body limit and the second lets it take a free port.
    // The lambda reads now_ at each call, so a test can move the time while the server runs.
    server_ = std::make_unique<LocalServer>(spec, std::filesystem::path{}, 0, 0,
                                            [this] { return now_.load(); });
    ASSERT_TRUE(server_->ok());
    op_ = server_->Operator();
    player_ = server_->NewPlayer(&account_);
    ASSERT_TRUE(op_ && player_);
    ASSERT_TRUE(op_->Commit(SetOne("Users/ua", {{"AuthID", account_}})));
  }

  // A week from Sunday 03:00 and a day from Saturday 03:00, both ending at Sunday 2026-01-18
  // 03:00; the daily period "d1" has one seat left in its newest group, "d2" none.
  void Seed() {
    // Runs again before each row and puts the heads and counters back with full writes. It deletes
    // nothing, so a period or group made by an earlier row stays. That is why the row for a period
    // with no document uses g3, an id that no other row creates, and why new rows should bring
    // fresh ids.
    CommitRequest seed;
    auto add = [&seed](std::string path, WriteFields f) {
      seed.writes.push_back({Write::Kind::kSet, std::move(path), std::move(f)});
    };
    add("Ranking/Global", {{"Current", "g1"},
                           {"StartedAt", At(11, 3)},
                           {"EndAt", At(18, 3)},
                           {"Rewards", Value(Value::Array{500, 300})}});
    add("Ranking/Global/List/g1", {});
    // Exists for the roll-overs that do not create their period document, so that they have a
    // valid period to point to.
    add("Ranking/Global/List/gnext", {});
    add("Ranking/Daily", {{"Current", "d1"},
                          {"StartedAt", At(17, 3)},
                          {"EndAt", At(18, 3)},
                          {"Rewards", Value(Value::Array{50, 30})}});
    // With 9 counted, one more seat makes 10 and is allowed. From the 10 in d2 the same step would
    // make 11 and is refused, so a player has to open a new group there.
    add("Ranking/Daily/List/d1", {{"LastGroup", "ga"}, {"UsersCount", 9}});
    add("Ranking/Daily/List/d1/Groups/ga", {});
    add("Ranking/Daily/List/d2", {{"LastGroup", "gb"}, {"UsersCount", 10}});
    add("Ranking/Daily/List/d2/Groups/gb", {});
    auto done = op_->Commit(seed);
    ASSERT_TRUE(done) << done.error().ToString();
  }

  int64_t VersionOf(const std::string& path) { return Read(*op_, path).version; }

  StoreDir dir_;
  // Atomic because the test writes it while the server, running on its own thread, reads it
  // through the clock. It is declared before server_ so that it is still alive when the server
  // stops.
  std::atomic<Timestamp> now_{At(18, 1)};
  std::unique_ptr<LocalServer> server_;
  std::shared_ptr<HttpStore> op_, player_;
  std::string account_;
};

// The commit of the game's global join at a roll-over, in a transaction that read the head.
CommitRequest GlobalRollOver(const std::string& id, Timestamp start, Timestamp end,
                             bool createsPeriod = true, WriteFields extra = {}) {
  CommitRequest c;
  // Without this write the head can only point to a period document that is already stored, which
  // is what the rows passing false try out.
  if (createsPeriod) c.writes.push_back({Write::Kind::kSet, "Ranking/Global/List/" + id, {}});
  WriteFields head = {{"StartedAt", start}, {"EndAt", end}, {"Current", id}};
  // Adds the fields a row wants on top of the game's own, such as Rewards. None of the rows passes
  // StartedAt, EndAt or Current here, so the three values above stand.
  head.merge(extra);
  c.writes.push_back({Write::Kind::kUpdate, "Ranking/Global", std::move(head)});
  c.writes.push_back({Write::Kind::kSet,
                      "Ranking/Global/List/" + id + "/Users/ua",
                      {{"UserName", "Ana"}, {"Medals", 0}}});
  return c;
}

// The commit of the game's daily join at a roll-over: the new period opens its first group.
CommitRequest DailyRollOver(const std::string& id, Timestamp start, Timestamp end) {
  const std::string period = "Ranking/Daily/List/" + id;
  CommitRequest c;
  // The count starts at 1 because the player's own entry, the last write of this commit, takes the
  // first seat of g0. The group document is written in the same commit, so LastGroup never names a
  // group that is not there.
  c.writes.push_back({Write::Kind::kSet, period, {{"LastGroup", "g0"}, {"UsersCount", 1}}});
  c.writes.push_back({Write::Kind::kSet, period + "/Groups/g0", {}});
  c.writes.push_back({Write::Kind::kUpdate,
                      "Ranking/Daily",
                      {{"StartedAt", start}, {"EndAt", end}, {"Current", id}}});
  c.writes.push_back({Write::Kind::kSet, period + "/Groups/g0/Users/ua", {{"Medals", 0}}});
  return c;
}

CommitRequest Writes(std::vector<Write> writes) {
  CommitRequest c;
  c.writes = std::move(writes);
  return c;
}

TEST_P(RankingRules, PlayersRollOnlyFinishedPeriodsOverAndFillGroupsToTen) {
  const auto set = Write::Kind::kSet, update = Write::Kind::kUpdate, del = Write::Kind::kDelete;
  const std::string d1 = "Ranking/Daily/List/d1", d2 = "Ranking/Daily/List/d2";
  const FieldValue seat = FieldValue::Increment(1);
  // The next period starts where the seeded one ends and lasts seven days. With the clock at the
  // 18th 01:00, an end on the 26th at 01:00 is eight days ahead and passes, while 02:00 is an hour
  // more and fails. A start on the 19th at 02:00 is 25 hours ahead and fails too.
  const Timestamp nextStart = At(18, 3), nextEnd = At(25, 3);
  const Timestamp dayStart = At(18, 3), dayEnd = At(19, 3);
  struct Case {
    const char* name;
    CommitRequest commit;
    bool allowed;
    // The periods end on the 18th at 03:00. A roll-over passes at 23:55 the evening before, 3
    // hours 5 minutes early, and fails at 23:45, 3 hours 15 minutes early, so the earliest moment
    // lies between the two. Rows that give no time use this default.
    Timestamp now = At(18, 1);  // two hours before the periods end: both finished
  };
  // The daily rows follow the same pattern on a shorter scale: at the 18th 01:00 an end 26 hours
  // ahead passes and one 50 hours ahead fails. For the groups, a count may grow by a single seat
  // per commit, or restart at 1 together with a LastGroup whose document is created in that
  // commit. Naming gb again fails because that group already exists.
  const std::vector<Case> cases = {
      {"the game's global roll-over", GlobalRollOver("g2", nextStart, nextEnd), true},
      {"the same, three hours before the end", GlobalRollOver("g2", nextStart, nextEnd), true,
       At(18, 0)},
      {"the same, within the clock allowance", GlobalRollOver("g2", nextStart, nextEnd), true,
       At(17, 23, 55)},
      {"an early roll-over", GlobalRollOver("g2", nextStart, nextEnd), false, At(17, 23, 45)},
      {"the game's roll-over found on Tuesday", GlobalRollOver("g2", nextStart, nextEnd), true,
       At(20, 10)},
      {"onto a period document made before",
       GlobalRollOver("gnext", nextStart, nextEnd, /*createsPeriod=*/false), true},
      {"onto a period with no document",
       GlobalRollOver("g3", nextStart, nextEnd, /*createsPeriod=*/false), false},
      {"onto a period id with a slash", GlobalRollOver("g1/Users/ua", nextStart, nextEnd, false),
       false},
      {"keeping the running period's id", GlobalRollOver("g1", nextStart, nextEnd, false), false},
      {"an end at the furthest bound", GlobalRollOver("g2", nextStart, At(26, 1)), true},
      {"an end far ahead", GlobalRollOver("g2", nextStart, At(26, 2)), false},
      {"an end within minutes", GlobalRollOver("g2", nextStart, At(18, 1, 5)), false},
      {"an end a day on, to roll over again", GlobalRollOver("g2", nextStart, At(19, 3)), false},
      {"an end already past", GlobalRollOver("g2", nextStart, At(18, 0)), false},
      {"a start over a day ahead", GlobalRollOver("g2", At(19, 2), nextEnd), false},
      {"changed rewards",
       GlobalRollOver("g2", nextStart, nextEnd, true, {{"Rewards", Value(Value::Array{999})}}),
       false},
      {"the same rewards named again",
       GlobalRollOver("g2", nextStart, nextEnd, true, {{"Rewards", Value(Value::Array{500, 300})}}),
       true},
      {"another field on the head",
       GlobalRollOver("g2", nextStart, nextEnd, true, {{"Open", true}}), false},
      {"a roll-over without a start",
       One(update, "Ranking/Global", {{"Current", "gnext"}, {"EndAt", nextEnd}}), false},
      {"the end as the commit's time",
       One(update, "Ranking/Global",
           {{"Current", "gnext"},
            {"StartedAt", nextStart},
            {"EndAt", FieldValue::ServerTimestamp()}}),
       false},
      {"a full write of the head keeping its rewards",
       One(set, "Ranking/Global",
           {{"Current", "gnext"},
            {"StartedAt", nextStart},
            {"EndAt", nextEnd},
            {"Rewards", Value(Value::Array{500, 300})}}),
       true},
      {"a full write of the head without rewards",
       One(set, "Ranking/Global",
           {{"Current", "gnext"}, {"StartedAt", nextStart}, {"EndAt", nextEnd}}),
       false},
      {"deleting a head", One(del, "Ranking/Global"), false},
      {"a global period document with fields", One(set, "Ranking/Global/List/g9", {{"Medals", 5}}),
       false},
      {"a field on a global period's document", One(update, "Ranking/Global/List/g1", {{"X", 1}}),
       false},
      {"deleting a period", One(del, "Ranking/Global/List/g1"), false},

      {"the game's daily roll-over", DailyRollOver("d3", dayStart, dayEnd), true},
      {"the same, found two days late", DailyRollOver("d4", At(20, 3), At(21, 3)), true,
       At(20, 15)},
      {"an early daily roll-over", DailyRollOver("d5", dayStart, dayEnd), false, At(17, 20)},
      {"a daily end over two days ahead", DailyRollOver("d6", dayStart, At(20, 3)), false},
      {"a daily end that repeats the last", DailyRollOver("d7", dayStart, At(18, 3)), false},

      {"a seat in the newest group",
       Writes({{update, d1, {{"UsersCount", seat}}},
               {set, d1 + "/Groups/ga/Users/ua", {{"Medals", 0}}}}),
       true},
      {"an eleventh seat", One(update, d2, {{"UsersCount", seat}}), false},
      {"two seats in one commit",
       Writes({{update, d1, {{"UsersCount", seat}}}, {update, d1, {{"UsersCount", seat}}}}), false},
      {"a count jumping by two", One(update, d1, {{"UsersCount", FieldValue::Increment(2)}}),
       false},
      {"a count emptied to fill again",
       One(update, d1, {{"UsersCount", FieldValue::Increment(-9)}}), false},
      {"a count set outright", One(update, d1, {{"UsersCount", 3}}), false},
      {"opening the next group",
       Writes(
           {{update, d2, {{"LastGroup", "gc"}, {"UsersCount", 1}}}, {set, d2 + "/Groups/gc", {}}}),
       true},
      {"a newest group that is missing", One(update, d2, {{"LastGroup", "gz"}, {"UsersCount", 1}}),
       false},
      {"a full group made newest again",
       Writes(
           {{update, d2, {{"LastGroup", "gb"}, {"UsersCount", 1}}}, {set, d2 + "/Groups/gb", {}}}),
       false},
      {"a new group counting two",
       Writes(
           {{update, d2, {{"LastGroup", "gd"}, {"UsersCount", 2}}}, {set, d2 + "/Groups/gd", {}}}),
       false},
      {"a newest group without its count",
       Writes({{update, d2, {{"LastGroup", "ge"}}}, {set, d2 + "/Groups/ge", {}}}), false},
      {"a new period with no group",
       One(set, "Ranking/Daily/List/d8", {{"LastGroup", "-"}, {"UsersCount", 0}}), true},
      {"a new period already counting",
       One(set, "Ranking/Daily/List/d9", {{"LastGroup", "-"}, {"UsersCount", 5}}), false},
      {"a period's counters written over", One(set, d2, {{"LastGroup", "-"}, {"UsersCount", 0}}),
       false},
      {"deleting a daily period", One(del, d1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous row was allowed to change, so each verdict is reached from g1, d1
    // and d2 as seeded. It commits as the operator, whom the clock does not hold back, so it may
    // run before the time is set.
    Seed();
    now_ = c.now;
    ExpectVerdict(*player_, *op_, c.commit, c.allowed);
  }

  // A roll-over the game ran in a transaction whose head another player has rolled since fails
  // its precondition (and runs again), rather than being refused on the new head.
  Seed();
  // Set explicitly so that this part does not depend on the time that the last row of the table
  // left behind.
  now_ = At(18, 1);
  CommitRequest first = GlobalRollOver("g7", nextStart, nextEnd);
  CommitRequest second = GlobalRollOver("g8", nextStart, nextEnd);
  // The version is read before the first roll-over is committed, as if both players had read the
  // same head. The first commit then moves the head on and makes this precondition stale.
  second.preconditions.push_back({"Ranking/Global", VersionOf("Ranking/Global")});
  ASSERT_TRUE(player_->Commit(first));
  auto late = player_->Commit(second);
  ASSERT_FALSE(late);
  // By now the head is g7, which ends on the 25th, so the rules alone would refuse g8 as too
  // early. Getting the precondition code shows that preconditions are checked before the rules;
  // the other order would give the game a permission error that it could not tell from a real
  // refusal.
  EXPECT_EQ(late.error().code, Code::kFailedPrecondition) << late.error().message;
  EXPECT_EQ(Read(*op_, "Ranking/Global").Text("Current"), "g7");

  // Operators set a head as they like, while its period runs.
  auto init = op_->Commit(One(set, "Ranking/Global",
                              {{"Current", "g9"},
                               {"StartedAt", At(1, 0)},
                               {"EndAt", At(31, 0)},
                               {"Rewards", Value(Value::Array{1})}}));
  // From a player this write would break several rules at once: g7 still has a week to run, g9 has
  // no period document, the end is 13 days ahead and the rewards change.
  EXPECT_TRUE(init) << init.error().ToString();
}

// Runs the suite once per parameter, false on SQLite and true on PostgreSQL. The lambda turns the
// parameter into the name shown for each run, in which googletest accepts no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Stores, RankingRules, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

TEST(KeysTest, TokensAreSignedExpireAndSecretsAreKeyedHashes) {
  TempDir dir;
  auto keys = server::Keys::Load(dir.path());
  ASSERT_TRUE(keys);
  // Only the owner may read or write the key file. perms::all covers just the read, write and
  // execute bits, so the mask keeps set-id and sticky bits out of the comparison.
  EXPECT_EQ(std::filesystem::status(dir.path() / "signing.key").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A second load of the same directory stands in for a restart. What the first object signed is
  // verified with this one, which works only if the key was stored and read back.
  auto again = server::Keys::Load(dir.path());
  ASSERT_TRUE(again);
  const std::string t = keys.value().IssueToken({"acc", server::Caller::Role::kDeveloper}, 1000);
  // The token is issued at second 1000 and tested at its edge: it still holds one second before
  // its life is over and is refused, below, exactly when that is reached.
  auto caller = again.value().VerifyToken(t, 1000 + server::Keys::kTokenSeconds - 1);
  ASSERT_TRUE(caller) << "a restarted server keeps its key";
  EXPECT_EQ(caller.value().account, "acc");
  EXPECT_TRUE(caller.value().developer());
  EXPECT_FALSE(keys.value().VerifyToken(t, 1000 + server::Keys::kTokenSeconds));
  // The hash has to come out the same after a restart, since accounts store only the hash and a
  // later sign-in is compared with it.
  EXPECT_EQ(keys.value().HashSecret("s"), again.value().HashSecret("s"));
  EXPECT_NE(keys.value().HashSecret("s"), keys.value().HashSecret("t"));
  // The second pair shares its first three characters, so a comparison that stopped at the end of
  // the shorter text would wrongly call them equal.
  EXPECT_TRUE(server::Keys::SameText("abc", "abc"));
  EXPECT_FALSE(server::Keys::SameText("abc", "abcd"));
}

}  // namespace
}  // namespace golf::testing
