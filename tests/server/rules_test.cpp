// The access rules, row by row: what a player may write is allowed, and everything else is
// refused with permission-denied and leaves the store as it was. Also the tokens and the
// request checks that come before the rules.
#include <httplib.h>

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

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<LocalServer>("sqlite:" + dir_.file.string(), std::filesystem::path{},
                                            size_t{1} << 21);
    ASSERT_TRUE(server_->ok());
    op_ = server_->Operator();
    a_ = server_->NewPlayer(&accountA_);
    b_ = server_->NewPlayer(&accountB_);
    ASSERT_TRUE(op_ && a_ && b_);
    const Timestamp t0 = *ParseTimestamp("2026-01-01T00:00:00Z");
    CommitRequest seed;
    auto add = [&seed](std::string path, WriteFields f) {
      seed.writes.push_back({Write::Kind::kSet, std::move(path), std::move(f)});
    };
    add("Users/ua", {{"AuthID", accountA_}, {"Name", "Ana"}});
    add("Users/ub", {{"AuthID", accountB_}, {"Name", "Bia"}});
    add("Ranking/Global", {{"Current", "r1"},
                           {"StartedAt", t0},
                           {"EndAt", t0},
                           {"Rewards", Value(Value::Array{50, 30})}});
    add("Ranking/Global/List/r1/Users/ua", {{"Medals", 3}});
    add("Ranking/Global/List/r1/Users/ub", {{"Medals", 3}});
    add("Matches/mb", {{"UserID", "ub"}, {"LevelID", "L1"}});
    add("RedeemCode/GIFT", {{"Received", 0}, {"Amount", 50}});
    add("RedeemCode/USED", {{"Received", 1}, {"Amount", 50}});
    add("RedeemCode/GIFT2", {{"Received", 0}, {"Amount", 20}});
    add("CustomLevelsInfo/World_1/Levels/La", {{"UserID", "ua"}, {"Review", "pending"}});
    add("CustomLevelsInfo/World_1/Levels/Lb", {{"UserID", "ub"}, {"Review", "approved"}});
    add("CustomLevelsInfo/World_1/Levels/La/MatchesRef/mb", {{"UserID", "ub"}});
    add("CustomLevelsInfo/World_1/Levels/Lb/MatchesRef/mb", {{"UserID", "ub"}});
    add("CommunityLevels/La", {{"UserID", "ua"}});
    add("CommunityLevels/Lb", {{"UserID", "ub"}});
    add("Versions/Editor_0.1.0", {{"Block", false}});
    auto done = op_->Commit(seed);
    ASSERT_TRUE(done) << done.error().ToString();
  }

  int64_t VersionOf(const std::string& path) { return Read(*op_, path).version; }

  StoreDir dir_;
  std::unique_ptr<LocalServer> server_;
  std::shared_ptr<HttpStore> op_, a_, b_;
  std::string accountA_, accountB_;
};

CommitRequest One(Write::Kind kind, std::string path, WriteFields fields = {}) {
  CommitRequest c;
  c.writes.push_back({kind, std::move(path), std::move(fields)});
  return c;
}

TEST_F(RulesTest, PlayersWriteOnlyWhatTheRulesTableAllows) {
  const auto set = Write::Kind::kSet, update = Write::Kind::kUpdate, del = Write::Kind::kDelete;
  const int64_t gift = VersionOf("RedeemCode/GIFT");
  const int64_t used = VersionOf("RedeemCode/USED");
  const int64_t gift2 = VersionOf("RedeemCode/GIFT2");
  const std::string atLimit(server::kMaxLevelDataBytes, 'x');
  const std::string overLimit(server::kMaxLevelDataBytes + 1, 'x');
  const std::string listing = "CustomLevelsInfo/World_1/Levels/";
  CommitRequest halfForeign = One(set, "UsersLevels/ua/Levels/Lb", {{"UserID", "ua"}});
  halfForeign.writes.push_back({update, listing + "Lb", {{"UserID", "ua"}, {"Review", "pending"}}});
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
      {"a period roll-over",
       One(update, "Ranking/Global", {{"Current", "r2"}, {"EndAt", FieldValue::ServerTimestamp()}}),
       true},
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int64_t> before;
    for (const Write& w : c.commit.writes) before[w.path] = VersionOf(w.path);
    auto r = a_->Commit(c.commit);
    if (c.allowed) {
      EXPECT_TRUE(r) << r.error().ToString();
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, Code::kPermissionDenied) << r.error().message;
    for (const auto& [path, version] : before) EXPECT_EQ(VersionOf(path), version) << path;
  }
  // A batch with one refused write commits none of it.
  CommitRequest mixed = One(update, "Users/ua", {{"Name", "batch"}});
  mixed.writes.push_back({update, "Users/ub", {{"Name", "batch"}}});
  EXPECT_FALSE(a_->Commit(mixed));
  EXPECT_NE(Read(*op_, "Users/ua").Text("Name"), "batch");
}

TEST_F(RulesTest, ReadsStayOutOfTheServersOwnCollections) {
  EXPECT_TRUE(Read(*a_, "Users/ub").exists) << "players read each other's public records";
  auto account = a_->Get("Accounts/" + accountA_);
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error().code, Code::kPermissionDenied);
  auto list = a_->ListCollections("");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().code, Code::kPermissionDenied);
  EXPECT_TRUE(op_->Get("Accounts/" + accountA_)) << "operators do";
  // The stored secret is a keyed hash, never the secret itself.
  const Snapshot s = Read(*op_, "Accounts/" + accountA_);
  EXPECT_EQ(s.Text("SecretHash").size(), 64u);
}

TEST_F(RulesTest, ADeveloperMarkOpensDevUserUploads) {
  auto dev = HttpStore::Open({server_->url(), {}, 10}).value();
  auto made = dev->CreateAccount();
  ASSERT_TRUE(made);
  const HttpStore::Credentials credentials{made.value().account, made.value().secret, {}};
  dev->SetCredentials(credentials);
  CommitRequest upload = One(Write::Kind::kSet, "UsersLevels/DevUser/Levels/L1",
                             {{"UserID", "DevUser"}, {"LevelData", "{}"}});
  EXPECT_EQ(dev->Commit(upload).error().code, Code::kPermissionDenied);
  ASSERT_TRUE(op_->Commit(
      One(Write::Kind::kUpdate, "Accounts/" + made.value().account, {{"Developer", true}})));
  // The mark rides in the token: the next sign-in carries it.
  dev->SetCredentials(credentials);
  auto done = dev->Commit(upload);
  EXPECT_TRUE(done) << done.error().ToString();
  EXPECT_FALSE(a_->Commit(upload)) << "other players still may not";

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
  auto keys = server::Keys::Load(server_->keyDir());
  ASSERT_TRUE(keys);
  const int64_t now = std::time(nullptr);
  const std::string good = keys.value().IssueToken({accountA_, server::Caller::Role::kPlayer}, now);
  std::string forged = good;
  forged.back() = forged.back() == 'A' ? 'B' : 'A';
  const std::string expired =
      keys.value().IssueToken({accountA_, server::Caller::Role::kPlayer}, now - 3600);
  TempDir otherKeys;
  auto other = server::Keys::Load(otherKeys.path());
  ASSERT_TRUE(other);
  const std::string foreign =
      other.value().IssueToken({accountA_, server::Caller::Role::kOperator}, now);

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
    if (!t.header.empty()) h.emplace("Authorization", t.header);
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
  for (const char* path : {"Users/..", "Users/.", "Users//ua", "Users/ua/", "/Users/ua",
                           "Users/a%00b", "Users/a%0Ab", "Users/__x__", "Users/%FF"}) {
    SCOPED_TRACE(path);
    auto get = http.Get((std::string("/v1/docs/") + path).c_str(), auth);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 400);
    EXPECT_EQ(Json::parse(get->body)["code"], "invalid-argument");
  }
  for (const std::string& path :
       std::vector<std::string>{"Users/../Versions/x", "Users//x", std::string("Users/a\0b", 9)}) {
    Json commit = {
        {"writes", {{{"op", "set"}, {"path", path}, {"fields", {{"AuthID", accountA_}}}}}}};
    auto r = http.Post("/v1/commit", auth, commit.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << r->body;
  }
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
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(Json::parse(huge->body)["code"], "invalid-argument");

  auto head = http.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200) << "the connectivity check needs no token";
  EXPECT_TRUE(head->has_header("Date"));

  EXPECT_FALSE(Read(*op_, "Users/new").exists) << "nothing above was stored";
}

TEST(KeysTest, TokensAreSignedExpireAndSecretsAreKeyedHashes) {
  TempDir dir;
  auto keys = server::Keys::Load(dir.path());
  ASSERT_TRUE(keys);
  EXPECT_EQ(std::filesystem::status(dir.path() / "signing.key").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto again = server::Keys::Load(dir.path());
  ASSERT_TRUE(again);
  const std::string t = keys.value().IssueToken({"acc", server::Caller::Role::kDeveloper}, 1000);
  auto caller = again.value().VerifyToken(t, 1000 + server::Keys::kTokenSeconds - 1);
  ASSERT_TRUE(caller) << "a restarted server keeps its key";
  EXPECT_EQ(caller.value().account, "acc");
  EXPECT_TRUE(caller.value().developer());
  EXPECT_FALSE(keys.value().VerifyToken(t, 1000 + server::Keys::kTokenSeconds));
  EXPECT_EQ(keys.value().HashSecret("s"), again.value().HashSecret("s"));
  EXPECT_NE(keys.value().HashSecret("s"), keys.value().HashSecret("t"));
  EXPECT_TRUE(server::Keys::SameText("abc", "abc"));
  EXPECT_FALSE(server::Keys::SameText("abc", "abcd"));
}

}  // namespace
}  // namespace golf::testing
