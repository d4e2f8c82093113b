#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/level_data.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Scene;
}

namespace golf {

class Ball;
struct MatchTrackingData;

// What level play asks of subsystems built after it. Each is one narrow function that its
// subsystem sets for the running game; an empty one does nothing (or, where said, play falls
// back to a plain behaviour of its own).
struct PlaySeams {
  // Audio manager: start the sound named by its field ("gameStart", "clubSwing"...). Empty:
  // play plays the event itself through the engine's audio.
  std::function<void(std::string_view sound)> playSound;
  // Audio manager: "InGame" or "Intro". Empty: the engine plays the theme.
  std::function<void(std::string_view music)> playMusic;

  // Opponent's replay: show `record` on the opponent's ball of the copy `offset` to the right.
  std::function<void(Ball& remoteBall, std::shared_ptr<MatchTrackingData> record, float offset)>
      showOpponentReplay;
  std::function<void()> stopOpponentReplay;

  // The player's match recording.
  std::function<void()> resetMatch;
  std::function<void(engine::Vector2 position, bool stopBall)> addMatchEvent;
  std::function<void(engine::Vector2 position, engine::Vector2 velocity)> addMatchBallHitEvent;
  // A cannon fired the local ball from `position` (its spawn point).
  std::function<void(engine::Vector2 velocity, engine::Vector2 position)> addMatchCannonEvent;
  std::function<void()> endMatchTrack;

  // Replay of the attempt just played, on the local ball; showing until stopped.
  std::function<void(Ball& ball)> showAttemptReplay;
  std::function<bool()> attemptReplayShowing;
  std::function<void()> stopAttemptReplay;

  // Ads: an interstitial at placement "ExploreMode" or "VersusMode".
  std::function<void(std::string_view placement)> showInterstitial;

  // Analytics.
  std::function<void(std::string_view powerup, int32_t levelInSequence)> analyticsUsePowerUp;
  std::function<void(int32_t world)> analyticsCompleteWorld;
  // A solo level completed: its place in the sequence, the strokes of the limit, the goals, the
  // coins collected and whether the player is still in the solo lessons.
  std::function<void(int32_t level, int32_t strokes, int32_t maxStrokes, bool gotPar,
                     bool collectedCoins, int32_t coins, bool inTutorial)>
      analyticsLevelComplete;

  // The in-game scene's display (the in-game canvas), built into every in-game scene after the
  // level's own objects. Empty: the level plays without one.
  std::function<void(engine::Scene& scene)> buildInGameCanvas;

  // Finish screens: the finish-level screen (open, hide) and the versus result. The level's
  // result is counted before the screen opens (InGameSceneManager::levelResult).
  std::function<void()> openFinishLevelScreen;
  std::function<void()> hideFinishLevelScreen;
  std::function<void()> showFinishVersusScreen;

  // Battle countdown display: shows `seconds` left (a negative value hides it). Empty: the
  // countdown still runs, unseen.
  std::function<void(float seconds)> showFinishCountdown;
  // The battle's countdown popup, when a later layer provides one: it counts `seconds` whole
  // seconds on screen and then calls `onEnd`; cancelling never calls it. Empty: play counts
  // by itself and shows the time through showFinishCountdown.
  struct FinishCountdown {
    std::function<void(int seconds, std::function<void()> onEnd)> start;
    std::function<void()> cancel;
    std::function<bool()> counting;
  } finishCountdown;

  // Tutorial overlay for players still in the tutorial. Empty: no overlay.
  engine::Prefab tutorialOverlay;

  // Editor: its canvas, its placeholder template of a kind, and an empty map to start from.
  std::function<void()> setEditorMode;
  std::function<engine::Prefab(int32_t id)> editorPlaceholder;
  // Gives a placeholder made from editorPlaceholder its record.
  std::function<void(engine::GameObject& placeholder, const ObjectData& data)> setPlaceholderData;
  std::function<void()> okClearMap;
  // The level under edit or test. Empty or null: an empty level.
  std::function<const LevelData*()> levelTestData;

  // Background scroll speed of the menu backdrop, driven by the camera moves.
  std::function<void(float speed)> setBackgroundSpeed;
};

// The seams of the running game (empty when it starts; gone with it).
PlaySeams& Seams();

// Whether the local ball's events go to the player's match recording now: in every attempt
// played (a battle's is sent to the server, a solo level's is kept for its replay).
bool RecordsMatch();

// Plays one of the audio manager's sounds by its field name.
void PlaySound(std::string_view sound);
void PlayMusic(std::string_view music);

}  // namespace golf
