#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_app.hpp"
#include "tools/sim.hpp"

namespace golf::testing {
namespace {

const std::filesystem::path kLevels = GOLF_TEST_LEVELS_DIR;

struct SimRun {
  int code = 0;
  std::string out;
  std::string err;
};

SimRun RunScenario(const std::string& text, bool positions = false) {
  TempDir dir;
  const auto file = dir.path() / "scenario.json";
  std::ofstream(file) << text;
  std::ostringstream out, err;
  SimRun run;
  run.code = sim::Main(file, positions, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(Sim, HolesTheFirstShippedLevelAndPrintsTheSameBytesTwice) {
  const std::string scenario = R"({
    "level": {"world": 0, "index": 0},
    "shots": [{"direction": [0, 1], "force": 3.4}]
  })";
  const SimRun first = RunScenario(scenario, true);
  ASSERT_EQ(first.code, 0) << first.err;
  const SimRun second = RunScenario(scenario, true);
  EXPECT_EQ(first.out, second.out);

  auto json = nlohmann::json::parse(first.out);
  EXPECT_TRUE(json["holed"].get<bool>());
  EXPECT_EQ(json["strokes"], 1);
  EXPECT_EQ(json["result"]["levelState"], 2);
  EXPECT_TRUE(json["result"]["gotPar"].get<bool>());
  EXPECT_TRUE(json["result"]["collectedCoins"].get<bool>());
  EXPECT_EQ(json["saved"]["levelState"], 2);
  EXPECT_EQ(json["saved"]["levelID"], json["level"]["id"]);
  ASSERT_EQ(json["events"].size(), 2u);
  EXPECT_EQ(json["events"][0]["event"], "shot");
  EXPECT_EQ(json["events"][1]["event"], "hole");
  EXPECT_LT(json["events"][0]["time"].get<double>(), json["events"][1]["time"].get<double>());
  // One position per physics step: 50 a second.
  const double seconds = json["time"].get<double>();
  EXPECT_NEAR(static_cast<double>(json["positions"].size()), seconds * 50, 3);
}

TEST(Sim, GesturesShootLikeAFinger) {
  // The ball of the first level rests at (4.5, 2.5); a pull straight down by 2.47 units is
  // raw 6.1, strength 5.67, capped to the first club's 5.05.
  const SimRun run = RunScenario(R"({
    "level": {"world": 0, "index": 0},
    "shots": [{"press": [4.5, 2.5], "drag": [[4.5, 1.5]], "release": [4.5, 0.03]}]
  })");
  ASSERT_EQ(run.code, 0) << run.err;
  auto json = nlohmann::json::parse(run.out);
  ASSERT_GE(json["events"].size(), 1u);
  EXPECT_EQ(json["events"][0]["event"], "shot");
  EXPECT_NEAR(json["events"][0]["force"].get<double>(), 5.05, 1e-3);
}

TEST(Sim, WaterOnTheLastStrokeEndsTheAttemptWithNothingSaved) {
  const SimRun run = RunScenario(R"({
    "level": {"file": ")" + (kLevels / "play_water_lane.json").string() +
                                 R"("},
    "shots": [{"direction": [0, 1], "force": 2}, {"direction": [0, 1], "force": 2},
              {"direction": [0, 1], "force": 2}, {"direction": [0, 1], "force": 2}]
  })");
  ASSERT_EQ(run.code, 0) << run.err;
  auto json = nlohmann::json::parse(run.out);
  EXPECT_FALSE(json["holed"].get<bool>());
  EXPECT_TRUE(json["endOfStrokes"].get<bool>());
  EXPECT_EQ(json["strokes"], 3);
  EXPECT_EQ(json["unusedShots"], 1);
  EXPECT_TRUE(json["saved"].is_null());
  int hazards = 0;
  for (const auto& e : json["events"]) hazards += e["event"] == "hazard" && e["kind"] == "water";
  EXPECT_EQ(hazards, 3);
  EXPECT_EQ(json["events"].back()["event"], "endOfStrokes");
}

TEST(Sim, BadInputIsRefusedWithAMessage) {
  struct Case {
    std::string scenario;
    std::string message;
  };
  const std::string noBall = (kLevels / "play_no_ball.json").string();
  const Case cases[] = {
      {"{", "not JSON"},
      {R"({"shots": []})", "needs a 'level'"},
      {R"({"level": {"world": 0, "index": 0}, "mode": "golf"})", "mode must be"},
      {R"({"level": {"world": 0, "index": 0}, "shotz": []})", "unknown key 'shotz'"},
      {R"({"level": {"world": 0, "index": 99}})", "level.index 99 does not exist"},
      {R"({"level": {"world": 7, "index": 0}})", "level.world 7 does not exist"},
      {R"({"level": {"file": "/no/such/level.json"}})", "cannot be read"},
      {R"({"level": {"file": ")" + noBall + R"("}})", "ball starts"},
      {R"({"level": {"world": 0, "index": 0}, "shots": [{"direction": [0, 1], "force": 9}]})",
       "above the club's maximum"},
      {R"({"level": {"world": 0, "index": 0}, "shots": [{"direction": [0, 1]}]})",
       "needs a 'force'"},
      {R"({"level": {"world": 0, "index": 0}, "shots": [{"use": "teleport"}]})", "shots[0].use"},
      {R"({"level": {"world": 0, "index": 0}, "save": {"totalCoins": "many"}})", "totalCoins"},
      {R"({"level": {"world": 0, "index": 0}, "club": 42})", "club 42"},
  };
  for (const Case& c : cases) {
    const SimRun run = RunScenario(c.scenario);
    EXPECT_EQ(run.code, 2) << c.scenario;
    EXPECT_TRUE(run.out.empty()) << c.scenario;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.scenario << "\n" << run.err;
  }
  std::ostringstream out, err;
  EXPECT_EQ(sim::Main("/no/such/scenario.json", false, out, err), 2);
  EXPECT_NE(err.str().find("cannot read the scenario"), std::string::npos);
}

TEST(Sim, TheSaveRecordIsUsedAndKeepsEarlierResults) {
  // An earlier result with par stays; the power-up stock comes from the record.
  const SimRun run = RunScenario(R"({
    "level": {"world": 0, "index": 0},
    "save": {"totalPowerupRewinder": 0, "currentTutorialStep": -1,
             "playerSavedExploreWorldData": [{"worldID": "2AsG2vY5Q9mQ8HBmnORNZw", "comleted": false,
               "levels": [{"levelID": "XMdpx05cT8uJhN1pKBJS0Q", "levelState": 2,
                           "collectedCoins": true, "gotPar": true}]}]},
    "shots": [{"direction": [1, 0], "force": 1}, {"use": "rewinder"},
              {"direction": [-0.05, 1], "force": 3}, {"direction": [0.2, 1], "force": 1},
              {"direction": [0, 1], "force": 1}, {"direction": [0, 1], "force": 1}]
  })");
  ASSERT_EQ(run.code, 0) << run.err;
  auto json = nlohmann::json::parse(run.out);
  bool rewinderRefused = false;
  for (const auto& e : json["events"])
    if (e["event"] == "powerup") rewinderRefused = !e["used"].get<bool>();
  EXPECT_TRUE(rewinderRefused);
  EXPECT_TRUE(json["saved"]["gotPar"].get<bool>());
  EXPECT_EQ(json["saved"]["levelState"], 2);
}

}  // namespace
}  // namespace golf::testing

namespace golf::testing {
namespace {

TEST(Sim, ModesPlayTheSameShotUnderTheirOwnRules) {
  struct Case {
    const char* mode;
    int maxStrokes;
    int levelState;
    bool saved;
  };
  for (const Case& c :
       {Case{"explore", 4, 2, true}, Case{"test", 4, 0, false}, Case{"versus", 1000, 0, false}}) {
    const SimRun run =
        RunScenario(std::string(R"({"level": {"world": 0, "index": 1}, "mode": ")") + c.mode +
                    R"(", "shots": [{"direction": [0.454, 0.891], "force": 4.0}]})");
    ASSERT_EQ(run.code, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["level"]["maxStrokes"], c.maxStrokes) << c.mode;
    EXPECT_EQ(json["result"]["levelState"], c.levelState) << c.mode;
    EXPECT_EQ(!json["saved"].is_null(), c.saved) << c.mode;
    EXPECT_EQ(json["strokes"], 1) << c.mode;
  }
}

}  // namespace
}  // namespace golf::testing
