#include "tools/sim.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <random>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/render_system.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_seams.hpp"

namespace golf::sim {

namespace {

// A data folder of its own for one run, removed afterwards: nothing of the player's is touched.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / fmt::format("golf-sim-{:08x}{:08x}", rd(), rd());
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Records the local ball's position after every physics step.
class PositionRecorder : public engine::Component {
 public:
  explicit PositionRecorder(std::vector<engine::Vector2>& out) : out_(out) { wantsUpdate = false; }
  void Start() override { StartRoutine(Record()); }

 private:
  engine::Routine Record() {
    for (;;) {
      co_await engine::FixedStep();
      if (Ball::ball != nullptr) out_.push_back(Ball::ball->position());
    }
  }
  std::vector<engine::Vector2>& out_;
};

// Why a level cannot be played, or empty.
std::string LevelProblem(const LevelData& level) {
  if (auto problems = LevelProblems(level); !problems.empty()) return JoinProblems(problems);
  if (level.mapWidth < 1 || level.mapHeight < 1)
    return fmt::format("the map is {} x {}; it needs at least one cell", level.mapWidth,
                       level.mapHeight);
  int balls = 0;
  int holes = 0;
  for (const ObjectData& o : level.objectsData) {
    if (FindObjectKind(o._id) == nullptr)
      return fmt::format("kind {} has no template in play", o._id);
    balls += o._id == 0;
    holes += o._id == 1;
  }
  if (balls != 1) return fmt::format("it has {} ball starts (kind 0); it needs exactly one", balls);
  if (holes < 1) return "it has no hole (kind 1)";
  return {};
}

float ClubMaximum(GameManagerGod& gm) {
  const Club& club = gm.CurrentClub();
  return 1 + club.Control(gm.playerData) / 100.0f * 9.0f;
}

// The saved entry of a level, without creating one.
std::optional<SavedLevelData> SavedEntry(GameManagerGod& gm, const LevelData& level) {
  if (gm.gameMode == GameModes::VersusMode) return std::nullopt;
  const int32_t w = gm.CurrentWorldIndex();
  if (w < 0 || w >= static_cast<int32_t>(gm.worlds.size())) return std::nullopt;
  const std::string& uId = gm.worlds[static_cast<size_t>(w)].uId;
  for (const SavedWorldData& world : gm.playerData.playerSavedExploreWorldData) {
    if (world.worldID != uId) continue;
    for (const SavedLevelData& entry : world.levels)
      if (entry.levelID == level.id) return entry;
  }
  return std::nullopt;
}

bool BallReady(const Ball& ball, const engine::Input& input) {
  return ball.canBeShooted && ball.canInteract && ball.ballState == Ball::BallState::Stoped &&
         !ball.mouseDown && input.scriptIdle();
}

double Round(double v, double scale) { return std::round(v * scale) / scale; }

// Game seconds a finish-level screen is given to show the result and save it.
constexpr double kFinishScreenWait = 20;

}  // namespace

ParseResult<Result> Run(const Scenario& scenario, const RunOptions& options) {
  using Fail = ParseResult<Result>;
  std::optional<LevelData> fileLevel;
  if (scenario.levelFile) {
    auto text = ReadFileText(*scenario.levelFile);
    if (!text) return Fail::Fail(fmt::format("level file {}", text.error));
    auto parsed = ReadLevel(*text.value);
    if (!parsed)
      return Fail::Fail(fmt::format("level file {} is not a level: {}",
                                    scenario.levelFile->string(), parsed.error));
    fileLevel = std::move(*parsed.value);
  }

  ScratchDir scratch;
  engine::AppOptions appOptions;
  appOptions.headless = true;
  appOptions.draw = false;
  appOptions.audio = false;
  appOptions.consoleLog = false;
  appOptions.dataDir = scratch.path();
  appOptions.assetsDir = options.assetsDir;
  appOptions.seed = scenario.seed;
  engine::App app(appOptions);
  if (scenario.save) app.prefs().SetString("SavedData", scenario.save->ToJson());

  Result result;
  Seams() = {};
  InGameSceneManager::loseLastPlay = false;
  bool levelSaved = false;
  Seams().onPlayEvent = [&result, &levelSaved](const PlayEvent& e) {
    if (e.isRemote) return;
    if (e.kind == PlayEvent::Kind::Saved) {
      levelSaved = true;  // shown as "saved", not as an event
      return;
    }
    Event event;
    event.name = PlayEventName(e.kind);
    event.time = e.time;
    event.position = e.position;
    if (e.kind == PlayEvent::Kind::Hazard) event.kind = e.detail;
    if (e.kind == PlayEvent::Kind::Shot) {
      event.force = std::strtof(e.detail.c_str(), nullptr);
      ++result.shots;
    }
    result.events.push_back(std::move(event));
  };

  GameManagerGod* gm = EnsureGameManager();
  if (gm == nullptr) return Fail::Fail("the game's content could not be read");

  // Which level, in which mode.
  const bool versus = scenario.mode == Mode::Versus;
  std::vector<WorldData>& worlds = versus ? gm->versusWorlds : gm->worlds;
  if (scenario.world >= static_cast<int32_t>(worlds.size()))
    return Fail::Fail(fmt::format("level.world {} does not exist: there are {} {} worlds",
                                  scenario.world, worlds.size(), versus ? "versus" : "solo"));
  WorldData& world = worlds[static_cast<size_t>(scenario.world)];
  int32_t index = scenario.levelIndex;
  if (fileLevel) {
    world.Levels = {*fileLevel};
    index = 0;
  } else if (index >= static_cast<int32_t>(world.Levels.size())) {
    return Fail::Fail(fmt::format("level.index {} does not exist: world {} has {} levels", index,
                                  scenario.world, world.Levels.size()));
  }
  const LevelData chosen = world.Levels[static_cast<size_t>(index)];
  if (std::string problem = LevelProblem(chosen); !problem.empty())
    return Fail::Fail(fmt::format("level \"{}\" cannot be played: {}", chosen.name, problem));

  switch (scenario.mode) {
    case Mode::Explore:
      gm->gameMode = GameModes::ExploreMode;
      gm->CurrentWorldIndex(scenario.world);
      gm->currentLevelInSequence() = gm->GetSequencedLevelCount(index);
      break;
    case Mode::Versus:
      gm->gameMode = GameModes::VersusMode;
      gm->WorldIndexToPlayVersusLevel = scenario.world;
      gm->currentLevelRelative = index;
      if (gm->playerData.battlesPlayed < 2) gm->tutorialVersusLevelData = chosen;
      break;
    case Mode::Test: {
      gm->gameMode = GameModes::EditorMode;
      gm->testingLevel = true;
      gm->playLevelSequnce = false;
      gm->CurrentWorldIndex(scenario.world);
      auto underTest = std::make_shared<LevelData>(chosen);
      Seams().levelTestData = [underTest] { return underTest.get(); };
      break;
    }
  }
  if (scenario.club) {
    bool known = false;
    for (const Club& club : gm->clubs) known = known || club.id == *scenario.club;
    if (!known) return Fail::Fail(fmt::format("club {} is not in the club table", *scenario.club));
    gm->equipedClubId() = *scenario.club;
  }
  const float clubMax = ClubMaximum(*gm);
  for (size_t i = 0; i < scenario.steps.size(); ++i) {
    if (auto* shot = std::get_if<DirectShot>(&scenario.steps[i]);
        shot && shot->force > clubMax + 1e-4f)
      return Fail::Fail(fmt::format("shots[{}].force {} is above the club's maximum strength {}", i,
                                    shot->force, Round(clubMax, 1e4)));
  }

  RegisterInGameScene(app);
  app.LoadSceneImmediate(InGameSceneManager::kSceneName);
  if (scenario.recordPositions) {
    auto& recorder = app.persistentScene().CreateObject("PositionRecorder");
    recorder.AddComponent<PositionRecorder>(result.positions);
  }

  // A weak reference notices a new scene even when its manager reuses the old one's memory.
  engine::Weak<InGameSceneManager> attempt;
  InGameSceneManager* manager = nullptr;
  size_t next = 0;
  bool fastSet = false;
  double holedAt = -1;
  long frames = 0;
  const long frameCap = static_cast<long>(scenario.timeLimit / appOptions.headlessFrameStep) + 600;
  auto holedNow = [&] {
    for (const Event& e : result.events)
      if (e.name == "hole") return true;
    return false;
  };
  for (;;) {
    app.Frame();
    ++frames;
    if (manager == nullptr && InGameSceneManager::Instance != nullptr) {
      manager = InGameSceneManager::Instance;
      attempt.Reset(manager);
    }
    if (manager == nullptr || attempt.get() == nullptr) {
      manager = nullptr;
      break;  // the attempt left its scene
    }
    result.strokes = manager->strokes;
    result.maxStrokes = manager->maxStrokes;
    result.performance = manager->thisLevelPerformance;
    result.time = engine::Time::time();

    if (!result.events.empty() && result.events.back().name == "endOfStrokes") {
      result.endOfStrokes = true;
      break;
    }
    if (holedNow()) {
      result.holed = true;
      if (holedAt < 0) holedAt = engine::Time::time();
      const bool explored =
          gm->gameMode == GameModes::ExploreMode &&
          manager->thisLevelPerformance.levelState == static_cast<int32_t>(LevelState::Completed);
      // The hole's celebration runs 1.5 s before the result; a finish-level screen, when the
      // game has one, saves the result once it has shown it.
      const bool waitForScreen = explored && Seams().openFinishLevelScreen && !levelSaved;
      if (waitForScreen && engine::Time::time() - holedAt < kFinishScreenWait) continue;
      if (explored || engine::Time::time() - holedAt > 1.6) break;
      continue;
    }
    if (engine::Time::time() >= scenario.timeLimit || frames > frameCap) {
      result.timedOut = true;
      break;
    }
    if (!manager->sceneReady() || manager->cameraMoving()) continue;
    if (scenario.fast && !fastSet) {
      manager->SetGameFast();
      fastSet = true;
    }
    Ball* ball = Ball::ball;
    if (ball == nullptr || !BallReady(*ball, app.input())) continue;
    if (next >= scenario.steps.size()) break;  // nothing left to play

    const Step& step = scenario.steps[next++];
    if (const auto* shot = std::get_if<DirectShot>(&step)) {
      HitData hit{gm->CurrentClub().id, shot->direction, shot->force};
      auto* player = dynamic_cast<PlayerBall*>(ball);
      ball->Shoot(hit);
      if (player != nullptr) player->ShootLocalBall(hit);
    } else if (const auto* gesture = std::get_if<GestureShot>(&step)) {
      engine::Camera* camera = engine::Camera::main();
      if (camera == nullptr) return Fail::Fail("the in-game scene has no camera for a gesture");
      engine::Input& input = app.input();
      input.ScriptPress(camera->WorldToScreenPoint(gesture->press));
      input.ScriptWait(1);
      for (engine::Vector2 p : gesture->drag) input.ScriptMove(camera->WorldToScreenPoint(p));
      input.ScriptReleaseAt(camera->WorldToScreenPoint(gesture->release));
    } else if (const auto* use = std::get_if<PowerupUse>(&step)) {
      const bool rewinder = use->powerup == "rewinder";
      const int32_t before = rewinder ? gm->totalPowerupRewinder() : gm->totalPowerupTrajectory();
      if (rewinder)
        manager->UsePowerUpRewinder();
      else
        manager->UsePowerUpTrajectory();
      const int32_t after = rewinder ? gm->totalPowerupRewinder() : gm->totalPowerupTrajectory();
      Event event;
      event.name = "powerup";
      event.time = engine::Time::time();
      event.position = ball->position();
      event.kind = use->powerup;
      event.used = after < before;
      result.events.push_back(std::move(event));
    }
  }
  result.unusedSteps =
      static_cast<int32_t>(scenario.steps.size() - std::min(next, scenario.steps.size()));

  result.levelName = chosen.name;
  result.levelId = chosen.id;
  result.par = chosen.par;
  if (manager != nullptr && attempt.get() != nullptr) {
    const bool completed =
        manager->thisLevelPerformance.levelState == static_cast<int32_t>(LevelState::Completed);
    // Without a finish-level screen to do it, the sim saves the result as that screen would.
    if (completed && gm->gameMode == GameModes::ExploreMode && !levelSaved)
      manager->SaveSceneStats();
  }
  result.saved = SavedEntry(*gm, chosen);
  Seams() = {};
  return ParseResult<Result>::Ok(std::move(result));
}

std::string ResultJson(const Result& r) {
  using Json = nlohmann::ordered_json;
  auto point = [](engine::Vector2 p) { return Json::array({Round(p.x, 1e4), Round(p.y, 1e4)}); };
  // One line per value, one line per event and per position: readable and easy to diff.
  std::vector<std::pair<std::string, std::string>> fields;
  auto add = [&fields](const char* key, const Json& value) {
    fields.emplace_back(key, value.dump());
  };
  add("level",
      Json{{"name", r.levelName}, {"id", r.levelId}, {"par", r.par}, {"maxStrokes", r.maxStrokes}});
  add("holed", r.holed);
  add("strokes", r.strokes);
  add("endOfStrokes", r.endOfStrokes);
  add("timedOut", r.timedOut);
  add("unusedShots", r.unusedSteps);
  add("time", Round(r.time, 1e3));
  add("result", Json{{"levelState", r.performance.levelState},
                     {"gotPar", r.performance.gotPar},
                     {"collectedCoins", r.performance.collectedCoins}});
  if (r.saved)
    add("saved", Json{{"levelID", r.saved->levelID},
                      {"levelState", r.saved->levelState},
                      {"collectedCoins", r.saved->collectedCoins},
                      {"gotPar", r.saved->gotPar}});
  else
    add("saved", nullptr);
  auto list = [](const std::vector<std::string>& items) {
    if (items.empty()) return std::string("[]");
    std::string text = "[\n";
    for (size_t i = 0; i < items.size(); ++i)
      text += "    " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return text + "  ]";
  };
  std::vector<std::string> events;
  for (const Event& e : r.events) {
    Json item;
    item["time"] = Round(e.time, 1e3);
    item["event"] = e.name;
    item["at"] = point(e.position);
    if (e.name == "shot") item["force"] = Round(e.force, 1e4);
    if (!e.kind.empty()) item["kind"] = e.kind;
    if (e.name == "powerup") item["used"] = e.used;
    events.push_back(item.dump());
  }
  fields.emplace_back("events", list(events));
  if (!r.positions.empty()) {
    std::vector<std::string> positions;
    for (engine::Vector2 p : r.positions) positions.push_back(point(p).dump());
    fields.emplace_back("positions", list(positions));
  }
  std::string out = "{\n";
  for (size_t i = 0; i < fields.size(); ++i)
    out += "  " + Json(fields[i].first).dump() + ": " + fields[i].second +
           (i + 1 < fields.size() ? ",\n" : "\n");
  return out + "}\n";
}

int Main(const std::filesystem::path& scenarioFile, bool positions, std::ostream& out,
         std::ostream& err) {
  auto text = ReadTextFile(scenarioFile);
  if (!text) {
    err << "golf sim: cannot read the scenario " << scenarioFile.string() << "\n";
    return 2;
  }
  auto scenario = ParseScenario(*text, scenarioFile.parent_path());
  if (!scenario) {
    err << "golf sim: " << scenarioFile.string() << ": " << scenario.error << "\n";
    return 2;
  }
  if (positions) scenario.value->recordPositions = true;
  auto result = Run(*scenario.value);
  if (!result) {
    err << "golf sim: " << scenarioFile.string() << ": " << result.error << "\n";
    return 2;
  }
  out << ResultJson(*result.value);
  return 0;
}

}  // namespace golf::sim
