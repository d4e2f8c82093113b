/*
 * Plays the bot's side of a versus level as two routines that meet in the scene's oponentStrokes.
 * One walks the ball along the path, counts strokes in totalStrokes and writes the total to the
 * scene when the walk ends. The other starts when the local player holes out and finishes the
 * level once that total is nonzero, so either side may end first.
 */
#include "versus/ball_ai.hpp"

#include <algorithm>

#include "core/game_manager_god.hpp"
#include "core/oponent_data.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/random.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

namespace {
// Keeps a stroke moving when a bent path makes the formula's speed run out before its end.
constexpr float kSlowestSpeed = 0.1f;
}  // namespace

void BallAI::Start() {
  const GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr || gm->currentOponentData == nullptr || !gm->currentOponentData->isaBot) return;
  StartRoutine(BotBeahviour(), "BotBeahviour");
  holes_ = PlayEvents().Subscribe([this](const PlayEvent& e) {
    // A remote ball's hole must not start the wait; the bot's own end is reported through
    // oponentStrokes.
    if (e.kind != PlayEvent::Kind::Hole || e.isRemote) return;
    if (const InGameSceneManager* scene = InGameSceneManager::Instance)
      BallInTheHole(scene->strokes);
  });
}

void BallAI::OnDestroy() { holes_ = {}; }

engine::Vector2 BallAI::At() const {
  const engine::Vector3 p = transform().position();
  return {p.x, p.y};
}

void BallAI::MoveTo(engine::Vector2 at) {
  if (auto* body = GetComponent<engine::Rigidbody2D>()) {
    // Velocity left on the body would carry the ball on between the steps set here.
    body->SetVelocity({});
    body->SetPosition(at);
  }
  const engine::Vector3 p = transform().position();
  transform().SetPosition({at.x, at.y, p.z});
}

engine::Routine BallAI::BotBeahviour() {
  co_await engine::Seconds(engine::Rng::Range(1, 4));
  // The path of the level being played.
  if (const InGameSceneManager* scene = InGameSceneManager::Instance)
    ballTrajectory = scene->thisLevelData.easyPath;
  if (ballTrajectory.empty()) {
    engine::Log::Warning("The level has no bot path; the path bot stays where it is");
    co_return;
  }
  auto node = [this](size_t i) {
    return engine::Vector2{ballTrajectory[i].nextPos.x + offset, ballTrajectory[i].nextPos.y};
  };
  MoveTo(node(0));
  // Node 0 is only the starting place, so strokes begin at node 1 and node(c - 1) is always valid.
  size_t c = 1;
  while (c < ballTrajectory.size()) {
    const size_t first = c;
    float length = 0;
    bool complete = false;
    // Measures one stroke, a node per frame, before the ball moves. With types 1, 1, 0 at nodes 1
    // to 3, first stays 1 and c ends at 4; a path whose last node is not type 0 still closes its
    // stroke there.
    while (!complete && c < ballTrajectory.size()) {
      length += (node(c) - node(c - 1)).Magnitude();
      complete = ballTrajectory[c].nodeType == 0;
      ++c;
      co_await engine::NextFrame();
    }
    co_await engine::Seconds(engine::Rng::Range(length / 10, length / 5));
    float travelled = 0;
    for (size_t i = first; i < c; ++i) {
      const engine::Vector2 from = node(i - 1);
      const engine::Vector2 to = node(i);
      while ((to - At()).Magnitude() > kReachDistance) {
        // With a length of 10 the ball starts at 11 units a second and is down to 7 after 4 units.
        const float speed =
            std::max(kSlowestSpeed, length + 1 - (travelled + (At() - from).Magnitude()));
        const engine::Vector2 towards = to - At();
        // The cap at the remaining distance keeps a long frame from overshooting the node.
        const float step = std::min(speed * engine::Time::deltaTime(), towards.Magnitude());
        MoveTo(At() + towards.Normalized() * step);
        co_await engine::NextFrame();
      }
      travelled += (At() - from).Magnitude();
    }
    totalStrokes += 1;
    engine::Log::Message("EndStroke");
  }
  if (InGameSceneManager* scene = InGameSceneManager::Instance)
    scene->oponentStrokes = totalStrokes;
}

void BallAI::BallInTheHole(int32_t /*strokes*/) {
  engine::Log::Message("BallInTheHole");
  StartRoutine(WaitngForFinishLevel(), "WaitngForFinishLevel");
}

engine::Routine BallAI::WaitngForFinishLevel() {
  engine::Log::Message("WaitForOhterPlayer");
  co_await engine::Until([] {
    const InGameSceneManager* scene = InGameSceneManager::Instance;
    return scene != nullptr && scene->oponentStrokes != 0;
  });
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->FinishVersusModeLevel();
  engine::Log::Message("FinishedLevel!!!!!");
}

}  // namespace golf
