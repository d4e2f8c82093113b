// POST /v1/analytics and the operators' summary: batches checked, bad events refused alone, each
// event stored once per account, on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fmt/format.h>

#include <sstream>

#include "tests/server/server_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

using Json = nlohmann::json;

// Returns the event as JSON text, not as an object, because a batch carries each event as a string
// inside its own JSON.
std::string Line(const std::string& time, const std::string& name) {
  return Json{{"time", time}, {"kind", "event"}, {"name", name}, {"params", Json::object()}}.dump();
}

// Keeps the order of the pairs, which the refusal indexes rely on, and does not filter repeated or
// empty keys. Starting from an explicit array makes an empty batch send `[]` rather than null.
Json Batch(std::vector<std::pair<std::string, std::string>> keyed) {
  Json events = Json::array();
  for (auto& [key, line] : keyed) events.push_back({{"key", key}, {"line", line}});
  return {{"events", events}};
}

// Runs the admin program's entry point inside the test process with the server's store and
// operator key. A non-zero exit fails the test but still returns whatever was printed.
std::string Summary(const LocalServer& s) {
  std::vector<std::string> args = {
      "golf-admin", "--db",   s.url(), "--operator-key", (s.keyDir() / "operator.key").string(),
      "analytics",  "summary"};
  std::vector<const char*> argv;
  // The pointers borrow from `args`, which must stay unchanged and alive until Main returns.
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  EXPECT_EQ(admin::Main(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  return out.str();
}

// Shared by both stores, so each must give the same counts and the same printed summary.
void StoresEachEventOnceAndCounts(const std::string& store) {
  LocalServer s(store);
  ASSERT_TRUE(s.ok());
  auto ana = s.NewPlayer();
  auto bia = s.NewPlayer();
  ASSERT_TRUE(ana && bia);
  // The second and third events lie one millisecond apart across midnight UTC, so they must count
  // for different days. The fourth has no name and is listed under its kind, as `(user_id)`.
  const Json batch = Batch(
      {{"f1:0", Line("2026-03-10T15:30:00.250Z", "LevelComplete")},
       {"f1:120", Line("2026-03-10T23:59:59.999Z", "LevelComplete")},
       {"f1:240", Line("2026-03-11T00:00:00.000Z", "LevelComplete")},
       {"f1:360",
        Json{{"time", "2026-03-11T00:00:01.000Z"}, {"kind", "user_id"}, {"value", "u1"}}.dump()}});
  auto first = ana->Call("POST", "/v1/analytics", batch);
  ASSERT_TRUE(first) << first.error().ToString();
  EXPECT_EQ(first.value(), (Json{{"accepted", 4}, {"stored", 4}, {"refused", Json::array()}}));
  // Sent again (the answer was lost): nothing more is stored.
  auto again = ana->Call("POST", "/v1/analytics", batch);
  ASSERT_TRUE(again) << again.error().ToString();
  EXPECT_EQ(again.value()["stored"], 0);
  // The same keys from another device are other events.
  auto other = bia->Call("POST", "/v1/analytics",
                         Batch({{"f1:0", Line("2026-03-10T08:00:00.000Z", "UsePowerUp")}}));
  ASSERT_TRUE(other) << other.error().ToString();
  EXPECT_EQ(other.value()["stored"], 1);

  // Players neither read the analytics nor see them among the documents.
  auto peek = ana->Call("GET", "/v1/analytics/summary", std::nullopt);
  ASSERT_FALSE(peek);
  EXPECT_EQ(peek.error().code, db::Code::kPermissionDenied);

  // Ana's four events and bia's one make 5; a repeated batch that was stored twice would show here
  // as 9. Rows go by day and then by name, so bia's 08:00 event comes after ana's later ones, and
  // "(" sorts before "L".
  EXPECT_EQ(Summary(s),
            "Analytics events by day (5 in all)\n"
            "  2026-03-10  LevelComplete  2\n"
            "  2026-03-10  UsePowerUp     1\n"
            "  2026-03-11  (user_id)      1\n"
            "  2026-03-11  LevelComplete  1\n");
}

TEST(AnalyticsRoute, StoresEachEventOnceAndCountsOnSqlite) {
  // The directory is declared here so that it outlives the server, which the helper creates and
  // destroys.
  TempDir dir;
  StoresEachEventOnceAndCounts("sqlite:" + (dir.path() / "server.sqlite").string());
}

TEST(AnalyticsRoute, StoresEachEventOnceAndCountsOnPostgres) {
  GOLF_NEED_POSTGRES(url);
  StoresEachEventOnceAndCounts(url);
}

TEST(AnalyticsRoute, RefusesABadBatchWholeAndABadEventAlone) {
  TempDir dir;
  LocalServer s("sqlite:" + (dir.path() / "server.sqlite").string());
  ASSERT_TRUE(s.ok());
  // A plain HTTP client is used so that the test can send broken bodies and leave out the token.
  httplib::Client http("127.0.0.1", s.port());
  auto account = http.Post("/v1/accounts", "{}", "application/json");
  ASSERT_TRUE(account && account->status == 200);
  const Json made = Json::parse(account->body);
  // The new account's id and secret are exchanged for the bearer token that the posts below carry.
  auto token =
      http.Post("/v1/token", Json{{"account", made["account"]}, {"secret", made["secret"]}}.dump(),
                "application/json");
  ASSERT_TRUE(token && token->status == 200);
  const std::string bearer = "Bearer " + Json::parse(token->body)["token"].get<std::string>();
  auto post = [&](const std::string& body, bool withToken = true) {
    httplib::Headers headers;
    if (withToken) headers.emplace("Authorization", bearer);
    return http.Post("/v1/analytics", headers, body, "application/json");
  };

  const std::string good = Line("2026-03-10T15:30:00.250Z", "LevelComplete");
  std::vector<std::pair<std::string, std::string>> tooMany;
  // The loop includes 500, which gives 501 events, one over the limit. Each is valid with its own
  // key, so only the count can cause the refusal.
  for (int i = 0; i <= 500; ++i) tooMany.emplace_back(fmt::format("k{}", i), good);
  std::vector<std::pair<std::string, std::string>> tooBig;
  // 80 events with 15,000 bytes of padding make at least 1,200,000 bytes, above the 1,048,576 of 1
  // MiB, while staying far below the limit of 500 events.
  for (int i = 0; i < 80; ++i)
    tooBig.emplace_back(fmt::format("k{}", i), Json{{"time", "2026-03-10T15:30:00.250Z"},
                                                    {"kind", "event"},
                                                    {"name", "Big"},
                                                    {"pad", std::string(15000, 'x')}}
                                                   .dump());
  struct Case {
    const char* what;
    bool withToken;
    std::string body;
    int status;
    const char* message;  // a part of the reason given
  };
  // Apart from the case without a token, all carry a valid one, so the refusal comes from the
  // body. In "no list of events" the field is present but holds a string.
  const Case cases[] = {
      {"no token", false, Batch({{"k1", good}}).dump(), 401, "token"},
      {"over 500 events", true, Batch(tooMany).dump(), 400, "at most 500"},
      {"over 1 MiB", true, Batch(tooBig).dump(), 413, "over"},
      {"not JSON", true, "{\"events\": [", 400, "not JSON"},
      {"no list of events", true, Json{{"events", good}}.dump(), 400, "must be"},
      {"no events", true, Batch({}).dump(), 400, "no events"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = post(c.body, c.withToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_NE(res->body.find(c.message), std::string::npos) << res->body;
  }
  // Several refused batches held good events, so an empty summary shows that none was stored in
  // part.
  auto none = s.server().analytics().Summary();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().empty());

  // Bad events between good ones: each refused with its index and reason, the rest stored.
  const std::vector<std::pair<std::string, std::string>> mixed = {
      {"k0", good},
      {"k1", "{\"time\":"},
      {"k2", Json{{"kind", "event"}, {"name", "X"}}.dump()},
      {"k3", Line("yesterday!", "X")},
      {"k4", Json{{"time", "2026-03-10T00:00:00Z"}, {"kind", "event"}}.dump()},
      {"k5", Line("2026-03-10T00:00:00Z", std::string(101, 'n'))},
      {"a/b", good},
      {"", good},
      {"k8", Line("2026-03-11T09:00:00.000Z", "UsePowerUp")},
  };
  // Only indexes 0 and 8 are good. The request still answers 200, since refusing single events
  // does not fail the batch.
  auto res = post(Batch(mixed).dump());
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const Json answer = Json::parse(res->body);
  EXPECT_EQ(answer["accepted"], 2);
  EXPECT_EQ(answer["stored"], 2);
  // Pairs each refused event's index in the batch with part of its reason. Index 5 has a name of
  // 101 characters, index 6 a slash in its key and index 7 an empty key.
  const std::pair<int, const char*> refused[] = {
      {1, "not a JSON object"}, {2, "time"}, {3, "time"}, {4, "name"},
      {5, "over 100"},          {6, "key"},  {7, "key"}};
  // Stops the test on a wrong size, because the loop below indexes both lists together.
  ASSERT_EQ(answer["refused"].size(), std::size(refused)) << res->body;
  for (size_t i = 0; i < std::size(refused); ++i) {
    SCOPED_TRACE(refused[i].second);
    EXPECT_EQ(answer["refused"][i]["event"], refused[i].first);
    EXPECT_NE(answer["refused"][i]["error"].get<std::string>().find(refused[i].second),
              std::string::npos);
  }
  auto counts = s.server().analytics().Summary();
  ASSERT_TRUE(counts);
  // The two stored events fall on the 10th and the 11th, so there is one row for each, earlier day
  // first.
  ASSERT_EQ(counts.value().size(), 2u);
  EXPECT_EQ(counts.value()[0].name, "LevelComplete");
  EXPECT_EQ(counts.value()[1].name, "UsePowerUp");
}

}  // namespace
}  // namespace golf::testing
