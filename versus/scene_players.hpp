#pragma once

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"

namespace golf {

class MatchPlayer;

// The in-game scene's two match players: `replayPlayer` records the local ball and replays the
// player's own attempt, `replayPlayerRemote` replays the opponent's record. Made in the scene
// on first use and gone with it.
class ScenePlayers : public engine::Component, public engine::SingleInstance<ScenePlayers> {
 public:
  MatchPlayer* replayPlayer = nullptr;
  MatchPlayer* replayPlayerRemote = nullptr;

  ScenePlayers() { wantsUpdate = false; }
  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  // The active scene's players, made now when it has none.
  static ScenePlayers& Ensure();
  static MatchPlayer& Local() { return *Ensure().replayPlayer; }
  static MatchPlayer& Remote() { return *Ensure().replayPlayerRemote; }
};

}  // namespace golf
