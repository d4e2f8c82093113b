// Analytics: the fan-out and the adapters' conversions, every event the game sends, and the
// desktop's event file (whole lines, rotation, sessions) written off the main thread.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/platform/files.hpp"
#include "services/analytics/event_journal.hpp"
#include "services/analytics/local_analytics_service.hpp"
#include "services/analytics/service_loggers.hpp"
#include "tests/services/device_fixture.hpp"

namespace golf::testing {
namespace {

namespace qa = quorvane::analytics;

// Fails on both event overloads and accepts the other calls quietly. The text "disk full" matters,
// because the manager test below looks for it in the logged warning.
class Throwing final : public qa::IAnalyticsLogger {
 public:
  void LogEvent(std::string_view) override { throw std::runtime_error("disk full"); }
  void LogEvent(std::string_view, const qa::Parameters&) override {
    throw std::runtime_error("disk full");
  }
  void LogAdImpression(const qa::AdImpressionData&) override {}
  void SetUserId(std::string_view) override {}
  void SetUserProperty(std::string_view, std::string_view) override {}
};

// What the analytics service receives.
class ServiceRecorder final : public qa::AnalyticsService {
 public:
  std::vector<std::pair<std::string, qa::ServiceParameters>> events;
  // One text per call other than an event, in a single list, so that a test can check the order
  // across different setters with one comparison. Events go to their own list, which is why this
  // one can stay empty after an event was sent.
  std::vector<std::string> calls;
  void LogEvent(std::string_view name, const qa::ServiceParameters& p) override {
    events.emplace_back(std::string(name), p);
  }
  void SetUserId(std::string_view id) override { calls.push_back("user " + std::string(id)); }
  void SetUserProperty(std::string_view n, std::string_view v) override {
    calls.push_back("property " + std::string(n) + "=" + std::string(v));
  }
  void SetAnalyticsCollectionEnabled(bool on) override { calls.push_back(on ? "collect" : "stop"); }
  void SetSessionTimeoutDuration(std::chrono::seconds s) override {
    calls.push_back("timeout " + std::to_string(s.count()));
  }
  // Answers at once, on the caller's thread, so the instance ID is already logged when the step
  // that asked for it returns.
  void GetAnalyticsInstanceId(std::function<void(std::string)> done) override { done("inst-7"); }
};

// Flattens each call to one line of text. Ad revenue is kept as whole structs instead, since the
// tests check its fields.
class AttributionRecorder final : public qa::AttributionService {
 public:
  std::vector<std::string> calls;
  std::vector<AdRevenue> revenue;
  void Event(std::string_view name,
             const std::map<std::string, std::string, std::less<>>& attributes) override {
    std::string line = "event " + std::string(name);
    // The map is sorted by key, so the line has a fixed order whatever order the caller gave the
    // parameters in.
    for (const auto& [k, v] : attributes) line += " " + k + "=" + v;
    calls.push_back(line);
  }
  void ReportAdRevenue(const AdRevenue& r) override { revenue.push_back(r); }
  void SetCustomUserId(std::string_view id) override { calls.push_back("user " + std::string(id)); }
  void UnsetCustomUserId() override { calls.push_back("unset user"); }
  void SetGlobalProperty(std::string_view n, std::string_view v) override {
    calls.push_back("set " + std::string(n) + "=" + std::string(v));
  }
  void UnsetGlobalProperty(std::string_view n) override {
    calls.push_back("unset " + std::string(n));
  }
};

// Delivery runs through the loggers in registration order, with no catch between them: an
// exception reaches the caller, and the loggers after the failing one miss the call.
TEST(AnalyticsFanOut, ForwardsInOrderKeepsOneOfEachAndStopsAtAFailure) {
  auto a = std::make_shared<RecordingAnalytics>();
  auto b = std::make_shared<RecordingAnalytics>();
  qa::AggregatedAnalyticsLogger fanOut{a, b};
  fanOut.RegisterLogger(a);
  EXPECT_EQ(fanOut.loggers().size(), 2u) << "registering the same logger twice keeps one";
  fanOut.LogEvent("one");
  fanOut.SetUserProperty("p", "v");
  EXPECT_EQ(a->calls, (std::vector<std::string>{"event one", "property p=v"}));
  EXPECT_EQ(b->calls, a->calls);

  // The first removal finds the logger and the second finds nothing to remove, which the return
  // value tells apart.
  EXPECT_TRUE(fanOut.UnregisterLogger(a));
  EXPECT_FALSE(fanOut.UnregisterLogger(a));
  auto broken = std::make_shared<Throwing>();
  fanOut.RegisterLogger(broken);
  // Registering a again puts it at the end, so the order is now b, broken, a. That order is what
  // lets the next checks see one logger before the failure and one after it.
  fanOut.RegisterLogger(a);
  EXPECT_THROW(fanOut.LogEvent("two"), std::runtime_error);
  EXPECT_EQ(b->calls.back(), "event two");
  EXPECT_EQ(a->calls.back(), "property p=v") << "after the failing logger, the call stops";

  qa::AnalyticsLogger::SetLogger(nullptr);
  qa::AnalyticsLogger::LogEvent("nowhere");  // no logger: nothing, no crash
  // The facade gets a bare pointer here and is static, while b is a local. It has to be set back
  // to null before the test ends, or later events would go to a destroyed logger.
  qa::AnalyticsLogger::SetLogger(b.get());
  qa::AnalyticsLogger::LogEvent("facade", {{"n", 1}});
  qa::AnalyticsLogger::SetLogger(nullptr);
  EXPECT_EQ(b->calls.back(), "event facade");
}

TEST(AnalyticsAdapters, ParametersAsTheAnalyticsServiceTakesThem) {
  struct Case {
    qa::ParameterValue in;
    qa::ServiceValue out;
  };
  // The service side has only whole numbers, doubles and text, so booleans become 1 or 0 and a
  // null becomes the word "null". The large values catch a detour through 32 bits: 4000000000
  // would turn into -294967296, and 1 << 40 would lose its only set bit. 1.5f is exact in binary,
  // so widening it to double changes nothing.
  const Case cases[] = {
      {std::monostate{}, std::string("null")},
      {true, int64_t{1}},
      {false, int64_t{0}},
      {int32_t{-7}, int64_t{-7}},
      {uint32_t{4000000000u}, int64_t{4000000000}},
      {int64_t{1} << 40, int64_t{1} << 40},
      {1.5f, 1.5},
      {0.25, 0.25},
      {std::string("Rewinder"), std::string("Rewinder")},
  };
  for (const Case& c : cases) {
    const qa::ServiceValue got = qa::FirebaseAnalyticsLogger::Convert(c.in);
    EXPECT_EQ(got, c.out) << qa::ToText(c.in);
  }
}

// The same impression goes through both adapters, which treat gaps differently: one leaves the
// field out, the other still reports the ad and fills in a currency.
TEST(AnalyticsAdapters, AdImpressionsCarryOnlyWhatTheyHave) {
  auto service = std::make_shared<ServiceRecorder>();
  auto attribution = std::make_shared<AttributionRecorder>();
  qa::FirebaseAnalyticsLogger firebase(service);
  qa::SingularAnalyticsLogger singular(attribution);

  qa::AdImpressionData noRevenue;
  noRevenue.AdPlatform = "HouseAds";
  noRevenue.AdType = "interstitial";
  noRevenue.Placement = "ExploreMode";
  // Emptied explicitly so that the result does not depend on the struct's default. The attribution
  // side is still expected to say USD below.
  noRevenue.Currency = "";
  firebase.LogAdImpression(noRevenue);
  singular.LogAdImpression(noRevenue);
  ASSERT_EQ(service->events.size(), 1u);
  EXPECT_EQ(service->events[0].first, "ad_impression");
  std::vector<std::string> keys;
  for (const auto& [k, v] : service->events[0].second) keys.push_back(k);
  // The keys come in the order the adapter adds them, not sorted: ad_platform stands before
  // ad_format. The names also differ from the struct's, with AdType sent as ad_format.
  EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_format", "placement"}))
      << "no revenue: neither currency nor value; empty texts left out";
  ASSERT_EQ(attribution->revenue.size(), 1u);
  EXPECT_EQ(attribution->revenue[0].currency, "USD");

  qa::AdImpressionData paid = noRevenue;
  paid.Currency = "USD";
  paid.Revenue = 0.0125;
  paid.LifetimeRevenue = 1.5;
  paid.AdNetwork = "house";
  firebase.LogAdImpression(paid);
  // A reference into the recorder's vector. Another event logged while it is in use could
  // reallocate the vector and leave it dangling.
  const qa::ServiceParameters& p = service->events[1].second;
  // The parameters are a sequence of pairs, so this searches from the front. A missing key gives
  // nullopt, which equals no value, so the check fails plainly instead of reading something that
  // is not there.
  auto find = [&](const std::string& key) -> std::optional<qa::ServiceValue> {
    for (const auto& [k, v] : p)
      if (k == key) return v;
    return std::nullopt;
  };
  EXPECT_EQ(find("currency"), qa::ServiceValue(std::string("USD")));
  EXPECT_EQ(find("value"), qa::ServiceValue(0.0125));
  EXPECT_EQ(find("lifetime_revenue"), qa::ServiceValue(1.5));
  EXPECT_EQ(find("ad_source"), qa::ServiceValue(std::string("house")));
}

// An empty user ID or property value is turned into the matching unset call, not stored as an
// empty text.
TEST(AnalyticsAdapters, TheAttributionServiceClearsWhatIsEmpty) {
  auto attribution = std::make_shared<AttributionRecorder>();
  qa::SingularAnalyticsLogger singular(attribution);
  singular.SetUserId("u1");
  singular.SetUserId("");
  singular.SetUserProperty("tier", "gold");
  singular.SetUserProperty("tier", "");
  // Every value reaches this service as text, so true becomes "True" here, where the other adapter
  // sends the number 1. The null is sent as the word "null" and its key is kept.
  singular.LogEvent("LevelComplete", {{"gotPar", true}, {"level", 3}, {"x", std::monostate{}}});
  EXPECT_EQ(attribution->calls,
            (std::vector<std::string>{"user u1", "unset user", "set tier=gold", "unset tier",
                                      "event LevelComplete gotPar=True level=3 x=null"}));
}

// The game's events, by the operation that sends them.
TEST(AnalyticsManager, EveryEventWithItsNameAndParameters) {
  DeviceGame g;
  // Has to come before Instance is read on the next line, since this is what creates the manager.
  g.CreateManagers();
  AnalyticsManager& m = *AnalyticsManager::Instance;
  using P = qa::Parameters;
  // The call is stored and not made yet, so that the loop can clear the recorder first and see the
  // events of this one operation.
  struct Case {
    std::function<void()> call;
    std::vector<std::pair<std::string, P>> expected;
  };
  // Levels and worlds come in counted from 0 and go out counted from 1: LevelComplete(2, 3, 5,
  // ...) sends level 3, with 5 - 3 = 2 strokes left. QuestEvent is the exception, its level 7 is
  // sent as 7. The two cases whose last argument is true expect a second, Tutorial_ event, whose
  // suffix is the level sent (0 gives 1) or the battle count (2), and which leaves that number out
  // of its parameters.
  const Case cases[] = {
      {[&] { m.LevelComplete(2, 3, 5, true, false, 40, false); },
       {{"LevelComplete", P{{"level", 3},
                            {"strokes", 3},
                            {"strokesLeft", 2},
                            {"gotPar", true},
                            {"collectedStars", false},
                            {"totalCoins", 40}}}}},
      {[&] { m.LevelComplete(0, 1, 4, true, true, 10, true); },
       {{"LevelComplete", P{{"level", 1},
                            {"strokes", 1},
                            {"strokesLeft", 3},
                            {"gotPar", true},
                            {"collectedStars", true},
                            {"totalCoins", 10}}},
        {"Tutorial_LevelComplete_1", P{{"strokes", 1},
                                       {"strokesLeft", 3},
                                       {"gotPar", true},
                                       {"collectedStars", true},
                                       {"totalCoins", 10}}}}},
      {[&] { m.FinishBattleMode(2, 4, true, 3, 5, true); },
       {{"FinishBattleMode", P{{"win", true},
                               {"level", 5},
                               {"strokes", 3},
                               {"opponentStrokes", 5},
                               {"battlePlayedCount", 2}}},
        {"Tutorial_FinishBattleMode_2",
         P{{"win", true}, {"level", 5}, {"strokes", 3}, {"opponentStrokes", 5}}}}},
      {[&] { m.FinishedTutorialStep(TutorialStep::ChooseAvatar); },
       {{"Tutorial_Step_ChooseAvatar", P{}}}},
      {[&] { m.WatchReward(RewardedAdPlacement::VersusModeBonusRewards); },
       {{"RewardVideo", P{{"placement", std::string("VersusModeBonusRewards")}}}}},
      {[&] { m.QuestEvent(true, "quest_win_battles", 7); },
       {{"MissionComplete", P{{"level", 7}, {"mission", std::string("quest_win_battles")}}}}},
      {[&] { m.QuestEvent(false, "quest_coins", 2); },
       {{"MissionCollect", P{{"level", 2}, {"mission", std::string("quest_coins")}}}}},
      {[&] { m.CompleteWorld(0); }, {{"CompleteWorld", P{{"world", 1}}}}},
      {[&] { m.UsePowerUp("Rewinder", 9); },
       {{"UsePowerUp", P{{"level", 10}, {"powerUp", std::string("Rewinder")}}}}},
      {[&] { m.BuyPowerUp("Trajectory", 5, 150, 3); },
       {{"BuyPowerUp", P{{"level", 4}, {"powerUp", std::string("Trajectory")}}},
        {"SpendVirtualCurrency", P{{"currency", std::string("Coin")},
                                   {"value", 150},
                                   {"itemName", std::string("Powerup_With_Coin")},
                                   {"quantity", 5}}}}},
      {[&] { m.PromotionalItem("Char_With_Diamond", "Diamond", 80, 1); },
       {{"SpendVirtualCurrency", P{{"currency", std::string("Diamond")},
                                   {"value", 80},
                                   {"itemName", std::string("Char_With_Diamond")},
                                   {"quantity", 1}}}}},
  };
  for (const Case& c : cases) {
    g.analytics->events.clear();
    c.call();
    // Catches an extra event as well as a missing one, and stops the test before the loop below
    // could index past the end of the shorter list.
    ASSERT_EQ(g.analytics->events.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(g.analytics->events[i].name, c.expected[i].first);
      EXPECT_EQ(g.analytics->events[i].parameters, c.expected[i].second) << c.expected[i].first;
    }
  }
}

TEST(AnalyticsManager, StartsTheServiceOnceTheCloudIsUpAndEventsBeforeThatStillPass) {
  auto service = std::make_shared<ServiceRecorder>();
  bool cloudUp = false;
  DeviceBackends b;
  b.analytics = service;
  // Reads the local flag by reference each time it is asked, so setting cloudUp later in the test
  // is all it takes to bring the cloud up.
  b.cloudInitialized = [&] { return cloudUp; };
  b.analyticsDestinations.push_back(std::make_shared<Throwing>());  // a failing destination
  DeviceGame g(std::move(b));
  g.CreateManagers();
  AnalyticsManager& m = *AnalyticsManager::Instance;
  m.CompleteWorld(1);
  EXPECT_EQ(service->events.size(), 1u) << "sent before the start: the service decides";
  EXPECT_TRUE(g.Logged("Analytics: event failed: disk full", engine::LogLevel::Warning))
      << "a failing destination is logged, not thrown into the game";
  g.Seconds(1);
  EXPECT_FALSE(m.firebaseInitialized);
  // Only setters are recorded in calls, so an empty list means that none of the start-up
  // configuration ran while the cloud was down.
  EXPECT_TRUE(service->calls.empty());
  cloudUp = true;
  g.app.Step(2);
  EXPECT_TRUE(m.firebaseInitialized);
  // The order is part of the check: collection is switched on before the property, the user and
  // the session time-out are set. 1800 seconds are 30 minutes.
  EXPECT_EQ(service->calls, (std::vector<std::string>{"collect", "property sign_up_method=Google",
                                                      "user " + g.app.device().uniqueIdentifier(),
                                                      "timeout 1800"}));
  EXPECT_TRUE(g.Logged("Enabling data collection.", engine::LogLevel::Message));
  EXPECT_TRUE(g.Logged("App instance ID: inst-7", engine::LogLevel::Message));
}

// ---------------------------------------------------------------- the event file

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  // getline also returns a last piece that has no newline, so a line cut short counts as a line. A
  // file that cannot be opened gives an empty list.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(EventJournal, RotatesIntoNumberedFilesAndKeepsTheNewest) {
  TempDir dir;
  {
    EventJournal journal(dir.path(), {100, 2});
    for (int i = 0; i < 12; ++i)
      journal.Append(fmt::format("{{\"n\":{:02}, \"pad\":\"{:20}\"}}", i, ""));
    // Lines are written on another thread, so the files can be looked at only after the queue has
    // been waited for.
    journal.Flush();
    const auto rotated = journal.RotatedFiles();
    ASSERT_EQ(rotated.size(), 2u);
    EXPECT_EQ(rotated.back().filename(), "events-5.jsonl");
    EXPECT_EQ(rotated.front().filename(), "events-4.jsonl");
    for (const auto& file : rotated) {
      EXPECT_LE(std::filesystem::file_size(file), 100u);
      EXPECT_EQ(Lines(file).size(), 2u);
    }
    EXPECT_EQ(Lines(journal.currentFile()).size(), 2u);
    EXPECT_EQ(journal.failedLines(), 0u);
  }
  // A line cut short by a crash: the next start ends it, and every later line reads whole.
  const auto current = dir.path() / EventJournal::kCurrentFile;
  // The temporary stream closes at the end of this statement, so the unfinished text is in the
  // file before the next journal opens it.
  std::ofstream(current, std::ios::app) << "{\"cut\":";
  {
    // A limit of 1 MiB keeps this run from rotating, so the file still holds the two old lines,
    // then the cut one, then the new one: four in all.
    EventJournal journal(dir.path(), {1 << 20, 2});
    journal.Append("{\"after\":true}");
  }  // the destructor writes what is queued
  const auto lines = Lines(current);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "{\"cut\":");
  EXPECT_EQ(lines[3], "{\"after\":true}");
}

TEST(EventJournal, AFolderThatCannotBeWrittenCountsItsLinesAndSaysWhy) {
  TempDir dir;
  // A regular file stands where the journal wants its folder, so neither the folder nor a file
  // inside it can be created.
  const auto blocked = dir.path() / "file-not-folder";
  std::ofstream(blocked) << "x";
  // Declared outside the block, with the mutex, because the callback refers to both and may run on
  // the writer's thread until the journal is destroyed. After the block nothing else touches the
  // list, so it is read without the lock.
  std::vector<std::string> warnings;
  std::mutex mutex;
  {
    EventJournal journal(blocked, {}, [&](std::string why) {
      std::lock_guard lock(mutex);
      warnings.push_back(std::move(why));
    });
    journal.Append("{}");
    journal.Append("{}");
    journal.Flush();
    EXPECT_EQ(journal.failedLines(), 2u);
  }
  // Two lines were lost but one warning came: the count tells how much is missing, the warning
  // tells why.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("could not be written"), std::string::npos);
}

TEST(LocalAnalytics, EachCallIsOneJsonLineWithItsSession) {
  TempDir dir;
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  LocalAnalyticsService::Options o;
  o.dir = dir.path();
  // Captures now by reference, so adding to it moves the service's time without any waiting.
  o.clock = [&] { return now; };
  std::string first, second;
  {
    LocalAnalyticsService service(o);
    service.SetUserId("dev-1");
    service.LogEvent(
        "LevelComplete",
        {{"level", int64_t{1}}, {"gotPar", int64_t{1}}, {"mission", std::string("caf\xc3\xa9")}});
    // 29 minutes is just inside the limit, so this event stays in the first session. The time-out
    // runs from the last activity and not from the session's start, so the 31 quiet minutes that
    // follow are what ends it.
    now += std::chrono::minutes(29);
    service.LogEvent("UsePowerUp", {});
    first = service.sessionId();
    now += std::chrono::minutes(31);  // past the inactivity time-out
    // The byte 0xff cannot occur in UTF-8, and the JSON library rejects such text. The event must
    // still end up as a line that parses below, unlike the valid two-byte character above, which
    // has to come back unchanged.
    service.LogEvent("CompleteWorld", {{"bad", std::string("\xff")}});
    second = service.sessionId();
    // Switching collection off is itself written as a line, and the event after it is not. That
    // makes five lines: the user ID, three events and this one.
    service.SetAnalyticsCollectionEnabled(false);
    service.LogEvent("Dropped", {});
  }
  const auto lines = Lines(dir.path() / EventJournal::kCurrentFile);
  ASSERT_EQ(lines.size(), 5u);
  std::vector<nlohmann::json> json;
  // parse throws on a malformed line, so each line has to be a complete JSON document by itself.
  for (const auto& line : lines) json.push_back(nlohmann::json::parse(line));
  EXPECT_EQ(json[0]["kind"], "user_id");
  EXPECT_EQ(json[1]["kind"], "event");
  EXPECT_EQ(json[1]["name"], "LevelComplete");
  EXPECT_EQ(json[1]["user"], "dev-1");
  EXPECT_EQ(json[1]["params"]["gotPar"], 1);
  EXPECT_EQ(json[1]["params"]["mission"], "caf\xc3\xa9");
  // The fixed clock in readable form: 1,800,000,000 seconds after 1970, in UTC with milliseconds.
  EXPECT_EQ(json[1]["time"], "2027-01-15T08:00:00.000Z");
  EXPECT_EQ(json[2]["session"], first);
  EXPECT_EQ(json[1]["session"], first);
  EXPECT_NE(json[3]["session"], first) << "a new session after 30 quiet minutes";
  EXPECT_EQ(json[3]["session"], second);
  EXPECT_EQ(json[4]["kind"], "collection");
  EXPECT_EQ(json[4]["enabled"], false);
}

}  // namespace
}  // namespace golf::testing
