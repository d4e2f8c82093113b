#pragma once

#include <cstdint>
#include <memory>

#include "core/match_tracking_data.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace golf {

class Ball;
class RemoteFakeBall;

// Records the local ball's match and replays a match on a ball. The in-game scene holds two:
// the local player's, which records and can replay the player's own attempt, and the
// opponent's, which replays the opponent's record on the opponent's copy of the level with a
// ghost of it on the player's course.
class MatchPlayer : public engine::Component {
 public:
  static constexpr const char* kShowRoutine = "ShowFullMatch";

  // A replay was started and not stopped; it stays set after the last event.
  bool IsShowing = false;
  // Strokes recorded so far.
  int32_t Strokes = 0;
  // The ghost template made for a replay on the opponent's ball.
  engine::Prefab remoteFakeBall;
  engine::GameObject* fakeBallGO = nullptr;
  RemoteFakeBall* fakeBall = nullptr;
  // Game clock when the current recording started.
  double initialMatchTime = 0;

  MatchPlayer() { wantsUpdate = false; }

  // Recording. -------------------------------------------------------------------------------
  // Stops any replay and starts a new record for the level being played.
  void ResetMatch();
  void AddMatchEvent(engine::Vector2 position, bool stopBall);
  void AddMatchBallHitEvent(engine::Vector2 position, engine::Vector2 velocity);
  void AddMatchCannonEvent(engine::Vector2 velocity, engine::Vector2 position);
  // Fills the duration and the strokes, then sends the record when it is a battle's.
  void EndMatchTrack();
  // Sends the record to the server (without waiting) from the third battle on; the first two,
  // the tutorial's, and the editor's test play are never sent.
  void SaveMatchTrack();
  MatchTrackingData& CurrentMatchTracking() { return *_matchTracking; }
  void CurrentMatchTracking(MatchTrackingData record);
  // The record as a shared value (what a replay of it holds on to).
  std::shared_ptr<MatchTrackingData> record() const { return _matchTracking; }

  // Replay. ----------------------------------------------------------------------------------
  // Replays `matchTrackingData` (or, when null, this player's own record) on `ball`, every x
  // moved by `diffPosition`. Ignored while showing.
  void Show(Ball& ball, std::shared_ptr<const MatchTrackingData> matchTrackingData,
            float diffPosition);
  // Ends a replay: the ball stops where it is and its trail is cleared. The ghost stays.
  void StopShow();
  // Every event of the replay has been applied (or a broken one ended it).
  bool eventsApplied() const { return eventsApplied_; }
  Ball* ball() const { return ball_.get(); }
  float diffPosition() const { return diffPosition_; }

 private:
  engine::Routine ShowFullMatch();
  void Apply(const MatchEvent& event);
  bool Recording() const { return _matchTracking != nullptr && !IsShowing; }
  double Elapsed() const;

  std::shared_ptr<MatchTrackingData> _matchTracking;
  std::shared_ptr<const MatchTrackingData> showing_;
  engine::Weak<Ball> ball_;
  float diffPosition_ = 0;
  bool eventsApplied_ = false;
};

}  // namespace golf
