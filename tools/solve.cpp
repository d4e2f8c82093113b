#include "tools/solve.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/input.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "play/objects/brakeble_block.hpp"
#include "play/objects/color_switch.hpp"
#include "play/objects/door.hpp"
#include "play/objects/laser_ray.hpp"
#include "play/objects/moving_block.hpp"
#include "play/objects/running_machine.hpp"
#include "play/objects/triangle_block.hpp"
#include "play/objects/two_states_block.hpp"
#include "play/play_events.hpp"
#include "tools/headless_run.hpp"
#include "tools/sim_replay.hpp"
#include "versus/match_player.hpp"
#include "versus/scene_players.hpp"
#include "versus/versus_install.hpp"

namespace golf::solve {

namespace {

constexpr int kDirections = 120;  // the 3-degree grid a shot snaps to
constexpr float kDefaultStrengths[] = {0.8f, 1.3f, 1.9f, 2.5f, 3.1f, 3.7f, 4.4f, 5.05f};
// Game time a shot may take to come to rest before it counts as stuck (a cannon, a loop).
constexpr double kShotTimeLimit = 40;
// A recorded player's longest pause between strokes, seconds, and the shortest, frames.
constexpr double kLongestPause = 2.4;
constexpr int kShortestPauseFrames = 54;

using tools::ScratchDir;

engine::AppOptions HeadlessOptions(const std::filesystem::path& dataDir,
                                   const std::filesystem::path& assetsDir, uint64_t seed) {
  return tools::HeadlessRunOptions(dataDir, assetsDir, seed);
}

// Ovens and turrets change with time alone, so where a shot lands depends on when it is taken.
bool HasTimedObjects(const LevelData& level) {
  return std::any_of(level.objectsData.begin(), level.objectsData.end(),
                     [](const ObjectData& o) { return o._id == 3 || o._id == 5; });
}

// Games played side by side: --threads, else one per core.
int GamesAtOnce(const Options& options) {
  if (options.threads > 0) return options.threads;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Kinds whose state a shot can change (taken keys, broken blocks, switched colours) or that
// change with time: on such a course a shot is only played in a scene whose objects are as the
// shot's line of strokes left them.
bool HasChangingObjects(const LevelData& level) {
  for (const ObjectData& o : level.objectsData) switch (o._id) {
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
      case 16:
      case 17: return true;
      default: break;
    }
  return false;
}

// The state of the objects of the player's course that a ball can change, as text: keys still
// there, open doors, switched colours, broken blocks, where pushed blocks rest. Two scenes with
// the same text play a shot alike (but for what changes with time: ovens, turrets, cannons).
std::string ObjectsState() {
  InGameSceneManager* manager = InGameSceneManager::Instance;
  if (manager == nullptr || manager->placeholdersFather == nullptr) return {};
  std::string text;
  const std::string_view remote = InGameSceneManager::kRemoteSuffix;
  for (BaseObject* o : manager->placeholdersFather->GetComponentsInChildren<BaseObject>(true)) {
    if (o->gameObject().tag.ends_with(remote)) continue;
    int32_t state = -1;
    engine::Vector2 at = o->objectData._position;
    if (auto* door = dynamic_cast<Door*>(o))
      state = door->isOpen();
    else if (o->objectData._id == 7)
      state = o->gameObject().activeInHierarchy();
    else if (auto* lever = dynamic_cast<ColorSwitch*>(o))
      state = lever->isOn;
    else if (auto* laser = dynamic_cast<LaserRay*>(o))
      state = laser->isActive;
    else if (auto* belt = dynamic_cast<RunningMachine*>(o))
      state = belt->isActive;
    else if (auto* wedge = dynamic_cast<TriangleBlock*>(o))
      state = wedge->isActive;
    else if (auto* block = dynamic_cast<TwoStatesBlock*>(o))
      state = block->isActive;
    else if (auto* field = dynamic_cast<BrakebleBlock*>(o))
      state = field->broken();
    else if (auto* pushed = dynamic_cast<MovingBlock*>(o)) {
      state = 0;
      at = pushed->target;
    }
    if (state < 0) continue;
    text += fmt::format("{}@{},{}={};", o->objectData._id, std::lround(at.x * 10),
                        std::lround(at.y * 10), state);
  }
  return text;
}

engine::Vector2 Direction(int k) {
  const double a = k * 3.0 * 3.14159265358979323846 / 180.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Puts the ball down at `at`, still, as the point a hazard sends it back to.
void PlaceBall(Ball& ball, engine::Vector2 at) {
  if (ball.body != nullptr) {
    ball.body->SetVelocity({});
    ball.body->SetPosition(at);
  }
  const engine::Vector3 p = ball.transform().position();
  ball.transform().SetPosition({at.x, at.y, p.z});
  ball.lastShootPoint = at;
}

// A battle on `level` (the only level of versus world 0), opened in the running game.
bool OpenBattle(engine::App& app, GameManagerGod& gm, const LevelData& level) {
  if (gm.versusWorlds.empty()) return false;
  gm.versusWorlds[0].Levels = {level};
  gm.gameMode = GameModes::VersusMode;
  gm.WorldIndexToPlayVersusLevel = 0;
  gm.currentLevelRelative = 0;
  gm.botMatchTrackingData = nullptr;
  if (gm.playerData.battlesPlayed < 2) gm.tutorialVersusLevelData = level;
  app.LoadSceneImmediate(InGameSceneManager::kSceneName);
  return true;
}

enum class Outcome : uint8_t { Rest, Hole, Hazard, Stuck };

struct ShotResult {
  Outcome outcome = Outcome::Stuck;
  engine::Vector2 at;   // where the ball came to rest
  std::string objects;  // ObjectsState() there, on a course whose objects change
};

// What a shot is: the strength and direction of a finger's shot, or (for a recorded shot
// replayed) the launch velocity itself.
struct Launch {
  int direction = 0;
  float force = 0;
  std::optional<engine::Vector2> velocity;
};

// How a scene reaches a state of the search on a course whose objects change: its strokes from
// the start, each taken as soon as the ball is ready (as golf sim takes them), and the state of
// the objects they leave.
struct Setup {
  std::vector<Launch> line;
  std::string objects;
};
using SetupPtr = std::shared_ptr<const Setup>;

SetupPtr Then(const SetupPtr& before, const Launch& launch, std::string objects) {
  auto next = std::make_shared<Setup>();
  if (before) next->line = before->line;
  next->line.push_back(launch);
  next->objects = std::move(objects);
  return next;
}

// Physics runs at 50 steps a second and frames at 60: which of the six frames of a cycle a
// shot is taken on decides how the per-frame rules (drag, the stop) fall between the steps.
constexpr long kPhases = 6;

struct Job {
  engine::Vector2 from;
  Launch launch;
  int phase = 0;   // the frame of the cycle to shoot on
  SetupPtr setup;  // none: the scene as the level opens
};

// One game on this thread, with the level open: a shot from any point is played through the
// in-game scene, the ball put down there first. On a course whose objects change, the scene is
// first brought to the job's objects: kept when it already has them (most shots change
// nothing), else opened afresh and the job's line of strokes replayed in it.
class Course {
 public:
  Course(const LevelData& level, const std::filesystem::path& assetsDir)
      : level_(level),
        app_(HeadlessOptions(scratch_.path(), assetsDir, 1)),
        changing_(HasChangingObjects(level)),
        heats_(std::any_of(level.objectsData.begin(), level.objectsData.end(),
                           [](const ObjectData& o) { return o._id == 3; })) {
    gm_ = EnsureGameManager();
    if (gm_ == nullptr) return;
    clubId_ = gm_->CurrentClub().id;
    news_ = PlayEvents().Subscribe([this](const PlayEvent& e) {
      if (e.isRemote) return;
      if (e.kind == PlayEvent::Kind::Hole) holed_ = true;
      if (e.kind == PlayEvent::Kind::Hazard) hazard_ = true;
    });
    InstallInGameCanvas();
    RegisterInGameScene(app_);
    ok_ = Reopen();
    fresh_ = objects_;
  }

  bool ok() const { return ok_; }
  const LevelData& level() const { return level_; }
  int64_t replays() const { return replays_; }
  const std::string& objects() const { return objects_; }

  // Brings the scene to `setup`: false when its line does not lead there (a bounce that went
  // another way, a hole on the way).
  bool Reach(const SetupPtr& setup) {
    if (!changing_) return ok_;
    const std::string& want = setup ? setup->objects : fresh_;
    if (ok_ && objects_ == want) return true;
    const std::optional<ShotResult> end = Follow(setup ? setup->line : std::vector<Launch>{});
    return end && end->objects == want;
  }

  // Opens the level afresh and plays `line` in it: where the ball rests after it and the
  // objects' state; none when it holes or sticks on the way.
  std::optional<ShotResult> Follow(const std::vector<Launch>& line) {
    ok_ = Reopen();
    if (!ok_) return std::nullopt;
    ++replays_;
    for (const Launch& launch : line) {
      // A player's shortest pause first: a door still opening or a block still sliding when
      // the ball is ready would meet the next stroke otherwise, which no recorded battle does.
      for (int frame = 0; frame < kShortestPauseFrames; ++frame) app_.Frame();
      Ball* ball = Ball::ball;
      if (ball == nullptr || !tools::BallReady(*ball, app_.input())) return std::nullopt;
      holed_ = hazard_ = false;
      Hit(*ball, launch);
      if (!Settle(engine::Time::time() + kShotTimeLimit) || holed_) {
        ok_ = Reopen();
        return std::nullopt;
      }
    }
    ShotResult end;
    end.outcome = Outcome::Rest;
    end.at = Ball::ball->position();
    end.objects = objects_ = changing_ ? ObjectsState() : std::string{};
    return end;
  }

  ShotResult Shoot(const Job& job) {
    const engine::Vector2 from = job.from;
    ShotResult result;
    if (!ok_ || !Reach(job.setup)) return result;
    while (engine::Time::frameCount() % kPhases != job.phase) app_.Frame();
    Ball* ball = Ball::ball;
    if (ball == nullptr) return result;
    PlaceBall(*ball, from);
    InGameSceneManager::Instance->strokes = 0;
    holed_ = hazard_ = false;
    Hit(*ball, job.launch);
    const bool settled = Settle(engine::Time::time() + kShotTimeLimit);
    if (holed_) {
      result.outcome = Outcome::Hole;
      result.at = from;
      ok_ = Reopen();
      return result;
    }
    if (!settled) {
      ok_ = Reopen();
      return result;
    }
    // A ball at rest on a cool oven is sent back when it heats: a rest counts only once it
    // has lasted a player's longest pause.
    if (heats_) {
      const double until = engine::Time::time() + kLongestPause;
      while (!hazard_ && !holed_ && Ball::ball != nullptr && engine::Time::time() < until)
        app_.Frame();
      if (holed_ || Ball::ball == nullptr) {
        ok_ = Reopen();
        return result;
      }
    }
    result.outcome = hazard_ ? Outcome::Hazard : Outcome::Rest;
    result.at = Ball::ball->position();
    if (changing_) result.objects = objects_ = ObjectsState();
    return result;
  }

 private:
  void Hit(Ball& ball, const Launch& launch) {
    if (launch.velocity) {
      // As a replayed stroke is applied.
      ball.canBeShooted = false;
      ball.ballState = Ball::BallState::Moving;
      ball.SetVelocity(*launch.velocity);
      return;
    }
    const HitData hit{clubId_, Direction(launch.direction), launch.force};
    if (auto* player = dynamic_cast<PlayerBall*>(&ball))
      player->ShootFromRelease(hit);
    else
      ball.Shoot(hit);
  }

  // Plays frames until the ball is ready again (true), holed (true, `holed_` set), or gone,
  // held in a cannon (a tap is not searched) or still moving at `until` (false).
  bool Settle(double until) {
    for (;;) {
      app_.Frame();
      if (holed_) return true;
      Ball* ball = Ball::ball;
      if (ball == nullptr || ball->ballState == Ball::BallState::IntoCannon) return false;
      if (tools::BallReady(*ball, app_.input())) return true;
      if (engine::Time::time() > until) return false;
    }
  }

  bool Reopen() {
    if (gm_ == nullptr || !OpenBattle(app_, *gm_, level_)) return false;
    for (int frame = 0; frame < 3000; ++frame) {
      app_.Frame();
      InGameSceneManager* manager = InGameSceneManager::Instance;
      if (manager != nullptr && manager->sceneReady() && !manager->cameraMoving() &&
          Ball::ball != nullptr && tools::BallReady(*Ball::ball, app_.input())) {
        if (changing_) objects_ = ObjectsState();
        return true;
      }
    }
    return false;
  }

  ScratchDir scratch_{"golf-solve"};
  LevelData level_;
  engine::App app_;
  GameManagerGod* gm_ = nullptr;
  int32_t clubId_ = 0;
  engine::Signal<const PlayEvent&>::Subscription news_;
  bool changing_ = false;
  bool heats_ = false;   // ovens on the course
  std::string fresh_;    // the objects as the level opens
  std::string objects_;  // the objects of the scene now
  int64_t replays_ = 0;
  bool ok_ = false;
  bool holed_ = false;
  bool hazard_ = false;
};

// Plays every job, one game per thread; results in job order. Empty when no game could open
// the level.
std::optional<std::vector<ShotResult>> PlayAll(const LevelData& level, const std::vector<Job>& jobs,
                                               const Options& options) {
  std::vector<ShotResult> results(jobs.size());
  if (jobs.empty()) return results;
  const int threads = std::clamp(GamesAtOnce(options), 1,
                                 static_cast<int>(std::max<size_t>(1, jobs.size() / 8 + 1)));
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    Course course(level, options.assetsDir);
    if (!course.ok()) {
      failed = true;
      return;
    }
    for (size_t i = next++; i < jobs.size(); i = next++) results[i] = course.Shoot(jobs[i]);
  };
  // Every game on a thread of its own: the caller's thread may be running a game of its own.
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  if (failed) return std::nullopt;
  return results;
}

std::vector<float> Strengths(const Options& options) {
  if (!options.strengths.empty()) return options.strengths;
  return {std::begin(kDefaultStrengths), std::end(kDefaultStrengths)};
}

// Every shot of the grid from one point.
std::vector<Job> Fan(engine::Vector2 from, const std::vector<float>& strengths, int phase,
                     const SetupPtr& setup, int every = 1) {
  std::vector<Job> jobs;
  jobs.reserve(strengths.size() * kDirections);
  for (float s : strengths)
    for (int d = 0; d < kDirections; d += every)
      jobs.push_back({from, {d, s, std::nullopt}, phase, setup});
  return jobs;
}

// The sparser fan a recording's map of the course is made with: every third direction, every
// other strength. The strokes themselves are chosen from the whole fan.
constexpr int kSparseEvery = 3;
std::vector<float> SparseStrengths(const std::vector<float>& strengths) {
  std::vector<float> out;
  for (size_t i = strengths.size() % 2 == 0 ? 1 : 0; i < strengths.size(); i += 2)
    out.push_back(strengths[i]);
  return out;
}

constexpr int32_t kHoleState = -1;
constexpr int32_t kNoState = -2;
constexpr int32_t kUnknown = std::numeric_limits<int32_t>::max();

// The rest positions found, merged when close (a grid of cells as wide as the merge radius),
// each with the objects' state it was reached with: the same rest with a door open and shut
// is two states.
class States {
 public:
  explicit States(float radius) : radius_(radius) {}

  int32_t Find(engine::Vector2 p, const std::string& objects) const {
    auto id = objectIds_.find(objects);
    if (id == objectIds_.end()) return kNoState;
    const auto [cx, cy] = Cell(p);
    int32_t found = kNoState;
    float nearest = radius_;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(Key(id->second, cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (int32_t s : it->second) {
          const float d = (points_[static_cast<size_t>(s)] - p).Magnitude();
          if (d < nearest) {
            nearest = d;
            found = s;
          }
        }
      }
    return found;
  }
  // The state of `p`, made when it is new; `made` tells which.
  int32_t Add(engine::Vector2 p, const std::string& objects, bool& made) {
    made = false;
    if (int32_t s = Find(p, objects); s != kNoState) return s;
    made = true;
    const auto s = static_cast<int32_t>(points_.size());
    points_.push_back(p);
    const auto id = objectIds_.emplace(objects, static_cast<int32_t>(objectIds_.size())).first;
    const auto [cx, cy] = Cell(p);
    cells_[Key(id->second, cx, cy)].push_back(s);
    return s;
  }
  // Every state near `p`, whatever its objects.
  std::vector<int32_t> Near(engine::Vector2 p) const {
    std::vector<int32_t> near;
    const auto [cx, cy] = Cell(p);
    for (const auto& [objects, id] : objectIds_)
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
          auto it = cells_.find(Key(id, cx + dx, cy + dy));
          if (it == cells_.end()) continue;
          for (int32_t s : it->second)
            if ((points_[static_cast<size_t>(s)] - p).Magnitude() < radius_) near.push_back(s);
        }
    return near;
  }
  engine::Vector2 point(int32_t s) const { return points_[static_cast<size_t>(s)]; }
  int32_t size() const { return static_cast<int32_t>(points_.size()); }
  int32_t objectStates() const { return static_cast<int32_t>(objectIds_.size()); }

 private:
  std::pair<int64_t, int64_t> Cell(engine::Vector2 p) const {
    return {static_cast<int64_t>(std::floor(p.x / radius_)),
            static_cast<int64_t>(std::floor(p.y / radius_))};
  }
  static int64_t Key(int64_t objects, int64_t x, int64_t y) {
    return (objects << 40) ^ ((x & 0xfffff) << 20) ^ (y & 0xfffff);
  }

  float radius_;
  std::vector<engine::Vector2> points_;
  std::unordered_map<std::string, int32_t> objectIds_;
  std::unordered_map<int64_t, std::vector<int32_t>> cells_;
};

// The search's graph: states by where the ball rests, each expanded state's shots and where
// they lead, and the fewest strokes from each state to the hole.
struct Graph {
  explicit Graph(float radius) : states(radius) {}
  States states;
  std::vector<SetupPtr> setups;             // per state, on a course whose objects change
  std::vector<std::vector<int32_t>> edges;  // per expanded state, per shot of the fan
  std::vector<int32_t> toHole;              // per state; kUnknown when not known to hole
  int64_t shots = 0;
  int32_t best = 0;  // strokes from the start, 0 when none

  // Strokes from the hole after landing in state `s` (0 for the hole itself).
  int32_t After(int32_t s) const {
    if (s == kHoleState) return 0;
    if (s < 0 || static_cast<size_t>(s) >= toHole.size()) return kUnknown;
    return toHole[static_cast<size_t>(s)];
  }
};

// The state a result leads to: the hole, a known state, or none. With `standIn`, a rest known
// only with other objects counts as the nearest such state.
int32_t Classify(const Graph& g, const ShotResult& r, bool standIn = true) {
  if (r.outcome == Outcome::Hole) return kHoleState;
  if (r.outcome != Outcome::Rest) return kNoState;
  const int32_t exact = g.states.Find(r.at, r.objects);
  if (!standIn || (exact != kNoState && g.After(exact) != kUnknown)) return exact;
  // A rest the map knows only with other objects (the map expands a spread of its states):
  // the nearest such state with a known way to the hole stands in for it. Whatever is
  // planned on it is still tried in the battle itself.
  int32_t stand = exact;
  float nearest = std::numeric_limits<float>::max();
  for (int32_t s : g.states.Near(r.at)) {
    const float d = (g.states.point(s) - r.at).Magnitude();
    if (g.After(s) != kUnknown && d < nearest) {
      nearest = d;
      stand = s;
    }
  }
  return stand;
}

void ComputeToHole(Graph& g) {
  g.toHole.assign(static_cast<size_t>(g.states.size()), kUnknown);
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t s = 0; s < g.edges.size(); ++s)
      for (int32_t t : g.edges[s]) {
        const int32_t after = g.After(t);
        if (after == kUnknown || t == kNoState) continue;
        if (after + 1 < g.toHole[s]) {
          g.toHole[s] = after + 1;
          changed = true;
        }
      }
  }
}

// The objects as the level opens.
std::string StartObjects(const LevelData& level, const Options& options) {
  if (!HasChangingObjects(level)) return {};
  Course course(level, options.assetsDir);
  return course.ok() ? course.objects() : std::string{};
}

// New states expanded per stroke of a sparse search, at most.
constexpr size_t kLayerCap = 300;

// Where a search starts: the ball at `from` with the objects as `setup`'s strokes left them
// (none: as the level opens), its first stroke taken on frame `phase` of the cycle.
struct Root {
  engine::Vector2 from;
  SetupPtr setup;
  int phase = 0;
};

// Breadth-first over rest positions from the root: every state first reached with d strokes
// is expanded with every shot of the fan, until the hole is found (or, with `full`, until the
// stroke limit).
ParseResult<Graph> Explore(const LevelData& level, const Root& root, int32_t maxStrokes,
                           const Options& options) {
  using Out = ParseResult<Graph>;
  Graph g(options.mergeRadius);
  const bool changing = HasChangingObjects(level);
  // Shots on a course whose objects change cost many more scenes: its search, like a
  // recording's map, uses the sparser fan and expands a spread of each stroke's new states.
  const bool sparse = options.full || changing;
  const std::vector<float> strengths =
      sparse ? SparseStrengths(Strengths(options)) : Strengths(options);
  const int every = sparse ? kSparseEvery : 1;
  bool made = false;
  g.states.Add(root.from, root.setup ? root.setup->objects : StartObjects(level, options), made);
  g.setups.push_back(root.setup);
  std::vector<int32_t> layer{0};
  for (int32_t depth = 0; depth < maxStrokes && !layer.empty(); ++depth) {
    if (sparse && layer.size() > kLayerCap) {
      std::vector<int32_t> spread;
      for (size_t i = 0; i < kLayerCap; ++i) spread.push_back(layer[i * layer.size() / kLayerCap]);
      layer = std::move(spread);
    }
    std::vector<Job> jobs;
    for (int32_t s : layer) {
      std::vector<Job> fan = Fan(g.states.point(s), strengths, depth == 0 ? root.phase : 0,
                                 g.setups[static_cast<size_t>(s)], every);
      jobs.insert(jobs.end(), fan.begin(), fan.end());
    }
    auto results = PlayAll(level, jobs, options);
    if (!results) return Out::Fail("the in-game scene could not open the level");
    g.shots += static_cast<int64_t>(jobs.size());
    const size_t fanSize = strengths.size() * static_cast<size_t>(kDirections / every);
    std::vector<int32_t> next;
    bool holed = false;
    g.edges.resize(static_cast<size_t>(g.states.size()));
    for (size_t i = 0; i < layer.size(); ++i) {
      std::vector<int32_t>& out = g.edges[static_cast<size_t>(layer[i])];
      out.assign(fanSize, kNoState);
      for (size_t k = 0; k < fanSize; ++k) {
        const ShotResult& r = (*results)[i * fanSize + k];
        if (r.outcome == Outcome::Hole) {
          out[k] = kHoleState;
          holed = true;
        } else if (r.outcome == Outcome::Rest) {
          out[k] = g.states.Add(r.at, r.objects, made);
          if (!made) continue;
          next.push_back(out[k]);
          g.setups.push_back(changing ? Then(g.setups[static_cast<size_t>(layer[i])],
                                             jobs[i * fanSize + k].launch, r.objects)
                                      : nullptr);
        }
      }
    }
    g.edges.resize(static_cast<size_t>(g.states.size()));
    if (options.progress != nullptr)
      *options.progress << fmt::format(
          "golf solve: {} stroke{}: {} positions ({} states of the objects), {} shots{}\n",
          depth + 1, depth ? "s" : "", g.states.size(), g.states.objectStates(), g.shots,
          holed ? ", holed" : "");
    if (holed && g.best == 0) g.best = depth + 1;
    if (holed && !options.full) break;
    layer = std::move(next);
  }
  ComputeToHole(g);
  return Out::Ok(std::move(g));
}

// The shot of `fan` (results from one point) to take with `remaining` strokes to hole in: one
// that holes when one is left, else one landing where the hole is exactly remaining - 1
// strokes away. The closest to that, when none is exact; none when nothing leads on.
std::optional<size_t> Choose(const Graph& g, const std::vector<ShotResult>& fan, int32_t remaining,
                             const std::vector<bool>& refused, bool standIn = true) {
  std::optional<size_t> best;
  int32_t bestMiss = kUnknown;
  for (size_t k = 0; k < fan.size(); ++k) {
    if (refused[k]) continue;
    const int32_t t = Classify(g, fan[k], standIn);
    if (t == kNoState) continue;
    const int32_t after = g.After(t);
    if (after == kUnknown) continue;
    // Holing early is the worst miss for a slower grade; never hole before the last stroke
    // unless nothing else leads there.
    const int32_t miss = t == kHoleState && remaining > 1
                             ? 1000
                             : std::abs(after + 1 - remaining) * 2 + (after + 1 < remaining);
    if (miss < bestMiss) {
      bestMiss = miss;
      best = k;
    }
  }
  return best;
}

engine::Vector2 RoundedTo2(engine::Vector2 v) {
  auto r = [](float x) {
    return static_cast<float>(*ParseInvariant(FormatFixed(static_cast<double>(x), 2)));
  };
  return {r(v.x), r(v.y)};
}

sim::DirectShot ShotOf(const Launch& launch) { return {Direction(launch.direction), launch.force}; }

engine::Vector2 BallStart(const LevelData& level) {
  for (const ObjectData& o : level.objectsData)
    if (o._id == 0) return o._position;
  return {};
}

// A level the scene can play: the game's check, one ball start, a hole.
std::string PlayProblem(const LevelData& level) {
  if (auto problems = LevelProblems(level); !problems.empty()) return JoinProblems(problems);
  int balls = 0, holes = 0;
  for (const ObjectData& o : level.objectsData) {
    balls += o._id == 0;
    holes += o._id == 1;
  }
  if (balls != 1) return fmt::format("it has {} ball starts; it needs exactly one", balls);
  if (holes < 1) return "it has no hole";
  return {};
}

sim::Scenario LineScenario(const LevelData& level, const std::filesystem::path& file,
                           const std::vector<sim::DirectShot>& shots) {
  sim::Scenario scenario;
  scenario.levelFile = file;
  scenario.mode = sim::Mode::Explore;
  scenario.steps.assign(shots.begin(), shots.end());
  scenario.timeLimit = 60.0 * std::max<int32_t>(level.strokes, 1);
  return scenario;
}

// Whether a shot that leaves one stroke really leaves one: the map merges close rest
// positions, and from where this ball stops the hole may be out of reach.
bool LastStrokeHoles(const LevelData& level, const ShotResult& landing, const SetupPtr& setup,
                     int32_t remaining, const Options& options) {
  if (remaining != 2 || landing.outcome != Outcome::Rest) return true;
  auto fan = PlayAll(level, Fan(landing.at, Strengths(options), 0, setup), options);
  if (!fan) return false;
  return std::any_of(fan->begin(), fan->end(),
                     [](const ShotResult& r) { return r.outcome == Outcome::Hole; });
}

constexpr int kChoiceTries = 24;
constexpr int kTimedTriesFactor = 8;
constexpr int kAgainTriesFactor = 4;
constexpr int kLineAttempts = 3;

// Where golf sim's ball is when a stroke is taken, and the frame of the cycle it is taken on.
struct Stance {
  engine::Vector2 at;
  int phase = 0;
};

// `line` played through golf sim with a probe stroke after it: the probe shows where the ball
// is when the next stroke is taken.
ParseResult<sim::Result> PlayProbed(const LevelData& level, const std::filesystem::path& file,
                                    std::vector<sim::DirectShot> line, const Options& options) {
  line.push_back({{0, 1}, 0.01f});
  sim::RunOptions runOptions;
  runOptions.assetsDir = options.assetsDir;
  return sim::Run(LineScenario(level, file, line), runOptions);
}

// Stroke `index` (from 0) of a run as golf sim took it; none when it took no such stroke.
std::optional<Stance> StanceAt(const sim::Result& run, size_t index) {
  size_t seen = 0;
  for (const sim::Event& e : run.events)
    if (e.name == "shot" && seen++ == index)
      return Stance{e.position, static_cast<int>(std::llround(e.time * 60) % kPhases)};
  return std::nullopt;
}

// What golf sim makes of the last stroke of `line`: whether it holes, else where the ball is
// when the next stroke is taken (none after a hazard or a run that went wrong).
struct Tried {
  bool holed = false;
  std::optional<Stance> next;
};

Tried TryInSim(const LevelData& level, const std::filesystem::path& file,
               const std::vector<sim::DirectShot>& line, const Options& options) {
  Tried tried;
  auto run = PlayProbed(level, file, line, options);
  if (!run) return tried;
  if (run.value->holed) {
    tried.holed = run.value->strokes == static_cast<int32_t>(line.size());
    return tried;
  }
  size_t shots = 0;
  for (const sim::Event& e : run.value->events) {
    if (e.name == "shot") ++shots;
    if (e.name == "hazard" && shots == line.size()) return tried;
  }
  tried.next = StanceAt(*run.value, line.size());
  return tried;
}

// Each line through golf sim, one game per thread.
std::vector<Tried> TryAllInSim(const LevelData& level, const std::filesystem::path& file,
                               const std::vector<std::vector<sim::DirectShot>>& lines,
                               const Options& options) {
  std::vector<Tried> tried(lines.size());
  std::vector<std::thread> pool;
  pool.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    pool.emplace_back([&, i] { tried[i] = TryInSim(level, file, lines[i], options); });
  for (std::thread& t : pool) t.join();
  return tried;
}

// Plays the search's line through golf sim, one stroke at a time: each stroke is chosen from
// where golf sim's ball really is when the stroke is taken, and taken only once golf sim has
// played it and its ball rests where the map leads on (a game's history, the objects' state or
// an oven's heat can make it land elsewhere than in the fan). When nothing leads on from where the
// ball really is, the course is searched again from there (the objects as the line has left them)
// with the strokes the limit leaves, and the line goes on with that map.
ParseResult<std::vector<sim::DirectShot>> PlayLine(const LevelData& level,
                                                   const std::filesystem::path& file, Graph g,
                                                   int32_t strokes, int32_t limit,
                                                   const Options& options) {
  using Out = ParseResult<std::vector<sim::DirectShot>>;
  const std::vector<float> strengths = Strengths(options);
  const bool changing = HasChangingObjects(level);
  const bool timed = HasTimedObjects(level);
  const auto batch = static_cast<size_t>(GamesAtOnce(options));
  // The fan's scenes leave the timing of ovens and turrets out, so many of its shots may fail
  // in golf sim there; trying one costs only a run of the line.
  const int choiceTries = timed ? kChoiceTries * kTimedTriesFactor : kChoiceTries;
  std::vector<sim::DirectShot> line;
  std::vector<Launch> launches;
  std::optional<Stance> known;  // where the last stroke's try in golf sim left the ball
  for (int32_t taken = 0; taken < strokes; ++taken) {
    if (!known) {
      auto run = PlayProbed(level, file, line, options);
      if (!run) return Out::Fail(run.error);
      known = StanceAt(*run.value, line.size());
      if (!known)
        return Out::Fail(fmt::format("golf sim took no stroke {} of the line", taken + 1));
    }
    const Stance now = *known;
    known.reset();
    // The fan is played where the line so far has left the objects.
    SetupPtr setup;
    if (changing) {
      Course course(level, options.assetsDir);
      const std::optional<ShotResult> end = course.ok() ? course.Follow(launches) : std::nullopt;
      if (!end) return Out::Fail(fmt::format("the line's first {} strokes do not replay", taken));
      setup = std::make_shared<Setup>(Setup{launches, end->objects});
    }
    const std::vector<Job> fanJobs = Fan(now.at, strengths, now.phase, setup);
    auto fan = PlayAll(level, fanJobs, options);
    if (!fan) return Out::Fail("the in-game scene could not open the level");
    std::optional<size_t> k;
    bool holes = false;
    for (bool searchedAgain = false;; searchedAgain = true) {
      const int32_t remaining = strokes - taken;
      std::vector<bool> refused(fan->size(), false);
      // On a map made from this very rest, more of the fan is worth trying.
      const int mostTries = searchedAgain ? choiceTries * kAgainTriesFactor : choiceTries;
      for (int tries = 0; tries < mostTries && !k;) {
        std::vector<size_t> candidates;
        while (candidates.size() < batch && tries < mostTries) {
          // Only a rest the map knows with these very objects: golf sim's objects are the
          // line's, not another state's.
          const std::optional<size_t> c = Choose(g, *fan, remaining, refused, false);
          if (!c) break;
          refused[*c] = true;
          ++tries;
          candidates.push_back(*c);
        }
        if (candidates.empty()) break;
        std::vector<std::vector<sim::DirectShot>> lines;
        for (size_t c : candidates) {
          lines.push_back(line);
          lines.back().push_back(ShotOf(fanJobs[c].launch));
        }
        const std::vector<Tried> tried = TryAllInSim(level, file, lines, options);
        for (size_t i = 0; i < candidates.size() && !k; ++i) {
          const size_t c = candidates[i];
          if (tried[i].holed) {
            k = c;
            holes = true;
            break;
          }
          if (!tried[i].next || remaining == 1) continue;
          const ShotResult landing{Outcome::Rest, tried[i].next->at, (*fan)[c].objects};
          if (g.After(Classify(g, landing, false)) > remaining - 1) continue;
          // Ovens and turrets are at another moment of their cycle in the fan's scenes: only
          // golf sim's own try judges a stroke there.
          if (!timed &&
              !LastStrokeHoles(level, landing,
                               changing ? Then(setup, fanJobs[c].launch, landing.objects) : nullptr,
                               remaining, options))
            continue;
          k = c;
          known = tried[i].next;
        }
      }
      if (k || searchedAgain) break;
      if (options.progress != nullptr)
        *options.progress << fmt::format(
            "golf solve: nothing leads on from stroke {} of the line; searching again from there\n",
            taken + 1);
      auto again = Explore(level, Root{now.at, setup, now.phase}, limit - taken, options);
      if (!again) return Out::Fail(again.error);
      if (again.value->best == 0) break;
      strokes = taken + again.value->best;
      g = std::move(*again.value);
    }
    if (!k) return Out::Fail(fmt::format("no shot leads on from stroke {}", taken + 1));
    line.push_back(ShotOf(fanJobs[*k].launch));
    launches.push_back(fanJobs[*k].launch);
    if (holes) break;
  }
  return Out::Ok(std::move(line));
}

// The level as a file golf sim can play, in a folder of its own.
class LevelFile {
 public:
  explicit LevelFile(const LevelData& level) {
    path_ = dir_.path() / "level.json";
    if (auto text = level.ToJson()) std::ofstream(path_) << *text.value;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  ScratchDir dir_{"golf-solve"};
  std::filesystem::path path_;
};

int32_t Limit(const LevelData& level, const Options& options) {
  return options.maxStrokes > 0 ? options.maxStrokes : level.strokes;
}

}  // namespace

ParseResult<Search> Solve(const LevelData& level, const Options& options) {
  using Out = ParseResult<Search>;
  if (std::string problem = PlayProblem(level); !problem.empty())
    return Out::Fail(fmt::format("level \"{}\" cannot be played: {}", level.name, problem));
  Search search;
  search.maxStrokes = Limit(level, options);
  auto graph = Explore(level, Root{BallStart(level), nullptr, 0}, search.maxStrokes, options);
  if (!graph) return Out::Fail(graph.error);
  search.states = graph.value->states.size();
  search.shots = graph.value->shots;
  search.best = graph.value->best;
  if (search.best == 0) return Out::Ok(std::move(search));
  LevelFile file(level);
  // Which game plays which shot of a fan changes the games' histories, and where ovens and
  // turrets are in their cycles: a line that found nothing leading on is chosen again.
  auto line = PlayLine(level, file.path(), *graph.value, search.best, search.maxStrokes, options);
  for (int attempt = 1; !line && attempt < kLineAttempts; ++attempt) {
    if (options.progress != nullptr)
      *options.progress << fmt::format("golf solve: {}; choosing the line again\n", line.error);
    line = PlayLine(level, file.path(), *graph.value, search.best, search.maxStrokes, options);
  }
  if (!line) return Out::Fail(line.error);
  // golf sim has the last word.
  sim::RunOptions runOptions;
  runOptions.assetsDir = options.assetsDir;
  auto check = sim::Run(LineScenario(level, file.path(), *line.value), runOptions);
  if (!check) return Out::Fail(check.error);
  if (!check.value->holed)
    return Out::Fail(fmt::format(
        "the line of {} strokes the search found does not hole in golf sim", line.value->size()));
  search.best = check.value->strokes;
  search.line = std::move(*line.value);
  return Out::Ok(std::move(search));
}

std::optional<Grade> ParseGrade(std::string_view text) {
  if (text == "best") return Grade{"best", 0, true};
  if (text == "par") return Grade{"par", 0, false};
  if (text.size() == 5 && text.substr(0, 4) == "par+" && text[4] >= '1' && text[4] <= '9')
    return Grade{std::string(text), text[4] - '0', false};
  return std::nullopt;
}

namespace {

constexpr uint64_t kRecordAttempts = 4;
constexpr int kLongerWaits = 4;
constexpr int64_t kLongerWait = 41;  // frames

// A player's pause before a stroke: longer before the first, never the same twice.
double Pause(std::mt19937_64& rng, bool first) {
  std::uniform_real_distribution<double> pause(first ? 1.4 : 0.9, first ? 2.8 : 2.4);
  return pause(rng);
}

// Whether the stroke holds when replayed from its recorded numbers (two decimals), with room
// for the opponent's course being elsewhere: it holes on the last stroke and only then.
// On a course whose objects change, it must also leave them as the stroke itself did.
bool Replayable(const LevelData& level, const SetupPtr& setup, engine::Vector2 from,
                engine::Vector2 velocity, const ShotResult& expected, const Options& options) {
  const engine::Vector2 at = RoundedTo2(from);
  const engine::Vector2 v = RoundedTo2(velocity);
  const bool last = expected.outcome == Outcome::Hole;
  std::vector<Job> jobs;
  for (int phase = 0; phase < kPhases; ++phase)
    for (engine::Vector2 nudge : {engine::Vector2{0, 0}, engine::Vector2{0.003f, -0.003f}})
      jobs.push_back({at + nudge, {0, 0, v}, phase, setup});
  auto results = PlayAll(level, jobs, options);
  if (!results) return false;
  for (const ShotResult& r : *results) {
    if ((r.outcome == Outcome::Hole) != last) return false;
    if (!last && r.objects != expected.objects) return false;
  }
  return true;
}

// A stroke of a planned battle: the frame it is taken on and the hit.
struct PlannedStroke {
  int64_t frame = 0;
  Launch launch;
};

// What a planned battle came to.
struct BattleEnd {
  bool played = false;  // every planned stroke was taken on its frame
  bool holed = false;
  // After the last stroke, once the ball has been ready for the pause: the frame the next
  // stroke would be taken on, where the ball is then and the objects' state.
  int64_t frame = 0;
  engine::Vector2 at;
  std::string objects;
  int32_t clubId = 0;
  std::optional<MatchTrackingData> match;  // the game's own record, when holed
};

// Plays a battle through the scene in a game of its own, taking each planned stroke on its
// frame. The same plan gives the same battle in every game (the same seed, the fixed frame
// step), so a stroke is tried in a battle that is the recorded one up to that stroke.
BattleEnd PlayBattle(const LevelData& level, const std::vector<PlannedStroke>& plan,
                     int64_t pauseFrames, const Options& options, uint64_t seed) {
  BattleEnd end;
  ScratchDir scratch("golf-solve");
  engine::App app(HeadlessOptions(scratch.path(), options.assetsDir, seed));
  GameManagerGod* gm = EnsureGameManager();
  if (gm == nullptr) return end;
  bool holed = false;
  const auto news = PlayEvents().Subscribe([&holed](const PlayEvent& e) {
    if (!e.isRemote && e.kind == PlayEvent::Kind::Hole) holed = true;
  });
  InstallInGameCanvas();
  RegisterInGameScene(app);
  InstallVersus(app);
  if (!OpenBattle(app, *gm, level)) return end;
  const bool changing = HasChangingObjects(level);
  const int32_t clubId = end.clubId = gm->CurrentClub().id;
  size_t next = 0;
  int64_t readySince = -1;
  const double until = 60.0 * (static_cast<double>(plan.size()) + 3);
  while (engine::Time::time() < until) {
    app.Frame();
    const int64_t frame = engine::Time::frameCount();
    if (holed) {
      end.played = next == plan.size();
      end.holed = true;
      // The record is closed as the hole is reached.
      for (int f = 0; f < 10; ++f) app.Frame();
      if (ScenePlayers::Instance != nullptr) {
        MatchTrackingData match = ScenePlayers::Local().CurrentMatchTracking();
        if (!match.duration.empty()) end.match = std::move(match);
      }
      return end;
    }
    InGameSceneManager* manager = InGameSceneManager::Instance;
    Ball* ball = Ball::ball;
    const bool ready = manager != nullptr && ball != nullptr && manager->sceneReady() &&
                       !manager->cameraMoving() && tools::BallReady(*ball, app.input());
    if (next < plan.size()) {
      if (frame < plan[next].frame) continue;
      if (frame > plan[next].frame || !ready) return end;  // the battle went another way
      const Launch& launch = plan[next].launch;
      const HitData hit{clubId, Direction(launch.direction), launch.force};
      if (auto* player = dynamic_cast<PlayerBall*>(ball))
        player->ShootFromRelease(hit);
      else
        ball->Shoot(hit);
      ++next;
      continue;
    }
    if (!ready) {
      readySince = -1;
      continue;
    }
    if (readySince < 0) readySince = frame;
    if (frame - readySince < pauseFrames) continue;
    end.played = true;
    end.frame = frame + 1;
    end.at = ball->position();
    end.objects = changing ? ObjectsState() : std::string{};
    return end;
  }
  return end;
}

// Plays several plans at once, one game per thread.
std::vector<BattleEnd> PlayBattles(const LevelData& level,
                                   const std::vector<std::vector<PlannedStroke>>& plans,
                                   int64_t pauseFrames, const Options& options, uint64_t seed) {
  std::vector<BattleEnd> ends(plans.size());
  std::vector<std::thread> pool;
  pool.reserve(plans.size());
  for (size_t i = 0; i < plans.size(); ++i)
    pool.emplace_back(
        [&, i] { ends[i] = PlayBattle(level, plans[i], pauseFrames, options, seed); });
  for (std::thread& t : pool) t.join();
  return ends;
}

int64_t PauseFrames(std::mt19937_64& rng, bool first) {
  return std::llround(Pause(rng, first) * 60);
}

// One battle planned stroke by stroke: the ball waits a player's pause, then takes a shot the
// graph says leads to the hole in the strokes the grade has left. Each candidate stroke is
// tried in the battle itself, replayed up to it in a game of its own, before it is planned;
// the battle is then played once more and recorded.
ParseResult<MatchTrackingData> PlayRecorded(const LevelData& level, const Graph& g, int32_t strokes,
                                            const Options& options, uint64_t seed) {
  using Out = ParseResult<MatchTrackingData>;
  std::mt19937_64 rng(seed);
  const std::vector<float> strengths = Strengths(options);
  const bool changing = HasChangingObjects(level);
  const bool timed = HasTimedObjects(level);
  const auto batch = static_cast<size_t>(GamesAtOnce(options));
  std::vector<int64_t> pauses;
  for (int32_t i = 0; i <= strokes; ++i) pauses.push_back(PauseFrames(rng, i == 0));
  std::vector<PlannedStroke> plan;
  std::vector<Launch> launches;
  BattleEnd now = PlayBattle(level, plan, pauses[0], options, seed);
  if (!now.played) return Out::Fail("the battle could not be opened");
  for (int32_t taken = 0; taken < strokes; ++taken) {
    const int32_t remaining = strokes - taken;
    std::optional<BattleEnd> chosen;
    Launch chosenLaunch;
    // When nothing leads on, the player waits a little longer (an oven cools, a turret turns).
    for (int wait = 0; wait < kLongerWaits && !chosen; ++wait) {
      if (wait > 0) {
        now = PlayBattle(level, plan, pauses[static_cast<size_t>(taken)] + wait * kLongerWait,
                         options, seed);
        if (!now.played) break;
      }
      const SetupPtr setup =
          changing ? std::make_shared<Setup>(Setup{launches, now.objects}) : nullptr;
      const std::vector<Job> fanJobs =
          Fan(now.at, strengths, static_cast<int>(now.frame % kPhases), setup);
      auto fan = PlayAll(level, fanJobs, options);
      if (!fan) return Out::Fail("the in-game scene could not open the level");
      std::vector<bool> refused(fan->size(), false);
      for (int tries = 0; tries < kChoiceTries && !chosen;) {
        // A few candidates that hold from their recorded numbers, tried in the battle at once.
        std::vector<size_t> candidates;
        while (candidates.size() < batch && tries < kChoiceTries) {
          const std::optional<size_t> k = Choose(g, *fan, remaining, refused);
          if (!k) break;
          refused[*k] = true;
          ++tries;
          const HitData hit{now.clubId, Direction(fanJobs[*k].launch.direction),
                            fanJobs[*k].launch.force};
          // Ovens and turrets are at another moment of their cycle in the search's scenes,
          // so there only the battle's own try and the record's replay judge a stroke.
          if (timed ||
              Replayable(level, setup, now.at, Ball::ShotVelocity(hit), (*fan)[*k], options))
            candidates.push_back(*k);
        }
        if (candidates.empty()) break;
        std::vector<std::vector<PlannedStroke>> plans;
        for (size_t k : candidates) {
          plans.push_back(plan);
          plans.back().push_back({now.frame, fanJobs[k].launch});
        }
        const std::vector<BattleEnd> ends =
            PlayBattles(level, plans, pauses[static_cast<size_t>(taken) + 1], options, seed);
        for (size_t c = 0; c < candidates.size() && !chosen; ++c) {
          const BattleEnd& end = ends[c];
          if (!end.played) continue;
          if (remaining == 1) {
            if (end.holed) chosen = end, chosenLaunch = fanJobs[candidates[c]].launch;
            continue;
          }
          // Landing nearer the hole than the grade has strokes for is fine: a later stroke
          // can dawdle. Holing early is not.
          if (end.holed) continue;
          ShotResult landing{Outcome::Rest, end.at, end.objects};
          if (g.After(Classify(g, landing, false)) > remaining - 1) continue;
          if (!LastStrokeHoles(
                  level, landing,
                  changing ? Then(setup, fanJobs[candidates[c]].launch, end.objects) : nullptr,
                  remaining, options))
            continue;
          chosen = end;
          chosenLaunch = fanJobs[candidates[c]].launch;
        }
      }
    }
    if (!chosen)
      return Out::Fail(
          fmt::format("no shot tried in the battle leads on from stroke {}", taken + 1));
    plan.push_back({now.frame, chosenLaunch});
    launches.push_back(chosenLaunch);
    now = *chosen;
  }
  if (!now.holed || !now.match) return Out::Fail("the battle's record was not closed at the hole");
  return Out::Ok(std::move(*now.match));
}

// The record as it will be stored, replayed as a battle's opponent: it must hole with its
// strokes there too.
ParseResult<MatchTrackingData> ReplaysAsPlayed(MatchTrackingData match, const LevelData& level,
                                               int32_t strokes, const Options& options) {
  using Out = ParseResult<MatchTrackingData>;
  auto stored = MatchTrackingData::FromJson(match.ToJson());
  if (!stored) return Out::Fail(fmt::format("its record does not read back: {}", stored.error));
  sim::ReplayOptions replayOptions;
  replayOptions.assetsDir = options.assetsDir;
  auto replay = sim::Replay(*stored.value, level, replayOptions);
  if (!replay) return Out::Fail(fmt::format("its record does not replay: {}", replay.error));
  if (!replay.value->holed || replay.value->strokes != strokes)
    return Out::Fail(fmt::format("replayed, it {} in {} strokes",
                                 replay.value->holed ? "holes" : "does not hole",
                                 replay.value->strokes));
  return Out::Ok(std::move(match));
}

}  // namespace

ParseResult<std::vector<Recording>> Record(const LevelData& level, const std::vector<Grade>& grades,
                                           const Options& options, uint64_t seed,
                                           std::vector<std::string>* failures) {
  using Out = ParseResult<std::vector<Recording>>;
  if (std::string problem = PlayProblem(level); !problem.empty())
    return Out::Fail(fmt::format("level \"{}\" cannot be played: {}", level.name, problem));
  Options full = options;
  full.full = true;
  // The map of the course reaches as far as the slowest grade's strokes.
  int32_t slowest = 1;
  for (const Grade& grade : grades)
    if (!grade.best) slowest = std::max(slowest, level.par + grade.parOffset);
  slowest = std::min(slowest, Limit(level, options));
  auto graph = Explore(level, Root{BallStart(level), nullptr, 0}, slowest, full);
  if (!graph) return Out::Fail(graph.error);
  if (graph.value->best == 0)
    return Out::Fail(fmt::format("it cannot be holed within {} strokes", slowest));
  std::vector<Recording> recordings;
  for (size_t i = 0; i < grades.size(); ++i) {
    const Grade& grade = grades[i];
    const int32_t strokes = grade.best ? graph.value->best : level.par + grade.parOffset;
    if (strokes < graph.value->best) {
      std::string problem = fmt::format("grade {} ({} strokes) is below the best found, {}",
                                        grade.name, strokes, graph.value->best);
      if (failures == nullptr) return Out::Fail(std::move(problem));
      failures->push_back(std::move(problem));
      continue;
    }
    // A battle whose ball strays from the map (a bounce the map did not foresee) is played
    // again with other pauses.
    ParseResult<MatchTrackingData> match = ParseResult<MatchTrackingData>::Fail("not played");
    for (uint64_t attempt = 0; attempt < kRecordAttempts; ++attempt) {
      match =
          PlayRecorded(level, *graph.value, strokes, options, seed + i * 7919 + attempt * 104729);
      if (match && match.value->strokes != strokes)
        match = ParseResult<MatchTrackingData>::Fail(
            fmt::format("it holed in {} strokes, not {}", match.value->strokes, strokes));
      if (match) match = ReplaysAsPlayed(std::move(*match.value), level, strokes, options);
      if (match) break;
      if (options.progress != nullptr)
        *options.progress << fmt::format("golf solve: grade {}, attempt {}: {}\n", grade.name,
                                         attempt + 1, match.error);
    }
    if (!match && failures != nullptr) {
      failures->push_back(fmt::format("grade {}: {}", grade.name, match.error));
      continue;
    }
    if (!match) return Out::Fail(fmt::format("grade {}: {}", grade.name, match.error));
    if (options.progress != nullptr)
      *options.progress << fmt::format("golf solve: recorded {} in {} strokes, {} s\n", grade.name,
                                       match.value->strokes, match.value->duration);
    recordings.push_back({grade, std::move(*match.value)});
  }
  return Out::Ok(std::move(recordings));
}

namespace {

std::string LineJson(const std::filesystem::path& levelFile,
                     const std::vector<sim::DirectShot>& line) {
  std::string shots;
  for (size_t i = 0; i < line.size(); ++i)
    shots += fmt::format("    {{\"direction\": [{:.6f}, {:.6f}], \"force\": {}}}{}\n",
                         line[i].direction.x, line[i].direction.y, line[i].force,
                         i + 1 < line.size() ? "," : "");
  return fmt::format(
      "{{\n  \"level\": {{\"file\": {}}},\n  \"mode\": \"explore\",\n  \"shots\": [\n{}  ]\n}}\n",
      nlohmann::json(levelFile.string()).dump(), shots);
}

}  // namespace

int Main(const MainOptions& options, std::ostream& out, std::ostream& err) {
  auto text = ReadTextFile(options.levelFile);
  if (!text) {
    err << "golf solve: cannot read " << options.levelFile.string() << "\n";
    return 2;
  }
  auto level = ReadLevel(*text);
  if (!level) {
    err << "golf solve: " << options.levelFile.string() << " is not a level: " << level.error
        << "\n";
    return 2;
  }
  std::vector<Grade> grades;
  if (!options.grades.empty()) {
    std::string_view rest = options.grades;
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      auto grade = ParseGrade(item);
      if (!grade) {
        err << "golf solve: --record takes grades best, par or par+N, comma-separated (got '"
            << item << "')\n";
        return 2;
      }
      grades.push_back(*grade);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    if (options.outDir.empty()) {
      err << "golf solve: --record needs --out DIR\n";
      return 2;
    }
  }
  Options search = options.search;
  if (search.progress == nullptr) search.progress = &err;
  const std::string name = options.levelFile.string();

  if (!grades.empty()) {
    std::vector<std::string> failures;
    auto recordings = Record(*level.value, grades, search, options.seed, &failures);
    if (!recordings) {
      err << "golf solve: " << name << ": " << recordings.error << "\n";
      return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    for (const Recording& r : *recordings.value) {
      const std::filesystem::path file = options.outDir / (r.grade.name + ".json");
      std::ofstream stream(file);
      stream << r.match.ToJson() << "\n";
      if (!stream) {
        err << "golf solve: cannot write " << file.string() << "\n";
        return 2;
      }
      out << fmt::format("{}: {} strokes, {} s\n", file.string(), r.match.strokes,
                         r.match.duration);
    }
    for (const std::string& failure : failures)
      err << "golf solve: " << name << ": " << failure << "\n";
    return failures.empty() ? 0 : 1;
  }

  auto result = Solve(*level.value, search);
  if (!result) {
    err << "golf solve: " << name << ": " << result.error << "\n";
    return 2;
  }
  if (result.value->best == 0) {
    err << fmt::format("golf solve: {}: \"{}\" cannot be holed within {} strokes\n", name,
                       level.value->name, result.value->maxStrokes);
    return 1;
  }
  err << fmt::format(
      "golf solve: \"{}\" holed in {} stroke{} (par {}, limit {}); {} positions, {} shots\n",
      level.value->name, result.value->best, result.value->best == 1 ? "" : "s", level.value->par,
      result.value->maxStrokes, result.value->states, result.value->shots);
  out << LineJson(std::filesystem::absolute(options.levelFile), result.value->line);
  return 0;
}

}  // namespace golf::solve
