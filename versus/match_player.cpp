/*
 * Records the local match as timed events and plays such a record back on a ball. ResetMatch opens
 * a record and starts its clock, the Add methods append positions, hits and cannon shots to it,
 * and EndMatchTrack closes it and may send it to the database. Show starts a routine that waits
 * for each event's time and lets Apply act on the ball. Recording and replay share _matchTracking,
 * while showing_ keeps hold of the record being replayed.
 */
#include "versus/match_player.hpp"

#include "core/game_manager_god.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/trail_renderer.hpp"
#include "online/firestore_manager.hpp"
#include "online/task_extensions.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/cannon.hpp"
#include "versus/remote_fake_ball.hpp"

namespace golf {

namespace {

// Recorded times have three decimals: an event is due half a millisecond before its rounded
// time, so a replay on the same frame step applies it on the very frame it was recorded in.
constexpr double kTimeRounding = 0.0005;

GameManagerGod* Manager() { return GameManagerGod::Instance; }

// Points into the manager's list, so the result is for use at once and not for keeping.
const Club* ClubWithId(int32_t id) {
  if (GameManagerGod* gm = Manager())
    for (const Club& club : gm->clubs)
      if (club.id == id) return &club;
  return nullptr;
}

// Puts the ball down at `at`, still, as the point it goes back to after a hazard.
void PlaceBall(Ball& ball, engine::Vector2 at) {
  if (ball.body != nullptr) {
    ball.body->SetVelocity({});
    ball.body->SetPosition(at);
  }
  // Only z is kept from the transform; x and y are set even when the ball has no body.
  const engine::Vector3 p = ball.transform().position();
  ball.transform().SetPosition({at.x, at.y, p.z});
  ball.lastShootPoint = at;
}

}  // namespace

// ---------------------------------------------------------------- recording

double MatchPlayer::Elapsed() const { return engine::Time::time() - initialMatchTime; }

void MatchPlayer::ResetMatch() {
  StopShow();
  initialMatchTime = engine::Time::time();
  Strokes = 0;
  // A new object, not a cleared one: showing_ may still share the old record.
  auto record = std::make_shared<MatchTrackingData>();
  if (InGameSceneManager* scene = InGameSceneManager::Instance)
    record->levelId = scene->thisLevelData.id;
  record->id = NewMatchId();
  record->datePlayedTick = LocalTicksNow();
  if (GameManagerGod* gm = Manager()) {
    record->clubId = gm->CurrentClub().id;
    record->avatar = gm->selectedCharacter();
  }
  _matchTracking = std::move(record);
}

void MatchPlayer::CurrentMatchTracking(MatchTrackingData record) {
  _matchTracking = std::make_shared<MatchTrackingData>(std::move(record));
}

void MatchPlayer::AddMatchEvent(engine::Vector2 position, bool stopBall) {
  if (!Recording()) return;
  _matchTracking->RegisterPlay(MatchChangeData::Position(position, stopBall, Elapsed()));
}

void MatchPlayer::AddMatchBallHitEvent(engine::Vector2 position, engine::Vector2 velocity) {
  if (!Recording()) return;
  // Only hits count as strokes; position events and cannon shots leave the number alone.
  Strokes += 1;
  _matchTracking->RegisterPlay(MatchChangeData::Hit(position, velocity, Elapsed()));
}

void MatchPlayer::AddMatchCannonEvent(engine::Vector2 velocity, engine::Vector2 position) {
  if (!Recording()) return;
  _matchTracking->RegisterPlay(MatchChangeData::Cannon(position, velocity, Elapsed()));
}

void MatchPlayer::EndMatchTrack() {
  if (!Recording()) return;
  // To 1e-8 s first, so that a time just under a rounding edge is not pushed across it.
  const double elapsed = std::round(Elapsed() * 1e8) / 1e8;
  _matchTracking->duration = FormatFixed(elapsed, 3);
  _matchTracking->strokes = Strokes;
  SaveMatchTrack();
}

void MatchPlayer::SaveMatchTrack() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr || _matchTracking == nullptr) return;
  // Sent only for versus battles in a versus world, and from two battles played on: with 0 or 1
  // the match is not sent.
  if (!gm->CurrentWorld().isVersus || gm->gameMode != GameModes::VersusMode ||
      gm->playerData.battlesPlayed <= 1)
    return;
  FirestoreManager* firestore = FirestoreManager::Instance;
  if (firestore == nullptr) {
    engine::Log::Warning("The match of level {} is not sent: there is no database",
                         _matchTracking->levelId);
    return;
  }
  TaskExtensions::Forget(firestore->AddMatch(*_matchTracking), this);
}

// ---------------------------------------------------------------- replay

void MatchPlayer::Show(Ball& ball, std::shared_ptr<const MatchTrackingData> matchTrackingData,
                       float diffPosition) {
  // A second call is ignored until StopShow, because the routine does not clear IsShowing at its
  // end.
  if (IsShowing) return;
  // Copied, so that later changes to _matchTracking do not reach the caller's record. Null replays
  // the record already held.
  if (matchTrackingData != nullptr)
    _matchTracking = std::make_shared<MatchTrackingData>(*matchTrackingData);
  showing_ = _matchTracking;
  ball_.Reset(&ball);
  diffPosition_ = diffPosition;
  IsShowing = true;
  eventsApplied_ = false;
  if (showing_ == nullptr) {
    eventsApplied_ = true;  // nothing to show
    return;
  }
  // The trail takes the colours of the club in the record, not of the one the player holds.
  if (const Club* club = ClubWithId(showing_->clubId); club != nullptr && ball.trail != nullptr)
    ball.trail->colorGradient = club->trailColor;
  StartRoutine(ShowFullMatch(), kShowRoutine);
}

void MatchPlayer::StopShow() {
  if (!IsShowing) return;
  StopRoutine(kShowRoutine);
  if (Ball* b = ball_.get()) {
    b->StopBall();
    if (b->trail != nullptr) b->trail->Clear();
  }
  IsShowing = false;
}

engine::Routine MatchPlayer::ShowFullMatch() {
  // An own share keeps the record alive across the waits, even if showing_ is replaced.
  std::shared_ptr<const MatchTrackingData> record = showing_;
  co_await engine::NextFrame();
  const double start = engine::Time::time();
  Ball* first = ball_.get();
  if (first != nullptr && first->isRemoteBall && remoteFakeBall) {
    fakeBallGO = &engine::Instantiate(remoteFakeBall, "RemoteFakeBall");
    fakeBall = fakeBallGO->GetComponent<RemoteFakeBall>();
    if (fakeBall != nullptr) fakeBall->Initialize(*first, diffPosition_, record->clubId);
  }
  for (size_t i = 0; i < record->states.size(); ++i) {
    // An unreadable event ends the replay with break, not co_return, so the ghost is still removed
    // below.
    const std::optional<MatchEvent> event = ReadMatchEvent(record->states[i]);
    if (!event) {
      engine::Log::Warning("The replay of match {} stops at event {}: its numbers do not read",
                           record->id, i);
      break;
    }
    // Each event is due at its own time after the start, so frame rounding does not add up.
    const double wait = start + event->time - kTimeRounding - engine::Time::time();
    // With start 10 and an event at 1.25 the due time is 11.2495, so at 11.2 the wait is 0.0495 s.
    // A late event still waits a frame, so two events with the same time land on successive
    // frames.
    if (wait > 0)
      co_await engine::Seconds(wait);
    else
      co_await engine::NextFrame();
    if (ball_.get() == nullptr) co_return;
    Apply(*event);
  }
  eventsApplied_ = true;
  // The ghost stays while the last stroke rolls, then goes.
  co_await engine::While([this] {
    Ball* b = ball_.get();
    return b != nullptr && b->ballState == Ball::BallState::Moving;
  });
  if (fakeBallGO != nullptr) engine::Destroy(*fakeBallGO);
  fakeBallGO = nullptr;
  fakeBall = nullptr;
}

void MatchPlayer::Apply(const MatchEvent& event) {
  Ball& b = *ball_.get();
  // Only x is shifted: a recorded x of 3 with a shift of 20 lands at 23. Velocities need no shift.
  const engine::Vector2 at{event.position.x + diffPosition_, event.position.y};
  switch (event.type) {
    case MatchChangeType::BallPosition:
      if (event.stopBall && b.body != nullptr) b.body->SetVelocity({});
      PlaceBall(b, at);
      // Without this the trail could draw a line across the jump.
      if (b.trail != nullptr) b.trail->Clear();
      if (fakeBall != nullptr) fakeBall->ClearTrail();
      break;
    case MatchChangeType::BallHit:
      PlaceBall(b, at);
      // As a shot does: the ball is in play until it comes to rest.
      b.canBeShooted = false;
      b.SetVelocity(event.velocity);
      // Counts as the recording did, hits only; the result screen reads this number.
      if (b.isRemoteBall)
        if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->oponentStrokes += 1;
      break;
    case MatchChangeType::CannonShoot:
      if (b.body != nullptr) b.body->SetVelocity({});
      // A cannon the ball remembers does the shot itself; with none, or another kind of object,
      // the ball is launched directly.
      if (auto* cannon = dynamic_cast<Cannon*>(b.lastCannon))
        cannon->Shoot(b, event.velocity, at);
      else
        b.CannonShoot(event.velocity, at);
      b.canBeShooted = false;
      b.lastShootPoint = b.position();
      break;
    case MatchChangeType::ObjectChange: break;
  }
}

}  // namespace golf
