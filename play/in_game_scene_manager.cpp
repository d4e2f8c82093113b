/*
 * Runs a played attempt from its strokes to the saved result, along with its effects, power-ups,
 * buttons and scene changes. When a ball reaches the hole, a routine plays the effects and
 * WhatToDoToNextScene picks the follow-up: the next test level, the solo result, or the end of a
 * battle. In battles FinishCountdownRule decides when both sides are done. The solo path must fill
 * thisLevelPerformance before SaveSceneStats compares it with the stored entry. Scene changes here
 * all pass through LoadScene and ChangeScene, and the UI, analytics and replay hooks in Seams()
 * are tested before they are called.
 */
#include "play/in_game_scene_manager.hpp"

#include <memory>

#include "core/game_manager_god.hpp"
#include "core/quest_type.hpp"
#include "core/tutorial_step.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/particles.hpp"
#include "online/community_levels.hpp"
#include "play/community_play.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/base_object.hpp"
#include "play/play_events.hpp"
#include "play/play_layers.hpp"
#include "play/play_seams.hpp"
#include "play/powerup.hpp"
#include "play/shake_effect.hpp"

namespace golf {

namespace {

// Can be null, so callers test the result before using it.
GameManagerGod* Manager() { return GameManagerGod::Instance; }

// What the in-game scene keeps for the running game across its own loads.
struct AcrossScenes {
  bool loseLastPlay = false;
};

}  // namespace

// Hands out a reference into the app's context, not the scene, so a value written just before a
// load is still there afterwards. EndOfStrokes and RestartSceneWithoutAds set it; ChangeScene
// reads and clears it.
bool& InGameSceneManager::loseLastPlay() {
  return engine::App::Get().Context<AcrossScenes>().loseLastPlay;
}

InGameSceneManager::InGameSceneManager() = default;
InGameSceneManager::~InGameSceneManager() = default;

void InGameSceneManager::Awake() {
  Instance = this;
  placeholdersFather = &engine::CreateObject("PlaceholdersFather");
  engine::Log::Warning("Ingame Manager!!!");
  // The trajectory ghost and the balls roll through each other.
  engine::Physics2D::IgnoreLayerCollision(kBallLayer, kBallGhostLayer);
  engine::Physics2D::IgnoreLayerCollision(kBallGhostLayer, kBallGhostLayer);
  engine::Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer);
}

void InGameSceneManager::Start() {
  PlayMusic("InGame");
  StartRoutine(SetScene(), "SetScene");
}

void InGameSceneManager::OnDestroy() {
  // Clears the pointer only if it is still ours: when the next scene's manager has already
  // registered itself in Awake, a late destroy of this one must not erase it.
  if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- strokes and the hole

void InGameSceneManager::ShootTheBall() {
  strokes += 1;
  ReportPlayEvent(PlayEvent::Kind::Stroke);
}

void InGameSceneManager::EndOfStrokes() {
  // Set before the routine starts, so the restart two seconds later finds it and ChangeScene shows
  // no interstitial.
  loseLastPlay() = true;
  engine::Vector2 at = Ball::ball != nullptr ? Ball::ball->position() : engine::Vector2{};
  ReportPlayEvent(PlayEvent::Kind::EndOfStrokes, at);
  StartRoutine(EndOfStrokesRoutine(), "EndOfStrokes");
}

engine::Routine InGameSceneManager::EndOfStrokesRoutine() {
  co_await engine::Seconds(2);
  RestartScene();
}

void InGameSceneManager::BallInTheHole(engine::Vector2 position, bool isRemote) {
  StartRoutine(BallInTheHoleRoutine(position, isRemote), "BallInTheHole");
}

bool InGameSceneManager::finishCountdownRunning() const {
  const PlaySeams::FinishCountdown& popup = Seams().finishCountdown;
  // A connected popup keeps its own count, so it is asked before the built-in routine's handle.
  if (popup.start && popup.counting) return popup.counting();
  return countdown_.running();
}

// Called once per arrival in a battle. The first arrival starts the countdown and gets false; a
// second one while it runs stops it and gets true, which tells the caller to finish the battle. If
// the local ball arrives at 0 s and the remote at 9 s, the second call cancels with 6 s left. If
// nobody else arrives, the expiry finishes the battle itself. Once timeFinished is set, further
// calls change nothing and return false.
bool InGameSceneManager::FinishCountdownRule() {
  if (timeFinished) return false;
  if (const PlaySeams::FinishCountdown& popup = Seams().finishCountdown;
      popup.start && popup.cancel && popup.counting) {
    if (popup.counting()) {
      popup.cancel();
      timeFinished = true;
      return true;
    }
    // The popup may still be counting when the scene is gone, so the callback holds a weak
    // reference and does nothing once the manager is destroyed.
    engine::Weak<InGameSceneManager> self(this);
    popup.start(static_cast<int>(kFinishCountdown), [self] {
      if (InGameSceneManager* scene = self.get()) {
        scene->FinishVersusModeLevel();
        scene->timeFinished = true;
      }
    });
    return false;
  }
  if (countdown_.running()) {
    StopRoutine(countdown_);
    countdown_ = {};
    // Remaining times passed to this hook are above 0, so -1 cannot be mistaken for one and marks
    // the end of the display.
    if (Seams().showFinishCountdown) Seams().showFinishCountdown(-1);
    timeFinished = true;
    return true;
  }
  // The handle is kept because the second arrival recognises a running countdown by it.
  countdown_ = StartRoutine(FinishCountdown(), "FinishCountdown");
  return false;
}

engine::Routine InGameSceneManager::FinishCountdown() {
  countdownLeft_ = kFinishCountdown;
  // The test comes before the display, so an overshoot is never shown: with 0.01 s left and a 0.02
  // s frame, the value drops to -0.01 and the loop ends.
  while (countdownLeft_ > 0) {
    if (Seams().showFinishCountdown)
      Seams().showFinishCountdown(static_cast<float>(countdownLeft_));
    co_await engine::NextFrame();
    countdownLeft_ -= engine::Time::deltaTime();
  }
  if (Seams().showFinishCountdown) Seams().showFinishCountdown(-1);
  FinishVersusModeLevel();
  timeFinished = true;
}

engine::Routine InGameSceneManager::BallInTheHoleRoutine(engine::Vector2 position, bool isRemote) {
  GameManagerGod* gm = Manager();
  const bool versus = gm != nullptr && gm->gameMode == GameModes::VersusMode;
  if (isRemote) {
    remoteHasCompleted = true;
    // The rule is applied before the wait, because it starts or stops the countdown at the moment
    // of arrival. Only its answer is carried across the second of delay.
    const bool finishNow = versus && FinishCountdownRule();
    co_await engine::Seconds(1);
    if (finishNow) FinishVersusModeLevel();
    co_return;
  }
  localHasCompleted = true;
  // True only when the remote ball has not arrived yet, so the local side was first.
  finishFirst = !remoteHasCompleted;
  bool callFinish = false;
  // A replayed hole must not start a countdown or close the match track again; the effects below
  // still play.
  if (!isReplay) {
    if (versus) callFinish = FinishCountdownRule();
    if (gm != nullptr &&
        (gm->gameMode == GameModes::VersusMode || gm->gameMode == GameModes::EditorMode) &&
        Seams().endMatchTrack)
      Seams().endMatchTrack();
  }
  ShowEffect(finalExplosion, position);
  ShowEffect(canvasFlashFx, position);
  ShakeEffect::ShakeScreen(ShakeEffect::kHole);
  co_await engine::Seconds(0.5);
  PlaySound("levelComplete");
  co_await engine::Seconds(1);
  // A replay shows the attempt again; it does not finish it again.
  if (!isReplay) WhatToDoToNextScene(callFinish);
}

// Test play is checked first, so it takes precedence over the game mode and saves no result. In a
// battle without callFinish nothing happens here, since the countdown will end the level.
void InGameSceneManager::WhatToDoToNextScene(bool callFinish) {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (gm->testingLevel) {
    const int32_t count = static_cast<int32_t>(gm->CurrentWorld().Levels.size());
    // With 3 levels, indexes 0 and 1 move on to the next one and index 2 returns to the editor.
    if (gm->playLevelSequnce && gm->currentLevelInSequence() < count - 1) {
      gm->currentLevelInSequence() += 1;
      LoadScene(kSceneName);
    } else {
      BackToEditor();
    }
    return;
  }
  if (gm->gameMode == GameModes::ExploreMode) {
    StartRoutine(MoveCameraFinishing(), "MoveCamera");
    // Must run before SaveSceneStats, which reads the performance record filled in here.
    CompletExploreLevel();
    // The result counts as soon as the level is done; the finish screen only shows it.
    SaveSceneStats();
    if (Seams().openFinishLevelScreen) Seams().openFinishLevelScreen();
    return;
  }
  if (gm->gameMode == GameModes::VersusMode && callFinish) FinishVersusModeLevel();
}

void InGameSceneManager::BackToEditor() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  // The editor and test play load the same scene, so the test flags have to be cleared before the
  // load.
  gm->testingLevel = false;
  gm->currentLevelInSequence() = 0;
  gm->playLevelSequnce = false;
  LoadScene(kSceneName);
}

void InGameSceneManager::CompletExploreLevel() {
  thisLevelPerformance.levelID = thisLevelData.id;
  thisLevelPerformance.levelState = static_cast<int32_t>(LevelState::Completed);
  // Reaching par exactly counts: with par 4, 4 strokes pass and 5 do not.
  thisLevelPerformance.gotPar = thisLevelData.par >= strokes;
  // A level without coins passes this goal, since 0 equals 0.
  thisLevelPerformance.collectedCoins = coinsInScene == collectedCoins;
  // Reported on each completion, not just the first, with the number of coins taken in this
  // attempt.
  ReportQuest(collectedCoins, QuestType::CollectStars);
}

void InGameSceneManager::FinishVersusModeLevel() {
  if (versusFinished_) return;  // the countdown and the last arrival may both ask
  versusFinished_ = true;
  if (Seams().stopOpponentReplay) Seams().stopOpponentReplay();
  StartRoutine(MoveCameraFinishing(), "MoveCamera");
  if (Seams().showFinishVersusScreen) Seams().showFinishVersusScreen();
}

void InGameSceneManager::SaveSceneStats() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (CommunityLevelToPlay() != nullptr) {
    SaveCommunityStats(*gm);
    return;
  }
  SavedLevelData* saved = gm->GetSavedLevelData(thisLevelData);
  // Built from the entry as it was before this attempt. The merge below has to come after it and
  // after the payment, otherwise goals reached for the first time would look already earned. A
  // missing entry counts as a blank one.
  levelResult = LevelResult{saved != nullptr ? *saved : SavedLevelData{}, thisLevelPerformance};
  PayLevelResult(*gm, *levelResult);
  if (saved != nullptr) {
    saved->levelState = static_cast<int32_t>(LevelState::Completed);
    // A goal once reached stays reached, even if this attempt missed it.
    saved->gotPar = saved->gotPar || thisLevelPerformance.gotPar;
    saved->collectedCoins = saved->collectedCoins || thisLevelPerformance.collectedCoins;
  }
  const auto& levels = gm->CurrentWorld().Levels;
  const int32_t last = gm->GetSequencedLevelCount(static_cast<int32_t>(levels.size()) - 1);
  if (gm->currentLevelInSequence() < last) {
    const int32_t next = gm->currentLevelInSequence() + 1;
    if (const LevelData* nextLevel = gm->GetSequencedLevelData(next)) {
      // Only a locked level is opened. Replaying an earlier level must not turn a completed next
      // one back to merely open.
      if (SavedLevelData* nextSaved = gm->GetSavedLevelData(*nextLevel);
          nextSaved != nullptr && nextSaved->levelState == static_cast<int32_t>(LevelState::Locked))
        nextSaved->levelState = static_cast<int32_t>(LevelState::Open);
    }
  } else {
    engine::Log::Warning("You complete this world!");
    if (SavedWorldData* world = gm->GetSavedWorldData(gm->CurrentWorldIndex())) {
      // Tested before the flag is set, so the world's completion is reported to analytics only the
      // first time.
      if (!world->comleted && Seams().analyticsCompleteWorld)
        Seams().analyticsCompleteWorld(gm->CurrentWorldIndex());
      world->comleted = true;
    }
  }
  gm->SavePlayerData();
}

// A Community world level opens nothing and counts for no world's progress or level quest; its
// goals pay the goal coins the first time each is reached, as on a built-in level, against its
// best result on this device.
void InGameSceneManager::SaveCommunityStats(GameManagerGod& gm) {
  // Read before KeepBest stores this attempt, so the comparison is with earlier results only.
  const community::Best best = community::BestOf(thisLevelData.id);
  levelResult = LevelResult{best.goals, thisLevelPerformance};
  gm.totalCoins() += levelResult->coinsEarned();
  if (!community::KeepBest(thisLevelData.id, thisLevelPerformance, strokes))
    engine::Log::Warning("The best result of community level {} was not stored", thisLevelData.id);
  gm.SavePlayerData();
}

void InGameSceneManager::PayLevelResult(GameManagerGod& gm, const LevelResult& result) {
  const int32_t level = gm.currentLevelInSequence();
  // Levels are indexed from 0 but quests count from 1, so index 0 is reported as level 1.
  if (result.firstCompletion()) ReportQuest(level + 1, QuestType::CompleteLevel);
  if (Seams().analyticsLevelComplete)
    Seams().analyticsLevelComplete(level, strokes, maxStrokes, result.attempt.gotPar,
                                   result.attempt.collectedCoins, collectedCoins,
                                   !gm.HasCompletedTutorial(TutorialStep::EndSoloTraining));
  if (result.firstPlatinum()) ReportQuest(1, QuestType::PlatineLevels);
  gm.totalCoins() += result.coinsEarned();
}

// ---------------------------------------------------------------- effects

void InGameSceneManager::ShowEffect(engine::GameObject* fx, engine::Vector2 position) {
  if (fx == nullptr) return;
  fx->SetActive(true);
  engine::Vector3 at = fx->transform().position();
  // Only x and y follow the event; the effect keeps its own z and so its depth in the scene.
  fx->transform().SetPosition({position.x, position.y, at.z});
  if (auto* particles = fx->GetComponent<engine::ParticleEffect>()) particles->Play();
  if (auto* flash = fx->GetComponent<engine::ScreenFlash>()) flash->Flash();
}

void InGameSceneManager::SetCoinFx(engine::Vector2 position, bool isRemoteBall) {
  // The opponent's coins give no effect and no sound, and do not count for this player.
  if (isRemoteBall) return;
  if (!coinShineFx.empty()) {
    ShowEffect(coinShineFx[coinFxIndex_], position);
    // The effects are used in turn, so coins taken in quick succession do not restart the same
    // one. With 3 effects the order is 0, 1, 2, 0. The empty check also keeps the modulo from
    // dividing by zero.
    coinFxIndex_ = (coinFxIndex_ + 1) % coinShineFx.size();
  }
  collectedCoins += 1;
  PlaySound("coinCollected");
}

void InGameSceneManager::SetDustFx(engine::Vector2 position) {
  if (dustFx.empty()) return;
  ShowEffect(dustFx[dustFxIndex_], position);
  dustFxIndex_ = (dustFxIndex_ + 1) % dustFx.size();
}

void InGameSceneManager::SetWaterSplash(engine::Vector2 position) {
  if (waterSplash == nullptr) return;
  if (auto* particles = waterSplash->GetComponent<engine::ParticleEffect>()) {
    // The tint is set before ShowEffect starts the particles, so the splash has the played world's
    // colour from its first one.
    if (GameManagerGod* gm = Manager()) particles->tint = PlayedWorld(*gm).waterColor;
  }
  ShowEffect(waterSplash, position);
}

const WorldData& InGameSceneManager::PlayedWorld(GameManagerGod& gm) const {
  if (gm.gameMode == GameModes::VersusMode) {
    auto worlds = gm.Worlds();
    const int32_t w = gm.WorldIndexToPlayVersusLevel;
    // An index outside the list falls through to the current world: with 5 worlds, 0 to 4 are
    // accepted, while -1 and 5 are not.
    if (w >= 0 && w < static_cast<int32_t>(worlds.size())) return *worlds[static_cast<size_t>(w)];
  }
  return gm.CurrentWorld();
}

// ---------------------------------------------------------------- power-ups

namespace {
void PublishPowerupUsed(Powerup powerup) {
  PlayEvent event;
  event.kind = PlayEvent::Kind::PowerupUsed;
  event.powerup = powerup;
  PublishPlayEvent(std::move(event));
}
}  // namespace

void InGameSceneManager::UsePowerUpRewinder() {
  GameManagerGod* gm = Manager();
  Ball* ball = Ball::ball;
  if (gm == nullptr || ball == nullptr) return;
  // Everything is checked before anything is spent. At least one stroke is needed, because one is
  // taken back below and the count must not go negative.
  if (gm->totalPowerupRewinder() < 1 || strokes <= 0 || ball->usedRewinder) return;
  // After the hole the stroke count belongs to the result, so it can no longer be lowered.
  if (ball->ballState == Ball::BallState::IntoHole) return;
  strokes -= 1;
  gm->totalPowerupRewinder() -= 1;
  ball->PowerupRewinder();
  PublishPowerupUsed(Powerup::Rewinder);
  PlaySound("powerup");
  ReportQuest(1, QuestType::UsePowerUp);
  if (Seams().analyticsUsePowerUp)
    Seams().analyticsUsePowerUp(PowerupName(Powerup::Rewinder), gm->currentLevelInSequence());
  gm->SavePlayerData();
}

void InGameSceneManager::UsePowerUpTrajectory() {
  GameManagerGod* gm = Manager();
  Ball* ball = Ball::ball;
  if (gm == nullptr || ball == nullptr) return;
  // An already active trajectory is refused, so a second press does not use up another charge.
  if (gm->totalPowerupTrajectory() < 1 || ball->powerupBallTrajectory) return;
  ball->ActiveTrajectoryPowerUp();
  gm->totalPowerupTrajectory() -= 1;
  PublishPowerupUsed(Powerup::Trajectory);
  PlaySound("powerup");
  ReportQuest(1, QuestType::UsePowerUp);
  if (Seams().analyticsUsePowerUp)
    Seams().analyticsUsePowerUp(PowerupName(Powerup::Trajectory), gm->currentLevelInSequence());
  // Saved at once, so the spent charge is stored even if the level is never finished.
  gm->SavePlayerData();
}

// ---------------------------------------------------------------- buttons

void InGameSceneManager::PauseGame() {
  ReportPlayEvent(PlayEvent::Kind::Paused);
  PlaySound("confirmInteraction");
  engine::Time::SetTimeScale(0);
}

void InGameSceneManager::ResumeGame() {
  ReportPlayEvent(PlayEvent::Kind::Resumed);
  engine::Time::SetTimeScale(1);
  PlaySound("confirmInteraction");
}

void InGameSceneManager::SetGameFast() {
  engine::Time::SetTimeScale(10);
  isGameFast = true;
}

void InGameSceneManager::CancelGameFast() {
  engine::Time::SetTimeScale(1);
  isGameFast = false;
}

void InGameSceneManager::RestartScene() {
  // The time scale is global, so without this a restart from the pause menu or from fast play
  // would carry its speed into the new scene.
  engine::Time::SetTimeScale(1);
  LoadScene(kSceneName);
}

void InGameSceneManager::RestartSceneWithoutAds() {
  loseLastPlay() = true;
  RestartScene();
}

void InGameSceneManager::Home() {
  engine::Time::SetTimeScale(1);
  // The destination is left with the manager, and the loading scene is loaded in its place.
  if (GameManagerGod* gm = Manager()) gm->sceneToLoad = "InitialScene";
  PlaySound("confirmInteraction");
  LoadScene("LoadingScene");
}

void InGameSceneManager::NextScene() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  // A Community world level has no next one: back to the list.
  if (CommunityLevelToPlay() != nullptr) {
    Home();
    return;
  }
  const auto& levels = gm->CurrentWorld().Levels;
  const int32_t last = gm->GetSequencedLevelCount(static_cast<int32_t>(levels.size()) - 1);
  if (gm->currentLevelInSequence() < last) {
    // The scene is the same for each level; only the index moved here makes the reload show
    // another one. At the last index the world advances instead and the player goes home.
    gm->currentLevelInSequence() += 1;
    RestartScene();
  } else {
    gm->CurrentWorldIndex(gm->CurrentWorldIndex() + 1);
    Home();
  }
}

void InGameSceneManager::ViewReplay() {
  // Set before the routine starts, so the replayed ball's arrival is already treated as a replay.
  isReplay = true;
  StartRoutine(ReplayRoutine(), "Replay");
}

void InGameSceneManager::StopReplay() {
  const bool showing = Seams().attemptReplayShowing && Seams().attemptReplayShowing();
  // Stopping only ends the showing. ReplayRoutine is waiting for that, and then restores the
  // result and reopens the finish screen.
  if (showing && Seams().stopAttemptReplay) Seams().stopAttemptReplay();
}

engine::Routine InGameSceneManager::ReplayRoutine() {
  // The result of the attempt stands; the replay's coins do not count again.
  const int32_t coins = coinsInScene;
  // Both counts are set aside because the rebuilt level and the replayed ball can change them;
  // they are put back before the result is shown again.
  const int32_t collected = collectedCoins;
  ClearLevel();
  if (Seams().hideFinishLevelScreen) Seams().hideFinishLevelScreen();
  BuildLevel(thisLevelData, false);
  PublishBanner(maxStrokes);
  PlaySound("gameStart");
  co_await engine::NextFrame();  // the new ball starts
  // Without a ball or a replay hook the showing is skipped and the finish screen simply returns.
  if (Ball::ball != nullptr && Seams().showAttemptReplay) {
    Seams().showAttemptReplay(*Ball::ball);
    co_await engine::While(
        [] { return Seams().attemptReplayShowing && Seams().attemptReplayShowing(); });
  }
  coinsInScene = coins;
  collectedCoins = collected;
  // The result was counted when the level was done: shown again, it earns nothing new.
  if (GameManagerGod* gm = Manager(); gm != nullptr && CommunityLevelToPlay() != nullptr) {
    levelResult = LevelResult{community::BestOf(thisLevelData.id).goals, thisLevelPerformance};
  } else if (gm != nullptr) {
    const SavedLevelData* saved = gm->GetSavedLevelData(thisLevelData);
    levelResult = LevelResult{saved != nullptr ? *saved : SavedLevelData{}, thisLevelPerformance};
  }
  if (Seams().openFinishLevelScreen) Seams().openFinishLevelScreen();
  isReplay = false;
}

// ---------------------------------------------------------------- scene changes

void InGameSceneManager::LoadScene(const std::string& levelName) {
  StartRoutine(ChangeScene(levelName), "ChangeScene");
}

// The name is taken by value because the routine outlives the call: a reference could dangle after
// the first suspension.
engine::Routine InGameSceneManager::ChangeScene(std::string levelName) {
  std::shared_ptr<engine::AsyncOperation> op = engine::App::Get().LoadSceneAsync(levelName);
  bool& lost = loseLastPlay();
  if (!lost) {
    if (GameManagerGod* gm = Manager()) {
      // Interstitials start once at least two battles have been played. Outside battles the hook
      // is then called on each change not marked as lost; in battles only during a winning streak.
      if (gm->playerData.battlesPlayed > 1 && gm->isUnlockedInterstitial() &&
          Seams().showInterstitial) {
        if (gm->gameMode != GameModes::VersusMode)
          Seams().showInterstitial("ExploreMode");
        else if (gm->winSequence() > 0)
          Seams().showInterstitial("VersusMode");
      }
    }
  }
  // Cleared on each change, so a lost attempt suppresses the interstitial for one scene change
  // only.
  lost = false;
  // g++ 12 destroys a lambda given in the co_await expression itself twice, so one that owns
  // something (the operation's shared pointer) is made into a named awaiter first.
  auto loaded = engine::Until([op] { return op->isDone; });
  co_await loaded;
}

}  // namespace golf
