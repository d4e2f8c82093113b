/*
 * Plays scripted golf scenarios in a headless game and turns each outcome into JSON text. Each run
 * builds a fresh App, subscribes to play events, installs the content, picks level and club, and
 * only then opens the scene those choices feed. An attempt then advances frame by frame, while
 * event callbacks fill the shared result and a pair of flags that tell the loop when to stop. The
 * session keeps the content and a scratch folder from one run to the next. The command line front
 * end plays its files through one session and compares repeated plays by their text.
 */
#include "tools/sim.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/game_manager_host.hpp"
#include "core/level_check.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/render_system.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "tools/headless_run.hpp"
#include "tools/sim_content.hpp"

namespace golf::sim {

namespace {

// A data folder for the games of one process, made only if something asks for it (the games
// are kept in memory) and removed afterwards: nothing of the player's is touched.
class ScratchDir {
 public:
  // Only the name is chosen here. Its two random words keep processes that run at the same time
  // out of each other's folder.
  ScratchDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / fmt::format("golf-sim-{:08x}{:08x}", rd(), rd());
  }
  ~ScratchDir() {
    // The overload with an error_code reports failure instead of throwing, which a destructor must
    // not do. A folder that was never made is not an error.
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
  // All the work is in the routine that Start launches, so per-frame updates are turned off. The
  // vector is held by reference and must outlive the recording.
  explicit PositionRecorder(std::vector<engine::Vector2>& out) : out_(out) { wantsUpdate = false; }
  void Start() override { StartRoutine(Record()); }

 private:
  engine::Routine Record() {
    for (;;) {
      co_await engine::FixedStep();
      // A step without a local ball adds nothing, so an index into the positions need not equal
      // the number of physics steps.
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
  // Each comparison adds 0 or 1. Several holes are accepted, but the ball starts must come to
  // exactly one.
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

// The saved entry of a level, without creating one.
std::optional<SavedLevelData> SavedEntry(GameManagerGod& gm, const LevelData& level) {
  // Versus play has no entry among the explore worlds searched below. For the other modes the
  // world is matched by uId and the level by id, not by their positions in the lists.
  if (gm.gameMode == GameModes::VersusMode) return std::nullopt;
  const int32_t w = gm.CurrentWorldIndex();
  // The range is tested before the cast to size_t, which would turn -1 into a huge index.
  if (w < 0 || w >= static_cast<int32_t>(gm.worlds.size())) return std::nullopt;
  const std::string& uId = gm.worlds[static_cast<size_t>(w)].uId;
  for (const SavedWorldData& world : gm.playerData.playerSavedExploreWorldData) {
    if (world.worldID != uId) continue;
    for (const SavedLevelData& entry : world.levels)
      if (entry.levelID == level.id) return entry;
  }
  return std::nullopt;
}

// Rounds to the nearest 1/scale: 1.23456 with scale 1e4 becomes 12345.6, then 12346, then 1.2346.
double Round(double v, double scale) { return std::round(v * scale) / scale; }

// The scenario's level file, read and checked before any game starts; none when the scenario
// names a world's level.
ParseResult<std::optional<LevelData>> ReadLevelFile(const Scenario& scenario) {
  using Out = ParseResult<std::optional<LevelData>>;
  // Success with an empty optional is a third outcome beside a level and a failure, so callers
  // test the ParseResult first and the optional inside it second.
  if (!scenario.levelFile) return Out::Ok(std::nullopt);
  auto text = ReadFileText(*scenario.levelFile);
  if (!text) return Out::Fail(fmt::format("level file {}", text.error));
  auto parsed = ReadLevel(*text.value);
  if (!parsed)
    return Out::Fail(fmt::format("level file {} is not a level: {}", scenario.levelFile->string(),
                                 parsed.error));
  return Out::Ok(std::move(*parsed.value));
}

engine::AppOptions GameOptions(const Scenario& scenario, const RunOptions& options,
                               const std::filesystem::path& dataDir) {
  engine::AppOptions appOptions;
  appOptions.headless = true;
  appOptions.draw = false;
  appOptions.audio = false;
  appOptions.consoleLog = false;
  appOptions.dataDir = dataDir;
  appOptions.assetsDir = options.assetsDir;
  // Every play of a scenario starts from the same seed, without which repeated plays could not be
  // expected to match.
  appOptions.seed = scenario.seed;
  appOptions.inMemory = true;       // preferences in memory, no log or device file
  appOptions.soundLengths = false;  // nothing in play waits on a sound
  appOptions.simulationOnly = options.simulationOnly;
  return appOptions;
}

// What the attempt waits for, noted as the events come so that no frame looks through them.
struct Awaited {
  bool holed = false;             // a hole event came
  bool endOfStrokesLast = false;  // the newest event is the end of strokes
};

// Writes the local ball's news of play into the result as events.
engine::Signal<const PlayEvent&>::Subscription RecordEvents(Result& result, Awaited& awaited) {
  // The handler keeps references to both arguments, so they must outlive the subscription. Run
  // declares them before it, and locals are destroyed in reverse order.
  return PlayEvents().Subscribe([&result, &awaited](const PlayEvent& e) {
    // News of a remote ball is dropped before it can count as a shot or end the attempt.
    if (e.isRemote) return;
    switch (e.kind) {
      case PlayEvent::Kind::Shot:
      case PlayEvent::Kind::Stop:
      case PlayEvent::Kind::Hazard:
      case PlayEvent::Kind::Hole:
      case PlayEvent::Kind::EndOfStrokes: break;
      // Leaving before the flags are touched matters: a display event that follows the end of
      // strokes does not clear endOfStrokesLast.
      default: return;  // what the display shows is not part of the result
    }
    Event event;
    event.name = PlayEventName(e.kind);
    event.time = e.time;
    event.position = e.position;
    if (e.kind == PlayEvent::Kind::Hazard) event.kind = HazardName(e.hazard);
    if (e.kind == PlayEvent::Kind::Shot) {
      event.force = e.force;
      ++result.shots;
    }
    // A hole is remembered for good, while the end of strokes counts only as the newest event: a
    // later stop or shot sets that flag back to false and the attempt goes on.
    awaited.holed = awaited.holed || e.kind == PlayEvent::Kind::Hole;
    awaited.endOfStrokesLast = e.kind == PlayEvent::Kind::EndOfStrokes;
    result.events.push_back(std::move(event));
  });
}

// Points the game manager at the scenario's level in its mode; the level played, or why it
// cannot be.
ParseResult<LevelData> ChooseLevel(GameManagerGod& gm, const Scenario& scenario,
                                   const std::optional<LevelData>& fileLevel) {
  using Out = ParseResult<LevelData>;
  const bool versus = scenario.mode == Mode::Versus;
  // Explore and Test both index the solo worlds; only Versus uses the other list. It is a
  // reference because a level file changes the world in place.
  std::vector<WorldData>& worlds = versus ? gm.versusWorlds : gm.worlds;
  if (scenario.world >= static_cast<int32_t>(worlds.size()))
    return Out::Fail(fmt::format("level.world {} does not exist: there are {} {} worlds",
                                 scenario.world, worlds.size(), versus ? "versus" : "solo"));
  WorldData& world = worlds[static_cast<size_t>(scenario.world)];
  int32_t index = scenario.levelIndex;
  if (fileLevel) {
    // The file's level replaces the world's whole list, so it sits at index 0 whatever levelIndex
    // the scenario gives.
    world.Levels = {*fileLevel};
    index = 0;
  } else if (index >= static_cast<int32_t>(world.Levels.size())) {
    return Out::Fail(fmt::format("level.index {} does not exist: world {} has {} levels", index,
                                 scenario.world, world.Levels.size()));
  }
  // Taken as a copy, so the level that is checked, handed to the mode and returned does not depend
  // on the manager's list afterwards.
  const LevelData chosen = world.Levels[static_cast<size_t>(index)];
  if (std::string problem = LevelProblem(chosen); !problem.empty())
    return Out::Fail(fmt::format("level \"{}\" cannot be played: {}", chosen.name, problem));

  switch (scenario.mode) {
    case Mode::Explore:
      gm.gameMode = GameModes::ExploreMode;
      gm.CurrentWorldIndex(scenario.world);
      // Explore keeps its place as a sequence count rather than a list index, hence the
      // conversion.
      gm.currentLevelInSequence() = gm.GetSequencedLevelCount(index);
      break;
    case Mode::Versus:
      gm.gameMode = GameModes::VersusMode;
      gm.WorldIndexToPlayVersusLevel = scenario.world;
      gm.currentLevelRelative = index;
      // With 0 or 1 battles played, the chosen level is also set as the tutorial's level; from 2
      // on, the world and the relative index are enough.
      if (gm.playerData.battlesPlayed < 2) gm.tutorialVersusLevelData = chosen;
      break;
    case Mode::Test: {
      gm.gameMode = GameModes::EditorMode;
      gm.testingLevel = true;
      gm.playLevelSequnce = false;
      gm.CurrentWorldIndex(scenario.world);
      // The callback shares ownership of this copy, so the raw pointer it hands out stays valid
      // after this function returns, for as long as the seam holds the callback.
      auto underTest = std::make_shared<LevelData>(chosen);
      Seams().levelTestData = [underTest] { return underTest.get(); };
      break;
    }
  }
  return Out::Ok(chosen);
}

// Equips the scenario's club and checks every direct shot against its strength; why not, or
// empty.
std::string EquipClub(GameManagerGod& gm, const Scenario& scenario) {
  // Without a club in the scenario the manager's current club stays, and the shots are checked
  // against that one.
  if (scenario.club) {
    bool known = false;
    for (const Club& club : gm.clubs) known = known || club.id == *scenario.club;
    if (!known) return fmt::format("club {} is not in the club table", *scenario.club);
    gm.equipedClubId() = *scenario.club;
  }
  // Read after the club is equipped, so the limit belongs to the club the shots will use. Gestures
  // carry only points and have no force to check.
  const float clubMax = BallForceManager::MaxStrength(gm.CurrentClub());
  // The tolerance absorbs float rounding: with a maximum of 5, a force of 5.00005 passes and 5.001
  // is refused. Every shot is checked before play, so a bad one does not stop an attempt halfway.
  for (size_t i = 0; i < scenario.steps.size(); ++i) {
    if (auto* shot = std::get_if<DirectShot>(&scenario.steps[i]);
        shot && shot->force > clubMax + 1e-4f)
      return fmt::format("shots[{}].force {} is above the club's maximum strength {}", i,
                         shot->force, Round(clubMax, 1e4));
  }
  return {};
}

// Opens the in-game scene on the chosen level, with the canvas the game shows over it.
void OpenLevel(engine::App& app, const Scenario& scenario, Result& result) {
  // The canvas and the scene are set up first, because the load below finds the scene by its name.
  InstallInGameCanvas();
  RegisterInGameScene(app);
  app.LoadSceneImmediate(InGameSceneManager::kSceneName);
  if (scenario.recordPositions) {
    // The recorder sits in the app's persistent scene, not among the level's objects, and writes
    // straight into the result.
    auto& recorder = app.persistentScene().CreateObject("PositionRecorder");
    recorder.AddComponent<PositionRecorder>(result.positions);
  }
}

// Plays the attempt frame by frame, taking each step of the scenario when the ball is ready,
// until the attempt ends.
class Attempt {
 public:
  // The frame cap backs up the time limit in case game time advances more slowly than the frames.
  // A limit of 10 s with a frame step of 0.25 s gives 40 + 600 = 640 frames.
  Attempt(engine::App& app, const Scenario& scenario, GameManagerGod& gm, Result& result,
          Awaited& awaited, const RunOptions& options)
      : app_(app),
        scenario_(scenario),
        gm_(gm),
        result_(result),
        awaited_(awaited),
        options_(options),
        frameCap_(static_cast<long>(scenario.timeLimit / app.options().headlessFrameStep) + 600) {}

  // False with `error` set when a step cannot be taken.
  bool Play(std::string& error) {
    for (;;) {
      // The order in a pass matters. FollowScene must succeed before manager_ is used, and Observe
      // runs before Judge so that the result holds the last frame's strokes and time when the
      // attempt is over. At most one step is taken per frame.
      app_.Frame();
      ++frames_;
      // This is false on the very first frame if no scene manager exists by then, so OpenLevel has
      // to come before Play. Leaving the scene is a normal end, not an error.
      if (!FollowScene()) return true;
      Observe();
      const Moment moment = Judge();
      if (moment == Moment::Over) return true;
      if (moment == Moment::Waiting || !ReadyForStep()) continue;
      // Tested only once the scene and the ball are ready again, so the last step is played out
      // first. A scenario without steps ends at the first ready frame.
      if (next_ >= scenario_.steps.size()) return true;  // nothing left to play
      if (!TakeStep(scenario_.steps[next_++], error)) return false;
      // next_ has already moved on, so the index reported is one less: 0 for the first step.
      if (options_.stepTaken) options_.stepTaken(next_ - 1);
    }
  }

  // Run subtracts this from the number of steps: 5 steps with 3 taken leave 2 unused.
  size_t stepsTaken() const { return next_; }

 private:
  // Waiting lets frames run but takes no more steps, as during a hole's celebration; GoesOn allows
  // a step if the ball is ready.
  enum class Moment { Over, Waiting, GoesOn };

  // Finds the attempt's scene manager; false once the attempt has left its scene. A weak
  // reference notices a new scene even when its manager reuses the old one's memory.
  bool FollowScene() {
    // The manager is picked up once and not replaced, so when it goes the attempt ends, even if
    // another scene has brought a new one.
    if (manager_ == nullptr && InGameSceneManager::Instance != nullptr) {
      manager_ = InGameSceneManager::Instance;
      alive_.Reset(manager_);
    }
    return manager_ != nullptr && alive_.get() != nullptr;
  }

  // Copied every frame because the manager may be gone after the next one; the result then keeps
  // the last values seen.
  void Observe() {
    result_.strokes = manager_->strokes;
    result_.maxStrokes = manager_->maxStrokes;
    result_.performance = manager_->thisLevelPerformance;
    result_.time = engine::Time::time();
  }

  // The end of strokes ends the attempt at once; a hole once its celebration has run (a solo
  // level when its result is made); the time limit cuts it off.
  Moment Judge() {
    // Looked at first, so an end of strokes that is the newest event wins over an earlier hole's
    // wait and over the time limit.
    if (awaited_.endOfStrokesLast) {
      result_.endOfStrokes = true;
      return Moment::Over;
    }
    if (awaited_.holed) {
      result_.holed = true;
      // The initial -1 means not yet seen, so only the first frame that notices the hole sets the
      // time.
      if (holedAt_ < 0) holedAt_ = engine::Time::time();
      // Explore can end early, as soon as the level's state is Completed. Otherwise a hole noticed
      // at 10.0 s ends the attempt on the first frame later than 11.6 s.
      const bool explored =
          gm_.gameMode == GameModes::ExploreMode &&
          manager_->thisLevelPerformance.levelState == static_cast<int32_t>(LevelState::Completed);
      return explored || engine::Time::time() - holedAt_ > kCelebration ? Moment::Over
                                                                        : Moment::Waiting;
    }
    // Not reached after a hole, so a celebration that runs past the limit is not reported as timed
    // out.
    if (engine::Time::time() >= scenario_.timeLimit || frames_ > frameCap_) {
      result_.timedOut = true;
      return Moment::Over;
    }
    return Moment::GoesOn;
  }

  bool ReadyForStep() {
    if (!manager_->sceneReady() || manager_->cameraMoving()) return false;
    // Fast play is switched on once, at the first frame with a ready scene and a still camera, and
    // so before any step is taken.
    if (scenario_.fast && !fastSet_) {
      manager_->SetGameFast();
      fastSet_ = true;
    }
    return Ball::ball != nullptr && tools::BallReady(*Ball::ball, app_.input());
  }

  // Relies on ReadyForStep having found a ball in this same frame; the pointer is not tested
  // again.
  bool TakeStep(const Step& step, std::string& error) {
    Ball& ball = *Ball::ball;
    if (const auto* shot = std::get_if<DirectShot>(&step)) {
      const HitData hit{gm_.CurrentClub().id, shot->direction, shot->force};
      if (auto* player = dynamic_cast<PlayerBall*>(&ball))
        player->ShootFromRelease(hit);
      else
        ball.Shoot(hit);
    } else if (const auto* gesture = std::get_if<GestureShot>(&step)) {
      engine::Camera* camera = engine::Camera::main();
      if (camera == nullptr) {
        error = "the in-game scene has no camera for a gesture";
        return false;
      }
      engine::Input& input = app_.input();
      // The scenario's points are world units, and all are converted now with the camera where it
      // stands. A camera still moving would shift the gesture, and ReadyForStep has ruled that
      // out.
      input.ScriptPress(camera->WorldToScreenPoint(gesture->press));
      input.ScriptWait(1);
      for (engine::Vector2 p : gesture->drag) input.ScriptMove(camera->WorldToScreenPoint(p));
      input.ScriptReleaseAt(camera->WorldToScreenPoint(gesture->release));
    } else if (const auto* use = std::get_if<PowerupUse>(&step)) {
      UsePowerup(ball, use->powerup);
    }
    return true;
  }

  void UsePowerup(Ball& ball, const std::string& powerup) {
    const bool rewinder = powerup == "rewinder";
    auto stock = [&] {
      return rewinder ? gm_.totalPowerupRewinder() : gm_.totalPowerupTrajectory();
    };
    // Whether the power-up was used is read from the stock: 3 before and 2 after means used, an
    // unchanged count means not. The event is recorded either way.
    const int32_t before = stock();
    if (rewinder)
      manager_->UsePowerUpRewinder();
    else
      manager_->UsePowerUpTrajectory();
    Event event;
    event.name = "powerup";
    event.time = engine::Time::time();
    event.position = ball.position();
    event.kind = powerup;
    event.used = stock() < before;
    result_.events.push_back(std::move(event));
    // This event does not pass through RecordEvents, so the flag is cleared by hand: the newest
    // event is no longer the end of strokes, and the attempt may go on.
    awaited_.endOfStrokesLast = false;
  }

  // The hole's celebration before a battle or a test play is left: 1.5 s, and a frame.
  static constexpr double kCelebration = 1.6;

  // The references point to objects of Run and its session, so an Attempt must not outlive that
  // call.
  engine::App& app_;
  const Scenario& scenario_;
  GameManagerGod& gm_;
  Result& result_;
  Awaited& awaited_;
  const RunOptions& options_;
  const long frameCap_;
  engine::Weak<InGameSceneManager> alive_;
  // May be dereferenced only while alive_ still holds it, which FollowScene tests at the start of
  // each pass.
  InGameSceneManager* manager_ = nullptr;
  size_t next_ = 0;
  bool fastSet_ = false;
  double holedAt_ = -1;
  long frames_ = 0;
};

}  // namespace

struct Session::Impl {
  explicit Impl(RunOptions runOptions)
      : options(std::move(runOptions)),
        content(options.assetsDir.empty() ? engine::DefaultAssetsDir() : options.assetsDir) {}
  // Must stay declared before content: members are initialised in this order, and content reads
  // options.assetsDir, since runOptions has been moved from by then.
  RunOptions options;
  ScratchDir scratch;
  SimContent content;
};

Session::Session(RunOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
Session::~Session() = default;

ParseResult<Result> Session::Run(const Scenario& scenario) {
  using Fail = ParseResult<Result>;
  const RunOptions& options = impl_->options;
  auto fileLevel = ReadLevelFile(scenario);
  if (!fileLevel) return Fail::Fail(fileLevel.error);

  engine::App app(GameOptions(scenario, options, impl_->scratch.path()));
  // Stored before the game manager is created below, so the scenario's progress is already in the
  // preferences when the manager starts.
  if (scenario.save) app.prefs().SetString("SavedData", scenario.save->ToJson());

  Result result;
  Awaited awaited;
  const auto recording = RecordEvents(result, awaited);
  GameManagerHost::Settings settings = GameServices();
  settings.content = impl_->content.base();
  GameManagerGod* gm =
      engine::CreateObject("GameManagerGod").AddComponent<GameManagerHost>(settings).manager();
  if (gm == nullptr) return Fail::Fail("the game's content could not be read");
  gm->SetSavesRead(false);  // the attempt's preferences are thrown away with it
  // Tells InstallLevels which of the worlds' levels will be played. It stays empty for a level
  // file, whose level ChooseLevel puts in place afterwards.
  std::optional<SimContent::Place> played;
  if (!*fileLevel.value)
    played = SimContent::Place{scenario.mode == Mode::Versus, scenario.world, scenario.levelIndex};
  if (std::string problem = impl_->content.InstallLevels(*gm, played); !problem.empty())
    return Fail::Fail(problem);
  auto chosen = ChooseLevel(*gm, scenario, *fileLevel.value);
  if (!chosen) return Fail::Fail(chosen.error);
  if (std::string problem = EquipClub(*gm, scenario); !problem.empty()) return Fail::Fail(problem);

  OpenLevel(app, scenario, result);
  Attempt attempt(app, scenario, *gm, result, awaited, options);
  if (std::string error; !attempt.Play(error)) return Fail::Fail(error);
  if (options.attemptOver) options.attemptOver();

  result.unusedSteps = static_cast<int32_t>(scenario.steps.size() - attempt.stepsTaken());
  result.levelName = chosen.value->name;
  result.levelId = chosen.value->id;
  result.par = chosen.value->par;
  // Looked up after play, so it shows the entry as the attempt left it, and copied out while the
  // manager still exists.
  result.saved = SavedEntry(*gm, *chosen.value);
  return Fail::Ok(std::move(result));
}

// The session lasts for this call only, so the content is read again each time. Callers with many
// scenarios should keep one Session.
ParseResult<Result> Run(const Scenario& scenario, const RunOptions& options) {
  return Session(options).Run(scenario);
}

// Times are rounded to 3 decimals, positions and forces to 4. The repeat check compares this text,
// so smaller differences do not count there.
std::string ResultJson(const Result& r) {
  using Json = nlohmann::ordered_json;
  auto point = [](engine::Vector2 p) { return Json::array({Round(p.x, 1e4), Round(p.y, 1e4)}); };
  // One line per value, one line per event and per position: readable and easy to diff.
  std::vector<std::pair<std::string, std::string>> fields;
  // Values are stored as finished text, which lets the lists below have their own line layout.
  // Fields are printed in the order they are added.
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
  // The key is written even without an entry, as null, whereas positions is left out altogether
  // when nothing was recorded.
  if (r.saved)
    add("saved", Json{{"levelID", r.saved->levelID},
                      {"levelState", r.saved->levelState},
                      {"collectedCoins", r.saved->collectedCoins},
                      {"gotPar", r.saved->gotPar}});
  else
    add("saved", nullptr);
  // Items must already be JSON text. Each gets its own line, indented by four, with a comma after
  // all but the last; the closing bracket is indented by two to line up with the keys.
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
    // Force and used are chosen by the event's name, so a shot of force 0 still shows its force
    // and an unused power-up shows false.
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

namespace {

// One scenario file played `repeat` times: its result's text, or what goes wrong.
struct Played {
  // Empty when status is 2. With status 1 it still holds the first play's result, next to the
  // error.
  std::string json;
  std::string error;  // the line for standard error, after "golf sim: "
  int status = 0;     // 2: not usable; 1: a repeat gave another result
};

Played PlayFile(Session& session, const std::filesystem::path& file, const MainOptions& options) {
  auto text = ReadTextFile(file);
  if (!text) return {{}, "cannot read the scenario " + file.string(), 2};
  // Paths inside the scenario are resolved against its own folder, not the current one.
  auto scenario = ParseScenario(*text, file.parent_path());
  if (!scenario) return {{}, file.string() + ": " + scenario.error, 2};
  // The option can only switch recording on; a scenario that asks for it keeps it either way.
  if (options.positions) scenario.value->recordPositions = true;
  Played played;
  // With repeat 3, play 1 supplies the text and plays 2 and 3 are compared with it, stopping at
  // the first difference. A play that fails outright drops the earlier text and gives status 2.
  for (int play = 1; play <= options.repeat; ++play) {
    auto result = session.Run(*scenario.value);
    if (!result) return {{}, file.string() + ": " + result.error, 2};
    std::string json = ResultJson(*result.value);
    if (play == 1) {
      played.json = std::move(json);
    } else if (json != played.json) {
      played.error = fmt::format("{}: play {} of {} gave another result than the first",
                                 file.string(), play, options.repeat);
      played.status = 1;
      break;
    }
  }
  return played;
}

// A result (or an error) as an element of the list of several scenarios: the scenario first.
std::string ListElement(const std::filesystem::path& file, const Played& played) {
  const std::string name = nlohmann::json(file.string()).dump();
  // Only an unusable scenario has no text. One whose repeat differed goes on below with its first
  // result, and its error appears on standard error alone.
  if (played.json.empty())
    return "{\n  \"scenario\": " + name + ",\n  \"error\": " + nlohmann::json(played.error).dump() +
           "\n}";
  // Depends on ResultJson's layout: a two-character opening, then at least one field to follow the
  // inserted comma. The last newline goes because Main ends each element itself.
  std::string text = played.json;
  text.insert(2, "  \"scenario\": " + name + ",\n");  // after "{\n"
  text.pop_back();                                    // the closing newline
  return text;
}

}  // namespace

int Main(const MainOptions& options, std::ostream& out, std::ostream& err) {
  if (options.repeat < 1) {
    err << "golf sim: --repeat takes a whole number from 1 (got " << options.repeat << ")\n";
    return 2;
  }
  Session session;
  int status = 0;
  std::vector<std::string> elements;
  for (const std::filesystem::path& file : options.scenarios) {
    const Played played = PlayFile(session, file, options);
    if (!played.error.empty()) err << "golf sim: " << played.error << "\n";
    // The highest status wins, so a differing repeat (1) and an unusable file (2) together return
    // 2.
    status = std::max(status, played.status);
    // For a single unusable scenario the text is empty, so nothing reaches standard output.
    if (options.scenarios.size() == 1)
      out << played.json;
    else
      elements.push_back(ListElement(file, played));
  }
  // With no scenarios at all, neither form is printed and the status stays 0.
  if (options.scenarios.size() > 1) {
    out << "[\n";
    for (size_t i = 0; i < elements.size(); ++i)
      out << elements[i] << (i + 1 < elements.size() ? ",\n" : "\n");
    out << "]\n";
  }
  return status;
}

// The repeat count keeps its default of 1, so this form returns only 0 or 2.
int Main(const std::filesystem::path& scenarioFile, bool positions, std::ostream& out,
         std::ostream& err) {
  MainOptions options;
  options.scenarios = {scenarioFile};
  options.positions = positions;
  return Main(options, out, err);
}

}  // namespace golf::sim
