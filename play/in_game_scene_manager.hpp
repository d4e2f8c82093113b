#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_modes.hpp"
#include "core/level_data.hpp"
#include "core/save_data.hpp"
#include "engine/anim/curve.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/signal.hpp"
#include "play/level_result.hpp"

namespace engine {
class Tilemap;
}

namespace golf {

class Ball;
class GameManagerGod;
struct WorldData;

// The in-game scene's controller: which level to show and how (solo, test play, editor,
// battle), building it from its record, the camera, and the attempt from the first stroke to
// the result.
class InGameSceneManager : public engine::Component,
                           public engine::SingleInstance<InGameSceneManager> {
 public:
  static constexpr float kCameraHalfHeight = 11.7f;
  // The screen the camera draws on, in canvas units.
  static constexpr float kScreenWidth = 1080;
  static constexpr float kScreenHeight = 1920;
  // Around the floor, the framed course shows this much of its walls (world units).
  static constexpr float kCourseRim = 1;
  static constexpr float kCameraZ = -10;
  static constexpr int32_t kVersusMaxStrokes = 1000;
  static constexpr double kFinishCountdown = 15;
  static constexpr const char* kRemoteSuffix = "-Remote";
  static constexpr const char* kSceneName = "InGameScene";

  // Scene content, set by the scene's template.
  engine::Tilemap* tileMap = nullptr;
  engine::Tilemap* tileMapOpponent = nullptr;  // its x position is the opponent copy's offset
  std::vector<engine::Prefab> objectsToInstatiate;
  engine::Prefab water;
  engine::Prefab sandTile;
  engine::Prefab sandFather;
  engine::Transform* cameraTransform = nullptr;
  engine::AnimationCurve curve;
  engine::GameObject* canvasFlashFx = nullptr;
  engine::GameObject* finalExplosion = nullptr;
  std::vector<engine::GameObject*> coinShineFx;
  std::vector<engine::GameObject*> dustFx;
  engine::GameObject* waterSplash = nullptr;

  // The part of the screen the course is framed in (canvas units, origin bottom-left, y up):
  // the in-game display sets it to the band between its top bar and its bottom buttons when a
  // mode's display opens, before the level is built. The whole screen by default.
  engine::Rect courseView{0, 0, kScreenWidth, kScreenHeight};

  // Built at scene creation; every level object is a child of it.
  engine::GameObject* placeholdersFather = nullptr;

  // The attempt.
  LevelData thisLevelData;
  int32_t maxStrokes = 0;
  int32_t strokes = 0;
  int32_t coinsInScene = 0;
  int32_t collectedCoins = 0;
  SavedLevelData thisLevelPerformance;
  int32_t oponentStrokes = 0;
  bool finishFirst = false;
  bool localHasCompleted = false;
  bool remoteHasCompleted = false;
  bool timeFinished = false;
  bool isReplay = false;
  bool isGameFast = false;
  // The result of a completed solo level as SaveSceneStats counted it, for the finish screen.
  std::optional<LevelResult> levelResult;
  // The next scene change follows a lost or abandoned attempt: no interstitial for it. Kept by
  // the running game across scene loads.
  static bool& loseLastPlay();

  // Fires once the scene is set.
  engine::Signal<> onScreneCreated;

  InGameSceneManager();
  ~InGameSceneManager() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Level construction.
  engine::Routine SetScene();
  void BuildLevel(const LevelData& loadedLevel, bool isOpponent);
  void SetLevelMaxStrokes();
  void UpdateCamera(float minX, float minY, float maxX, float maxY);
  // Places the camera of play on the floor whose cell centres span min..max: the floor and
  // kCourseRim of its walls inside courseView, at the usual zoom (half-height 11.7) when the
  // course fits it and zoomed out just enough when not. Without floor, as UpdateCamera.
  void FrameCourse(float minX, float minY, float maxX, float maxY);
  // The camera's half-height and position FrameCourse chooses for a floor and a view.
  struct CameraFrame {
    float halfHeight = kCameraHalfHeight;
    engine::Vector2 position;
  };
  static CameraFrame FrameFor(float minX, float minY, float maxX, float maxY,
                              const engine::Rect& view);
  engine::Routine MoveCameraOpening();
  engine::Routine MoveCameraFinishing();
  void ClearLevel();
  // The offset of the opponent's copy.
  float OpponentOffset() const;
  // True once SetScene has built the level and the opening camera move has ended.
  bool sceneReady() const { return sceneReady_; }
  bool cameraMoving() const { return cameraMoving_; }

  // Strokes and the hole.
  void ShootTheBall();
  void EndOfStrokes();
  void BallInTheHole(engine::Vector2 position, bool isRemote);

  // Effects.
  void SetCoinFx(engine::Vector2 position, bool isRemoteBall);
  void SetDustFx(engine::Vector2 position);
  void SetWaterSplash(engine::Vector2 position);

  // Power-ups.
  void UsePowerUpRewinder();
  void UsePowerUpTrajectory();

  // Buttons.
  void PauseGame();
  void ResumeGame();
  void SetGameFast();
  void CancelGameFast();
  void RestartScene();
  void RestartSceneWithoutAds();
  void Home();
  void NextScene();
  void ViewReplay();
  void StopReplay();

  // What comes after the hole.
  void WhatToDoToNextScene(bool callFinish);
  void BackToEditor();
  void CompletExploreLevel();
  void FinishVersusModeLevel();
  // Counts the completed attempt into the player's record and saves it: the level's entry
  // (never worse than before), the goal coins and quests (LevelResult), the next level opened
  // or the world completed. Counting the same attempt again earns nothing more.
  void SaveSceneStats();

  engine::Routine ChangeScene(std::string levelName);
  // Starts ChangeScene as a routine of this manager.
  void LoadScene(const std::string& levelName);

  // The battle's 15-second countdown after the first side holes out.
  bool finishCountdownRunning() const;

 private:
  // SetScene's steps: the tutorial's opening lessons, the level of each mode, the closing.
  bool WaitsForTutorial(GameManagerGod& gm) const;
  engine::Routine RunTutorialOpening(GameManagerGod& gm, bool& leavesScene);
  bool SetModeScene(GameManagerGod& gm);
  bool SetSoloLevel(GameManagerGod& gm);
  bool SetBattleLevels(GameManagerGod& gm);
  void SetEditorScene(GameManagerGod& gm);
  void SetTestLevel(GameManagerGod& gm, const LevelData* underTest);
  void CloseSceneSetUp(GameManagerGod& gm);
  const LevelData* BattleLevel(GameManagerGod& gm) const;
  void PublishOpening(GameModes mode);
  void PublishBanner(int32_t strokesShown);
  // What the level's result earns beyond its saved entry: quests, analytics, goal coins.
  void PayLevelResult(GameManagerGod& gm, const LevelResult& result);
  void SaveCommunityStats(GameManagerGod& gm);

  engine::Routine BallInTheHoleRoutine(engine::Vector2 position, bool isRemote);
  engine::Routine EndOfStrokesRoutine();
  engine::Routine ReplayRoutine();
  engine::Routine FinishCountdown();
  // Returns true when the battle finishes now.
  bool FinishCountdownRule();
  engine::Routine MoveCamera(engine::Vector3 start, engine::Vector3 end);
  void PaintLevel(const LevelData& level, engine::Tilemap& map, float offset,
                  const std::string& suffix, engine::GameObject& sandContainer, float bounds[4]);
  void PlaceObjects(const LevelData& level, float offset, const std::string& suffix);
  void ShowEffect(engine::GameObject* fx, engine::Vector2 position);
  // The world whose course is played: the battle's world in battles, else the current one.
  const WorldData& PlayedWorld(GameManagerGod& gm) const;

  size_t coinFxIndex_ = 0;
  size_t dustFxIndex_ = 0;
  bool sceneReady_ = false;
  bool cameraMoving_ = false;
  bool versusFinished_ = false;
  engine::RoutineHandle countdown_;
  double countdownLeft_ = 0;
};

}  // namespace golf
