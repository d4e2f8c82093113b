/*
 * Scenarios go into the golf simulator as JSON text, and the JSON, exit codes and messages that
 * come back are checked. The early tests run the whole command path, through a scenario file and
 * sim::Main. Later ones call sim::ParseScenario, then sim::Run or a shared sim::Session, and
 * compare the ResultJson strings, so repeat runs must agree to the byte. The last two leave shots
 * aside and compare the level lists SimContent installs with those the game loads itself. Expected
 * numbers rest on the level files, so an edit to a level can change what passes here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "play/game_bootstrap.hpp"
#include "tests/support/test_app.hpp"
#include "tools/sim.hpp"
#include "tools/sim_content.hpp"

namespace golf::testing {
namespace {

// Serves both for building absolute level paths and as the base directory given to
// sim::ParseScenario, which lets a scenario name play_water_lane.json without a directory.
const std::filesystem::path kLevels = GOLF_TEST_LEVELS_DIR;

// What one call of sim::Main left behind. The tests expect code 0 for a scenario that was played
// and 2 for one that was refused.
struct SimRun {
  int code = 0;
  std::string out;
  std::string err;
};

// Goes through a real file because sim::Main takes a path. The exit code is returned rather than
// asserted, so tests of good and of bad input can share this helper.
SimRun RunScenario(const std::string& text, bool positions = false) {
  TempDir dir;
  const auto file = dir.path() / "scenario.json";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before sim::Main opens the file. A named stream could still hold it in its buffer.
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
  // Positions are switched on so that the comparison of the two runs covers the path of the ball
  // and not just its outcome.
  const SimRun first = RunScenario(scenario, true);
  ASSERT_EQ(first.code, 0) << first.err;
  const SimRun second = RunScenario(scenario, true);
  // Compared as raw text before parsing, so a change in key order or number formatting fails too.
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
  // The margin of 3 steps allows for counting at either end: a time of 2 seconds accepts 97 to 103
  // positions.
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
  // Fatal, because the next lines read element 0. Later events are left unchecked, as the test is
  // about the force and not about where the ball goes.
  ASSERT_GE(json["events"].size(), 1u);
  EXPECT_EQ(json["events"][0]["event"], "shot");
  // The uncapped strength of 5.67 would miss this by 0.62, so the check fails if the club's limit
  // is not applied to gestures.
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
  // Four shots are listed but the attempt ends after three strokes, which leaves exactly one
  // unused.
  EXPECT_EQ(json["strokes"], 3);
  EXPECT_EQ(json["unusedShots"], 1);
  EXPECT_TRUE(json["saved"].is_null());
  int hazards = 0;
  // Each comparison adds 0 or 1. The event name has to be tested first: e is const, and the const
  // operator[] of nlohmann::json requires the key to exist, so "kind" is read only from hazard
  // events.
  for (const auto& e : json["events"]) hazards += e["event"] == "hazard" && e["kind"] == "water";
  EXPECT_EQ(hazards, 3);
  EXPECT_EQ(json["events"].back()["event"], "endOfStrokes");
}

TEST(Sim, BadInputIsRefusedWithAMessage) {
  // One refused scenario and a fragment its message must contain. The fragment is searched for, so
  // the wording around it is free to change.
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
  // Checks in this loop are non-fatal, so one failing case does not hide the others. Standard
  // output must stay empty, which keeps a caller from taking a partial result for a real one.
  for (const Case& c : cases) {
    const SimRun run = RunScenario(c.scenario);
    EXPECT_EQ(run.code, 2) << c.scenario;
    EXPECT_TRUE(run.out.empty()) << c.scenario;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.scenario << "\n" << run.err;
  }
  std::ostringstream out, err;
  // RunScenario always creates its file, so a scenario path that does not exist has to be passed
  // to sim::Main directly.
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
  // Starts as false so that the test also fails when no powerup event is reported at all. With a
  // stock of 0 in the save, the event must be present and say the rewinder was not used.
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
  // Expected outcome per mode: the stroke limit, the level state in the result, and whether a save
  // record is produced.
  struct Case {
    const char* mode;
    int maxStrokes;
    int levelState;
    bool saved;
  };
  // Level and shot are the same in each case, so any difference in the output comes from the mode.
  // Only explore reaches state 2 and saves; test shares its limit of 4 strokes but records
  // nothing.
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

// Attempts that share a session are games of their own: each one plays exactly as it would
// alone, whatever was played before it.
TEST(Sim, ASessionPlaysEachScenarioAsAGameOfItsOwnWould) {
  // Uses EXPECT because a fatal gtest assertion returns void, which does not compile in a lambda
  // that returns a Scenario.
  auto scenario = [](const std::string& text) {
    auto parsed = sim::ParseScenario(text, kLevels);
    EXPECT_TRUE(parsed) << parsed.error;
    return *parsed.value;
  };
  // The three differ in level, mode, seed, save record and power-up use, so anything carried over
  // from one attempt has a good chance of showing in the next.
  const sim::Scenario scenarios[] = {
      scenario(
          R"({"level": {"world": 0, "index": 0}, "shots": [{"direction": [0, 1], "force": 3.4}],
                   "positions": true})"),
      scenario(R"({"level": {"file": "play_water_lane.json"}, "seed": 9,
                   "save": {"totalPowerupRewinder": 1, "currentTutorialStep": -1},
                   "shots": [{"direction": [0, 1], "force": 2}, {"use": "rewinder"},
                             {"direction": [0.2, 1], "force": 3}]})"),
      scenario(R"({"level": {"world": 1, "index": 2}, "mode": "versus",
                   "shots": [{"direction": [0, 1], "force": 3}]})"),
  };
  // Reference results, each from its own sim::Run call outside the shared session.
  std::vector<std::string> alone;
  for (const sim::Scenario& s : scenarios) {
    auto result = sim::Run(s);
    ASSERT_TRUE(result) << result.error;
    alone.push_back(sim::ResultJson(*result.value));
  }
  sim::Session session;
  // In the first round scenario 0 opens a fresh session; in the second it follows the versus game.
  // Two rounds therefore put every scenario behind another one at least once.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(scenarios); ++i) {
      auto result = session.Run(scenarios[i]);
      ASSERT_TRUE(result) << result.error;
      EXPECT_EQ(sim::ResultJson(*result.value), alone[i])
          << "scenario " << i << ", round " << round;
    }
  }
}

// A game that draws nothing leaves out only what shows: shipped shot lists with coins, a
// breaking block, a portal, an oven, a key and door, and a hole end the same way, step for step.
TEST(Sim, ASimulationOnlySessionPlaysAsAnOrdinaryHeadlessGame) {
  sim::RunOptions ordinary;
  ordinary.simulationOnly = false;
  // Both sessions live across the whole list, so each shot list after the first is also played in
  // a session that has been used before. The second one keeps the default options.
  sim::Session drawn(ordinary), unseen;
  for (const char* list :
       {"objects_coin.json", "objects_brakeble_block.json", "objects_portal.json",
        "objects_oven.json", "objects_door_key.json", "solo_0_01.json"}) {
    const auto file = kLevels / "solutions" / list;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The list's own directory is passed as the base for relative level paths, as the lists do not
    // sit directly in kLevels.
    auto parsed = sim::ParseScenario(text.str(), file.parent_path());
    ASSERT_TRUE(parsed) << list << ": " << parsed.error;
    // Set whatever the file says, since the step-for-step comparison needs the positions in both
    // results.
    parsed.value->recordPositions = true;
    auto a = drawn.Run(*parsed.value);
    auto b = unseen.Run(*parsed.value);
    ASSERT_TRUE(a && b) << list;
    // Two empty results would compare equal, so both this and the events check make sure there is
    // something to compare.
    EXPECT_FALSE(a.value->positions.empty()) << list;
    EXPECT_FALSE(a.value->events.empty()) << list;
    EXPECT_EQ(sim::ResultJson(*b.value), sim::ResultJson(*a.value)) << list;
  }
}

// Several scenario files: one array in their order, the unusable one named in its place and
// on standard error while the others are played; --repeat prints each result once.
TEST(Sim, SeveralScenariosGiveAnArrayAndABadOneDoesNotStopTheOthers) {
  TempDir dir;
  const auto good = dir.path() / "good.json";
  const auto bad = dir.path() / "bad.json";
  std::ofstream(good) << R"({"level": {"world": 0, "index": 0},
                             "shots": [{"direction": [0, 1], "force": 3.4}]})";
  std::ofstream(bad) << R"({"level": {"world": 0, "index": 99}})";
  std::ostringstream single, singleErr;
  // Reference for the array elements below: a single scenario prints a bare object, without an
  // array around it.
  ASSERT_EQ(sim::Main(good, false, single, singleErr), 0) << singleErr.str();

  sim::MainOptions options;
  // The unusable file sits between two good ones, so the test shows both that play continues after
  // it and that its place in the array is kept.
  options.scenarios = {good, bad, good};
  // Three files played three times make nine runs, yet the array must hold three elements.
  options.repeat = 3;
  std::ostringstream out, err;
  // One bad file is enough for exit code 2, even though the other two are played and printed.
  EXPECT_EQ(sim::Main(options, out, err), 2);
  EXPECT_NE(err.str().find("bad.json: level.index 99 does not exist"), std::string::npos)
      << err.str();
  auto list = nlohmann::json::parse(out.str());
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]["scenario"], bad.string());
  EXPECT_NE(list[1]["error"].get<std::string>().find("does not exist"), std::string::npos);
  for (size_t i : {0u, 2u}) {
    // A copy, because the "scenario" key is removed before comparing. That key is the only thing
    // an array element has beyond the single-file output.
    nlohmann::json element = list[i];
    EXPECT_EQ(element["scenario"], good.string());
    element.erase("scenario");
    EXPECT_EQ(element, nlohmann::json::parse(single.str())) << "element " << i;
  }

  // Zero repeats is refused with a message naming the option, although two of the listed files are
  // playable.
  options.repeat = 0;
  std::ostringstream none, noneErr;
  EXPECT_EQ(sim::Main(options, none, noneErr), 2);
  EXPECT_NE(noneErr.str().find("--repeat"), std::string::npos);
}

// The sim reads only the played level whole; the lists it gives the game are the game's own,
// level for level in play order.
TEST(SimContent, ListsTheLevelsAsTheGameDoesWithOnlyThePlayedOneWhole) {
  HeadlessGame game;
  GameManagerGod* full = EnsureGameManager();
  ASSERT_NE(full, nullptr);
  ASSERT_GE(full->worlds.size(), 2u);
  ASSERT_GE(full->versusWorlds.size(), 1u);
  // Copies, not references: InstallLevels changes the lists inside full, and these serve both as
  // the expected values and as the state to restore.
  const std::vector<WorldData> solo = full->worlds, versus = full->versusWorlds;

  sim::SimContent content(game.app->assetsDir());
  GameContent copy = *content.base();
  for (const auto* list : {&copy.worlds, &copy.versusWorlds})
    for (const WorldData& world : *list) EXPECT_TRUE(world.levelsAsset.empty()) << world.worldName;
  struct Case {
    bool versus;
    int32_t world, index;
  };
  for (const Case c : {Case{false, 0, 0}, Case{false, 1, 4}, Case{true, 0, 2}}) {
    // Puts the game's own lists back before each case, so a level installed whole by the previous
    // case cannot pass for one installed by this one.
    full->worlds = solo;
    full->versusWorlds = versus;
    // An empty string means success; otherwise the return value is the message.
    EXPECT_EQ(content.InstallLevels(*full, sim::SimContent::Place{c.versus, c.world, c.index}), "");
    // Solo and versus lists are both checked in every case, as installing a level from one must
    // leave the other with matching ids, pars and strokes.
    for (bool inVersus : {false, true}) {
      const auto& game = inVersus ? versus : solo;
      const auto& installed = inVersus ? full->versusWorlds : full->worlds;
      ASSERT_EQ(installed.size(), game.size());
      for (size_t w = 0; w < game.size(); ++w) {
        ASSERT_EQ(installed[w].Levels.size(), game[w].Levels.size()) << game[w].worldName;
        for (size_t i = 0; i < game[w].Levels.size(); ++i) {
          const LevelData& mine = installed[w].Levels[i];
          const LevelData& theirs = game[w].Levels[i];
          EXPECT_EQ(mine.id, theirs.id) << game[w].worldName << " " << i;
          EXPECT_EQ(mine.par, theirs.par);
          EXPECT_EQ(mine.strokes, theirs.strokes);
          // True for a single level per case. With versus world 0, index 2 played, solo world 0,
          // index 2 has the same numbers but still counts as not played.
          const bool played = inVersus == c.versus && static_cast<int32_t>(w) == c.world &&
                              static_cast<int32_t>(i) == c.index;
          // Works in both directions: the played level must match the game's in full, and every
          // other level must differ, which shows that it was not read whole.
          EXPECT_EQ(mine.SameContent(theirs), played) << game[w].worldName << " " << i;
        }
      }
    }
  }
}

// Content of our own: worlds out of worldId order, levels out of `order` (two equal), a level
// file that is missing and one that is not a level.
TEST(SimContent, KeepsTheGamesOrderAndRefusesAPlayedTextThatIsNotALevel) {
  namespace fs = std::filesystem;
  TempDir dir;
  const fs::path shipped = GOLF_TEST_ASSETS_DIR;
  const fs::path assets = dir.path() / "assets";
  auto readJson = [](const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  };
  // An ofstream does not create directories, so the parents are made first.
  auto write = [](const fs::path& file, const nlohmann::json& json) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << json.dump();
  };
  // Shipped files are the starting point, so only the fields under test differ from content the
  // game accepts.
  nlohmann::json game = readJson(shipped / "content/game.json");
  // Listed against their worldId order: "late" gets 5 and "early" gets 2, so after loading "early"
  // is world 0 and "late" is world 1.
  game["worlds"] = {"late", "early"};
  // Spelled out as an array because an empty brace list would not give one in nlohmann::json.
  game["versusWorlds"] = nlohmann::json::array();
  write(assets / "content/game.json", game);
  const nlohmann::json world = readJson(shipped / "worlds/solo_0/world.json");
  const fs::path levels = shipped / "worlds/solo_0/levels";
  auto level = [&](const char* file, int order) {
    nlohmann::json text = readJson(levels / file);
    text["order"] = order;
    return text;
  };
  nlohmann::json late = world;
  late["worldId"] = 5;
  // No gone.json is written below, so four files are named and three levels remain. The orders 5,
  // 1 and 1 disagree with the listing and leave a tie between b.json and c.json.
  late["levels"] = {"a.json", "b.json", "gone.json", "c.json"};
  write(assets / "worlds/late/world.json", late);
  write(assets / "worlds/late/a.json", level("01_first_putt.json", 5));
  write(assets / "worlds/late/b.json", level("02_wide_fairway.json", 1));
  write(assets / "worlds/late/c.json", level("03_round_the_corner.json", 1));
  nlohmann::json early = world;
  early["worldId"] = 2;
  // Both worlds are copied from the same world.json, so without this they would share a uId.
  early["uId"] = "EarlyWorldOfTheTest000";
  early["levels"] = {"broken.json"};
  write(assets / "worlds/early/world.json", early);
  nlohmann::json broken = level("04_dogleg_left.json", 0);
  // The text stays valid JSON and only the tile map is unusable, so the refusal has to come from
  // reading it as a level and not from the JSON parser.
  broken["levelTileMapData"] = {1, 2, 3};
  write(assets / "worlds/early/broken.json", broken);

  auto options = HeadlessOptions(dir.path() / "data");
  options.assetsDir = assets;
  engine::App app(options);
  GameManagerGod* gm = EnsureGameManager();
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(gm->worlds.size(), 2u);
  ASSERT_EQ(gm->worlds[1].worldId, 5);
  // Copied before InstallLevels rewrites the manager's list, to keep the game's own order,
  // including how it settled the tie.
  const std::vector<LevelData> theGames = gm->worlds[1].Levels;
  ASSERT_EQ(theGames.size(), 3u);

  sim::SimContent content(assets);
  // Succeeds although the other world holds a broken level, so a bad file matters only when it is
  // the one being played.
  EXPECT_EQ(content.InstallLevels(*gm, sim::SimContent::Place{false, 1, 2}), "");
  ASSERT_EQ(gm->worlds[1].Levels.size(), theGames.size());
  for (size_t i = 0; i < theGames.size(); ++i)
    EXPECT_EQ(gm->worlds[1].Levels[i].id, theGames[i].id) << "place " << i;
  EXPECT_TRUE(gm->worlds[1].Levels[2].SameContent(theGames[2]));

  // World 0 is "early", whose one level is broken.json. The message counts by place in the sorted
  // list, hence "world 0" and not its worldId of 2.
  const std::string problem = content.InstallLevels(*gm, sim::SimContent::Place{false, 0, 0});
  EXPECT_NE(problem.find("level.index 0 of world 0 is not a level"), std::string::npos) << problem;
}

}  // namespace
}  // namespace golf::testing
