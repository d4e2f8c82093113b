/*
 * Carries news of play to whoever subscribed, through one signal held in the running app's
 * context. ReportPlayEvent fills in a simple event and hands it to PublishPlayEvent, which stamps
 * the time and publishes; events with more fields go to PublishPlayEvent directly.
 */
#include "play/play_events.hpp"

#include <utility>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"

namespace golf {

namespace {
struct PlayNews {
  engine::Signal<const PlayEvent&> signal;
};
}  // namespace

std::string_view HazardName(Hazard hazard) { return hazard == Hazard::Water ? "water" : "damage"; }

std::string_view PlayEventName(PlayEvent::Kind kind) {
  switch (kind) {
    case PlayEvent::Kind::Opening: return "opening";
    case PlayEvent::Kind::Banner: return "banner";
    case PlayEvent::Kind::Shot: return "shot";
    case PlayEvent::Kind::Stroke: return "stroke";
    case PlayEvent::Kind::Stop: return "stop";
    case PlayEvent::Kind::Hazard: return "hazard";
    case PlayEvent::Kind::LastStroke: return "lastStroke";
    case PlayEvent::Kind::EndOfStrokes: return "endOfStrokes";
    case PlayEvent::Kind::Hole: return "hole";
    case PlayEvent::Kind::Paused: return "paused";
    case PlayEvent::Kind::Resumed: return "resumed";
    case PlayEvent::Kind::PowerupUsed: return "powerupUsed";
  }
  // Reached only by a value outside the enum, since each kind returns above.
  return "unknown";
}

engine::Signal<const PlayEvent&>& PlayEvents() {
  return engine::App::Get().Context<PlayNews>().signal;
}

void PublishPlayEvent(PlayEvent event) {
  engine::Signal<const PlayEvent&>& news = PlayEvents();
  // With nobody listening the event is dropped, not kept for later subscribers.
  if (!news.hasSubscribers()) return;
  // Overwrites whatever time the caller had set.
  event.time = engine::Time::time();
  news.Publish(event);
}

void ReportPlayEvent(PlayEvent::Kind kind, engine::Vector2 position, bool isRemote) {
  PlayEvent event;
  event.kind = kind;
  event.position = position;
  event.isRemote = isRemote;
  PublishPlayEvent(std::move(event));
}

}  // namespace golf
