/*
 * Plays a recorded match as the opponent's ball in a headless game and reports how it ended.
 * ReplayMain reads and parses both files, passes them to Replay and prints what ReplayJson makes
 * of the result. Replay checks its inputs before starting the app, fills the game manager before
 * loading the scene, then runs frames until the hole, the time limit or the loss of the scene
 * manager. Meanwhile PathHasher and an event subscription write to variables that Replay owns, and
 * Replay reads them once the loop is over.
 */
#include "tools/sim_replay.hpp"

#include <cmath>
#include <cstring>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/content_loader.hpp"
#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_events.hpp"
#include "tools/headless_run.hpp"
#include "versus/versus_install.hpp"

namespace golf::sim {

namespace {

// Hashes the opponent's ball position after every physics step.
class PathHasher : public engine::Component {
 public:
  explicit PathHasher(ReplayResult& out) : out_(out) { wantsUpdate = false; }
  void Start() override { StartRoutine(Hash()); }

 private:
  // Reads the ball afresh after each step. A step with no remote ball is neither hashed nor
  // counted, so `steps` is the number of positions in the hash.
  engine::Routine Hash() {
    for (;;) {
      co_await engine::FixedStep();
      const Ball* ball = Ball::remoteBall;
      if (ball == nullptr) continue;
      const engine::Vector2 p = ball->position();
      uint32_t bits[2];
      // The raw bits are hashed, so even a difference in the last bit of a coordinate changes the
      // result.
      std::memcpy(&bits[0], &p.x, sizeof(float));
      std::memcpy(&bits[1], &p.y, sizeof(float));
      for (uint32_t word : bits)
        for (int b = 0; b < 4; ++b) {
          // Shifting feeds the low byte first on any machine: 1.0f is 0x3f800000 and goes in as
          // 00, 00, 80, 3f.
          out_.pathHash ^= (word >> (8 * b)) & 0xffu;
          out_.pathHash *= 0x100000001b3ull;
        }
      ++out_.steps;
    }
  }
  ReplayResult& out_;
};

// Keeps the digits that `scale` asks for: 1.23456 at 1e3 becomes 1235 / 1e3 = 1.235.
double Round(double v, double scale) { return std::round(v * scale) / scale; }

}  // namespace

ParseResult<ReplayResult> Replay(const MatchTrackingData& match, const LevelData& level,
                                 const ReplayOptions& options) {
  using Out = ParseResult<ReplayResult>;
  if (auto problems = MatchProblems(match); !problems.empty())
    return Out::Fail(fmt::format("the match cannot be replayed: {}", JoinProblems(problems)));
  // A stroke list means nothing on another course, so the ids must be equal before a game is
  // started.
  if (match.levelId != level.id)
    return Out::Fail(fmt::format("the match is of level {}, not of \"{}\" ({})", match.levelId,
                                 level.name, level.id));
  if (auto problems = LevelProblems(level); !problems.empty())
    return Out::Fail(
        fmt::format("level \"{}\" cannot be played: {}", level.name, JoinProblems(problems)));

  // Declared before the app and so destroyed after it: the app never outlives its data folder.
  tools::ScratchDir scratch("golf-replay");
  engine::App app(tools::HeadlessRunOptions(scratch.path(), options.assetsDir));
  GameManagerGod* gm = EnsureGameManager();
  if (gm == nullptr || gm->versusWorlds.empty())
    return Out::Fail("the game's content could not be read");

  ReplayResult result;
  result.levelName = level.name;
  result.levelId = level.id;
  result.matchId = match.id;
  result.recordedStrokes = match.strokes;
  // The FNV offset basis. It must be in place before the first step, because PathHasher only
  // updates the value it finds.
  result.pathHash = 0xcbf29ce484222325ull;
  bool holed = false;
  engine::Vector2 holedAt;
  const auto news = PlayEvents().Subscribe([&](const PlayEvent& e) {
    // Only the first hole of the remote ball counts, and its position comes from the event, since
    // the rest of the frame still runs before the loop sees `holed`.
    if (e.isRemote && e.kind == PlayEvent::Kind::Hole && !holed) {
      holed = true;
      holedAt = e.position;
    }
  });

  // The level becomes the sole entry of versus world 0, so both indices below are 0. All of this
  // must be set before the scene loads.
  gm->versusWorlds[0].Levels = {level};
  gm->gameMode = GameModes::VersusMode;
  gm->WorldIndexToPlayVersusLevel = 0;
  gm->currentLevelRelative = 0;
  gm->tutorialVersusLevelData = level;
  gm->botMatchTrackingData = std::make_shared<MatchTrackingData>(match);
  InstallInGameCanvas();
  RegisterInGameScene(app);
  InstallVersus(app);
  app.LoadSceneImmediate(InGameSceneManager::kSceneName);
  app.persistentScene().CreateObject("PathHasher").AddComponent<PathHasher>(result);

  // A duration that does not parse counts as 0, leaving a limit of 20 seconds; "12.5" gives 32.5.
  const double duration = ParseInvariant(match.duration).value_or(0);
  const double limit = options.timeLimit > 0 ? options.timeLimit : duration + 20;
  const double start = engine::Time::time();
  while (!holed && engine::Time::time() - start < limit) {
    app.Frame();
    if (InGameSceneManager::Instance == nullptr) break;
  }
  InGameSceneManager* manager = InGameSceneManager::Instance;
  const float offset = manager != nullptr ? manager->OpponentOffset() : 0.0f;
  result.holed = holed;
  result.strokes = manager != nullptr ? manager->oponentStrokes : 0;
  result.time = engine::Time::time() - start;
  engine::Vector2 end =
      holed ? holedAt
            : (Ball::remoteBall != nullptr ? Ball::remoteBall->position() : engine::Vector2{});
  // The opponent's course is shifted along x only: a ball at 31.5 with an offset of 30 is at 1.5
  // in the level.
  result.at = {end.x - offset, end.y};
  return Out::Ok(std::move(result));
}

std::string ReplayJson(const ReplayResult& r) {
  nlohmann::ordered_json json;
  json["level"] = {{"name", r.levelName}, {"id", r.levelId}};
  json["match"] = r.matchId;
  json["recordedStrokes"] = r.recordedStrokes;
  json["holed"] = r.holed;
  json["strokes"] = r.strokes;
  json["time"] = Round(r.time, 1e3);
  json["at"] = {Round(r.at.x, 1e4), Round(r.at.y, 1e4)};
  json["steps"] = r.steps;
  // Written as text, because JSON readers that keep numbers as doubles would lose the low bits of
  // a 64-bit value.
  json["pathHash"] = fmt::format("{:016x}", r.pathHash);
  return json.dump(2) + "\n";
}

int ReplayMain(const std::filesystem::path& matchFile, const std::filesystem::path& levelFile,
               std::ostream& out, std::ostream& err) {
  auto matchText = ReadFileText(matchFile);
  if (!matchText) {
    err << "golf sim: " << matchText.error << "\n";
    return 2;
  }
  auto match = MatchTrackingData::FromJson(*matchText.value);
  if (!match) {
    err << "golf sim: " << matchFile.string() << " is not a match record: " << match.error << "\n";
    return 2;
  }
  auto levelText = ReadFileText(levelFile);
  if (!levelText) {
    err << "golf sim: " << levelText.error << "\n";
    return 2;
  }
  auto level = ReadLevel(*levelText.value);
  if (!level) {
    err << "golf sim: " << levelFile.string() << " is not a level: " << level.error << "\n";
    return 2;
  }
  // Default options: the game's own assets and a limit taken from the record. A ball that does not
  // hole is still a result, so it is printed and returns 0.
  auto result = Replay(*match.value, *level.value);
  if (!result) {
    err << "golf sim: " << matchFile.string() << ": " << result.error << "\n";
    return 2;
  }
  out << ReplayJson(*result.value);
  return 0;
}

}  // namespace golf::sim
