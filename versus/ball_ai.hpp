#pragma once

#include <cstdint>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/signal.hpp"
#include "play/play_events.hpp"

namespace golf {

// The path bot: an opponent flagged as a bot (OponentData::isaBot) that walks its ball along
// the level's authored easy path instead of replaying a recording. Each run of nodes ending in
// a node of type 0 is one stroke: it starts after a pause that grows with its length and moves
// at a speed falling from length + 1 units a second to about 1.
class BallAI : public engine::Component {
 public:
  static constexpr float kReachDistance = 0.1f;

  std::vector<BotNode> ballTrajectory;
  int32_t totalStrokes = 0;
  // The x offset of the copy of the level the bot plays in.
  float offset = 0;

  BallAI() { wantsUpdate = false; }

  void Start() override;
  void OnDestroy() override;

  engine::Routine BotBeahviour();
  // The local ball holed out in `strokes`: the level ends once the bot has finished too.
  void BallInTheHole(int32_t strokes);
  engine::Routine WaitngForFinishLevel();

 private:
  void MoveTo(engine::Vector2 at);
  engine::Vector2 At() const;
  engine::Signal<const PlayEvent&>::Subscription holes_;
};

}  // namespace golf
