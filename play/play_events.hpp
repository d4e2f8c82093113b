#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/game_modes.hpp"
#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"
#include "play/powerup.hpp"

namespace golf {

// What sends a ball back to where it was shot from.
enum class Hazard { Water, Damage };
std::string_view HazardName(Hazard hazard);  // "water", "damage"

// Something that happened in an attempt. Play publishes it; the in-game canvas shows it and
// golf sim and the tests record it, without play knowing any of them. Beyond the kind, the
// time and the position, a field is set only for the kinds its comment names.
struct PlayEvent {
  enum class Kind {
    Opening,       // the level is about to be built in `mode`: the mode's display comes up
    Banner,        // the opening banner: `levelName`, `strokes` (the limit) and `par`
    Shot,          // a ball was launched with strength `force`
    Stroke,        // the player's stroke was counted
    Stop,          // a ball came to rest
    Hazard,        // `hazard` hit a ball, which goes back to where it was shot from
    LastStroke,    // one stroke is left
    EndOfStrokes,  // the stroke limit was reached without holing
    Hole,          // a ball went in
    Paused,
    Resumed,
    PowerupUsed,  // one `powerup` of the player's stock was used
  };
  Kind kind = Kind::Shot;
  double time = 0;  // game clock
  engine::Vector2 position;
  bool isRemote = false;  // the opponent's ball
  float force = 0;
  golf::Hazard hazard = golf::Hazard::Water;
  Powerup powerup = Powerup::Trajectory;
  GameModes mode = GameModes::ExploreMode;
  std::string levelName;
  int32_t strokes = 0;
  int32_t par = 0;
};
std::string_view PlayEventName(PlayEvent::Kind kind);

// The running game's news of play.
engine::Signal<const PlayEvent&>& PlayEvents();

// Stamps `event` with the game clock and tells the listeners.
void PublishPlayEvent(PlayEvent event);
// The same for news that carries only a place.
void ReportPlayEvent(PlayEvent::Kind kind, engine::Vector2 position = {}, bool isRemote = false);

}  // namespace golf
