#include "versus/versus_install.hpp"

#include "core/game_manager_god.hpp"
#include "core/oponent_data.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_seams.hpp"
#include "versus/ball_ai.hpp"
#include "versus/match_player.hpp"
#include "versus/remote_fake_ball.hpp"
#include "versus/scene_players.hpp"

namespace golf {

ScenePlayers& ScenePlayers::Ensure() {
  if (Instance == nullptr) {
    auto& object = engine::CreateObject("ReplayPlayers");
    auto& players = object.AddComponent<ScenePlayers>();
    players.replayPlayer = &object.AddComponent<MatchPlayer>();
    players.replayPlayerRemote = &object.AddComponent<MatchPlayer>();
    players.replayPlayerRemote->remoteFakeBall = BuildRemoteFakeBall;
    Instance = &players;  // before its Awake: the seams may ask again in this frame
  }
  return *Instance;
}

namespace {

// The scene rebuilding the level to show the attempt again: nothing of it is recorded.
bool ShowingAgain() {
  const InGameSceneManager* scene = InGameSceneManager::Instance;
  return scene != nullptr && scene->isReplay;
}

bool OpponentIsPathBot() {
  const GameManagerGod* gm = GameManagerGod::Instance;
  return gm != nullptr && gm->currentOponentData != nullptr && gm->currentOponentData->isaBot;
}

// The attempt replay has shown everything: every event applied and the ball at rest or holed.
bool AttemptReplayDone(const MatchPlayer& player) {
  const Ball* ball = player.ball();
  return player.eventsApplied() && (ball == nullptr || ball->ballState != Ball::BallState::Moving);
}

}  // namespace

void InstallVersus(engine::App& /*app*/) {
  PlaySeams& seams = Seams();
  seams.resetMatch = [] { ScenePlayers::Local().ResetMatch(); };
  seams.addMatchEvent = [](engine::Vector2 position, bool stopBall) {
    if (!ShowingAgain()) ScenePlayers::Local().AddMatchEvent(position, stopBall);
  };
  seams.addMatchBallHitEvent = [](engine::Vector2 position, engine::Vector2 velocity) {
    if (!ShowingAgain()) ScenePlayers::Local().AddMatchBallHitEvent(position, velocity);
  };
  seams.addMatchCannonEvent = [](engine::Vector2 velocity, engine::Vector2 position) {
    if (!ShowingAgain()) ScenePlayers::Local().AddMatchCannonEvent(velocity, position);
  };
  seams.endMatchTrack = [] {
    if (!ShowingAgain()) ScenePlayers::Local().EndMatchTrack();
  };

  seams.showOpponentReplay = [](Ball& remoteBall, std::shared_ptr<MatchTrackingData> record,
                                float offset) {
    if (OpponentIsPathBot()) {
      remoteBall.gameObject().AddComponent<BallAI>().offset = offset;
      return;
    }
    ScenePlayers::Remote().Show(remoteBall, std::move(record), offset);
  };
  seams.stopOpponentReplay = [] {
    if (ScenePlayers::Instance != nullptr) ScenePlayers::Remote().StopShow();
  };

  seams.showAttemptReplay = [](Ball& ball) { ScenePlayers::Local().Show(ball, nullptr, 0); };
  // The replay counts as over once it has shown everything; it is then stopped, so that it can
  // be shown again.
  seams.attemptReplayShowing = [] {
    if (ScenePlayers::Instance == nullptr) return false;
    MatchPlayer& player = ScenePlayers::Local();
    if (player.IsShowing && AttemptReplayDone(player)) player.StopShow();
    return player.IsShowing;
  };
  seams.stopAttemptReplay = [] {
    if (ScenePlayers::Instance != nullptr) ScenePlayers::Local().StopShow();
  };
}

}  // namespace golf
