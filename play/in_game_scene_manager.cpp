#include "play/in_game_scene_manager.hpp"

#include <algorithm>
#include <memory>

#include "core/game_manager_god.hpp"
#include "core/quest_type.hpp"
#include "core/tutorial_step.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_events.hpp"
#include "play/play_layers.hpp"
#include "play/play_seams.hpp"
#include "play/powerup.hpp"
#include "play/shake_effect.hpp"
#include "play/space_backdrop.hpp"

namespace golf {

namespace {

constexpr float kOpeningStartX = -15;
constexpr float kFinishingEndX = 30;
constexpr float kCameraSpeed = 3;  // the camera moves take a third of a second
constexpr float kBackgroundFast = 50;
constexpr float kBackgroundSlowing = 5;
constexpr float kBackgroundRest = 0.5f;

GameManagerGod* Manager() { return GameManagerGod::Instance; }

// What the in-game scene keeps for the running game across its own loads.
struct AcrossScenes {
  bool loseLastPlay = false;
};

void SetBackgroundSpeed(float speed) {
  if (Seams().setBackgroundSpeed)
    Seams().setBackgroundSpeed(speed);
  else if (SpaceBackdrop::Instance != nullptr)
    SpaceBackdrop::Instance->scrollSpeed = speed;
}

}  // namespace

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
  if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------- level construction

engine::Routine InGameSceneManager::SetScene() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) {
    engine::Log::Error("The in-game scene needs a game manager; nothing is built");
    co_return;
  }
  if (gm->gameMode == GameModes::ExploreMode && WaitsForTutorial(*gm)) {
    bool leavesScene = false;
    co_await RunTutorialOpening(*gm, leavesScene);
    if (leavesScene) co_return;
  }
  if (!SetModeScene(*gm)) co_return;
  CloseSceneSetUp(*gm);
}

// The wait is for the tutorial's overlay; with no overlay there is nobody to end it.
bool InGameSceneManager::WaitsForTutorial(GameManagerGod& gm) const {
  return gm.currentTutorialStep().has_value() && Seams().tutorialOverlay;
}

engine::Routine InGameSceneManager::RunTutorialOpening(GameManagerGod& gm, bool& leavesScene) {
  engine::Instantiate(Seams().tutorialOverlay, "TutorialOverlay");
  engine::Log::Warning("Waiting select character!");
  GameManagerGod* manager = &gm;
  co_await engine::While(
      [manager] { return manager->currentTutorialStep() == TutorialStep::ChooseAvatar; });
  auto step = gm.currentTutorialStep();
  if ((step == TutorialStep::EndSoloTraining || step == TutorialStep::VersusMode) &&
      gm.currentLevelInSequence() == 4) {
    co_await engine::While(
        [manager] { return manager->currentTutorialStep() == TutorialStep::EndSoloTraining; });
    co_await engine::While(
        [manager] { return manager->currentTutorialStep() == TutorialStep::VersusMode; });
    co_await engine::Seconds(3);
    // The tutorial takes the player to another scene; this level is not built.
    leavesScene = true;
  }
}

// Builds what the game mode shows; false when there is nothing to build.
bool InGameSceneManager::SetModeScene(GameManagerGod& gm) {
  switch (gm.gameMode) {
    case GameModes::ExploreMode: return SetSoloLevel(gm);
    case GameModes::VersusMode: return SetBattleLevels(gm);
    case GameModes::EditorMode: SetEditorScene(gm); return true;
  }
  return true;
}

bool InGameSceneManager::SetSoloLevel(GameManagerGod& gm) {
  strokes = 0;
  coinsInScene = 0;
  collectedCoins = 0;
  PublishOpening(GameModes::ExploreMode);
  const LevelData* level = gm.GetSequencedLevelData(gm.currentLevelInSequence());
  if (level == nullptr) {
    engine::Log::Error("No level {} in the current world; nothing is built",
                       gm.currentLevelInSequence());
    return false;
  }
  thisLevelData = *level;
  SetLevelMaxStrokes();
  BuildLevel(thisLevelData, false);
  StartRoutine(MoveCameraOpening(), "MoveCamera");
  PublishBanner(thisLevelData.strokes);
  PlaySound("gameStart");
  return true;
}

// The battle's level: the tutorial's for the first two battles, else the chosen one.
const LevelData* InGameSceneManager::BattleLevel(GameManagerGod& gm) const {
  if (gm.playerData.battlesPlayed < 2) return &gm.tutorialVersusLevelData;
  auto worlds = gm.Worlds();
  const int32_t w = gm.WorldIndexToPlayVersusLevel;
  if (w < 0 || w >= static_cast<int32_t>(worlds.size())) return nullptr;
  const auto& levels = worlds[static_cast<size_t>(w)]->Levels;
  const int32_t l = gm.currentLevelRelative;
  if (l < 0 || l >= static_cast<int32_t>(levels.size())) return nullptr;
  return &levels[static_cast<size_t>(l)];
}

bool InGameSceneManager::SetBattleLevels(GameManagerGod& gm) {
  timeFinished = false;
  strokes = 0;
  PublishOpening(GameModes::VersusMode);
  const LevelData* level = BattleLevel(gm);
  if (level == nullptr) {
    engine::Log::Error("No battle level {} in versus world {}; nothing is built",
                       gm.currentLevelRelative, gm.WorldIndexToPlayVersusLevel);
    return false;
  }
  thisLevelData = *level;
  SetLevelMaxStrokes();
  BuildLevel(thisLevelData, false);
  BuildLevel(thisLevelData, true);
  StartRoutine(MoveCameraOpening(), "MoveCamera");
  PlaySound("gameStart");
  return true;
}

void InGameSceneManager::SetEditorScene(GameManagerGod& gm) {
  const LevelData* underTest = Seams().levelTestData ? Seams().levelTestData() : nullptr;
  if (gm.testingLevel) {
    SetTestLevel(gm, underTest);
    return;
  }
  if (Seams().setEditorMode) Seams().setEditorMode();
  if (underTest != nullptr && underTest->mapWidth != 0) {
    thisLevelData = *underTest;
    BuildLevel(thisLevelData, false);
  } else if (Seams().okClearMap) {
    Seams().okClearMap();
  }
}

// The editor's test play: the level under edit, or the world's levels in turn.
void InGameSceneManager::SetTestLevel(GameManagerGod& gm, const LevelData* underTest) {
  static const LevelData kEmptyLevel;
  PublishOpening(GameModes::EditorMode);
  const LevelData* level = underTest;
  if (gm.playLevelSequnce) {
    const auto& levels = gm.CurrentWorld().Levels;
    const int32_t i = gm.currentLevelInSequence();
    level = i >= 0 && i < static_cast<int32_t>(levels.size()) ? &levels[static_cast<size_t>(i)]
                                                              : nullptr;
  }
  thisLevelData = level != nullptr ? *level : kEmptyLevel;
  strokes = 0;
  SetLevelMaxStrokes();
  BuildLevel(thisLevelData, false);
  StartRoutine(MoveCameraOpening(), "MoveCamera");
  PublishBanner(maxStrokes);
}

void InGameSceneManager::CloseSceneSetUp(GameManagerGod& gm) {
  sceneReady_ = true;
  if (onScreneCreated.hasSubscribers()) onScreneCreated.Publish();
  if ((gm.gameMode == GameModes::VersusMode || gm.gameMode == GameModes::EditorMode) &&
      Seams().resetMatch)
    Seams().resetMatch();
}

void InGameSceneManager::PublishOpening(GameModes mode) {
  PlayEvent event;
  event.kind = PlayEvent::Kind::Opening;
  event.mode = mode;
  PublishPlayEvent(std::move(event));
}

void InGameSceneManager::PublishBanner(int32_t strokesShown) {
  PlayEvent event;
  event.kind = PlayEvent::Kind::Banner;
  event.levelName = thisLevelData.name;
  event.strokes = strokesShown;
  event.par = thisLevelData.par;
  PublishPlayEvent(std::move(event));
}

void InGameSceneManager::SetLevelMaxStrokes() {
  maxStrokes = thisLevelData.strokes;
  if (Manager() != nullptr && Manager()->gameMode == GameModes::VersusMode)
    maxStrokes = kVersusMaxStrokes;
}

float InGameSceneManager::OpponentOffset() const {
  return tileMapOpponent != nullptr ? tileMapOpponent->transform().position().x : 0.0f;
}

void InGameSceneManager::PaintLevel(const LevelData& level, engine::Tilemap& map, float offset,
                                    const std::string& suffix, engine::GameObject& sandContainer,
                                    float bounds[4]) {
  const int32_t w = level.mapWidth;
  const int32_t h = level.mapHeight;
  map.ClearAllTiles();
  for (int32_t x = -2; x <= w + 1; ++x) {
    for (int32_t y = -2; y <= h + 1; ++y) {
      if (x == -2 || x == w + 1 || y == -2 || y == h + 1) {
        map.SetTile(x, y, 0, 0);
        continue;
      }
      if (x == -1 || x == w || y == -1 || y == h) {
        map.SetTile(x, y, 0, engine::TileWord::kBorderBrush);
        continue;
      }
      const uint32_t word = level.TileAt(x, y);
      map.SetTile(x, y, engine::TileWord::Tile(word), engine::TileWord::Brush(word),
                  engine::TileWord::Flags(word));
      const engine::Vector3 centre{offset + x + 0.5f, y + 0.5f, 0};
      switch (engine::TileWord::Brush(word)) {
        case engine::TileWord::kSandBrush:
          if (sandTile) engine::Instantiate(sandTile, "Sand", &sandContainer.transform(), centre);
          break;
        case engine::TileWord::kWaterBrush:
          if (water) {
            auto& patch =
                engine::Instantiate(water, "Water", &placeholdersFather->transform(), centre);
            patch.tag += suffix;
          }
          break;
        case engine::TileWord::kFloorBrush:
          bounds[0] = std::min(bounds[0], static_cast<float>(x));
          bounds[1] = std::min(bounds[1], static_cast<float>(y));
          bounds[2] = std::max(bounds[2], static_cast<float>(x));
          bounds[3] = std::max(bounds[3], static_cast<float>(y));
          break;
        default: break;
      }
    }
  }
  map.Rebuild();
}

void InGameSceneManager::PlaceObjects(const LevelData& level, float offset,
                                      const std::string& suffix) {
  GameManagerGod* gm = Manager();
  const bool inPlay = gm == nullptr || gm->gameMode != GameModes::EditorMode || gm->testingLevel;
  for (const ObjectData& data : level.objectsData) {
    const ObjectKind* kind = FindObjectKind(data._id);
    const std::string name = kind != nullptr ? std::string(kind->name) : "Object";
    if (inPlay) {
      const bool known = data._id >= 0 &&
                         data._id < static_cast<int32_t>(objectsToInstatiate.size()) &&
                         objectsToInstatiate[static_cast<size_t>(data._id)];
      if (!known) {
        engine::Log::Warning("Level \"{}\": object kind {} is not known here and is left out",
                             level.name, data._id);
        continue;
      }
      engine::GameObject& object =
          engine::Instantiate(objectsToInstatiate[static_cast<size_t>(data._id)], name,
                              &placeholdersFather->transform());
      if (auto* base = object.GetComponent<BaseObject>()) base->SetObjectState(data);
      object.tag += suffix;
      engine::Vector3 at = object.transform().position();
      object.transform().SetPosition({at.x + offset, at.y, at.z});
    } else {
      engine::Prefab placeholder =
          Seams().editorPlaceholder ? Seams().editorPlaceholder(data._id) : engine::Prefab{};
      if (!placeholder) {
        engine::Log::Warning("No editor placeholder for object kind {}", data._id);
        continue;
      }
      engine::Instantiate(placeholder, name, &placeholdersFather->transform());
      // The placeholder takes its record through its own component (the editor's side).
      if (Seams().setPlaceholderData && placeholdersFather->transform().childCount() > 0) {
        auto* last = placeholdersFather->transform().GetChild(
            placeholdersFather->transform().childCount() - 1);
        Seams().setPlaceholderData(last->gameObject(), data);
      }
    }
  }
}

void InGameSceneManager::BuildLevel(const LevelData& loadedLevel, bool isOpponent) {
  engine::Tilemap* map = isOpponent ? tileMapOpponent : tileMap;
  if (map == nullptr) {
    engine::Log::Error("The in-game scene has no {} tilemap", isOpponent ? "opponent" : "player");
    return;
  }
  const float offset = isOpponent ? OpponentOffset() : 0.0f;
  const std::string suffix = isOpponent ? kRemoteSuffix : "";

  engine::GameObject& sand =
      sandFather ? engine::Instantiate(sandFather, "SandFather", &placeholdersFather->transform())
                 : engine::CreateObject("SandFather", &placeholdersFather->transform());
  sand.transform().SetPosition({0, 0, 0});
  sand.tag += suffix;

  if (GameManagerGod* gm = Manager()) {
    // A battle's course wears its own world's look.
    const WorldData* world = &gm->CurrentWorld();
    if (gm->gameMode == GameModes::VersusMode) {
      auto worlds = gm->Worlds();
      const int32_t w = gm->WorldIndexToPlayVersusLevel;
      if (w >= 0 && w < static_cast<int32_t>(worlds.size())) world = worlds[static_cast<size_t>(w)];
    }
    if (!world->tileset.empty()) map->SetTileSet(engine::TileSet::Shared(world->tileset));
  }

  float bounds[4] = {100, 100, 0, 0};  // min x, min y, max x, max y of the floor
  PaintLevel(loadedLevel, *map, offset, suffix, sand, bounds);
  PlaceObjects(loadedLevel, offset, suffix);

  GameManagerGod* gm = Manager();
  if (isOpponent) {
    engine::GameObject* remote = engine::FindWithTag(std::string("Ball") + kRemoteSuffix);
    Ball* remoteBallObject = remote != nullptr ? remote->GetComponent<Ball>() : nullptr;
    if (remoteBallObject != nullptr && Seams().showOpponentReplay)
      Seams().showOpponentReplay(*remoteBallObject,
                                 gm != nullptr ? gm->botMatchTrackingData : nullptr, offset);
    return;
  }
  const bool inPlay = gm == nullptr || gm->gameMode != GameModes::EditorMode || gm->testingLevel;
  if (inPlay)
    UpdateCamera(bounds[0] + 0.5f, bounds[1] + 0.5f, bounds[2] + 0.5f, bounds[3] + 0.5f);
  else
    UpdateCamera(0, 0, static_cast<float>(loadedLevel.mapWidth),
                 static_cast<float>(loadedLevel.mapHeight));
}

void InGameSceneManager::UpdateCamera(float minX, float minY, float maxX, float maxY) {
  if (cameraTransform == nullptr) return;
  if (auto* camera = cameraTransform->gameObject().GetComponent<engine::Camera>())
    camera->orthographicSize = kCameraHalfHeight;
  cameraTransform->localPosition = {(maxX - minX) * 0.5f + minX, (maxY - minY) * 0.5f + minY,
                                    kCameraZ};
}

engine::Routine InGameSceneManager::MoveCamera(engine::Vector3 start, engine::Vector3 end) {
  cameraMoving_ = true;
  SetBackgroundSpeed(kBackgroundFast);
  cameraTransform->localPosition = start;
  float t = 0;
  for (;;) {
    if (t >= 1) break;
    t += engine::Time::deltaTime() * kCameraSpeed;
    const float k = curve.length() > 0 ? curve.Evaluate(t) : std::min(t, 1.0f);
    cameraTransform->localPosition = start + (end - start) * k;
    SetBackgroundSpeed(kBackgroundFast + (kBackgroundSlowing - kBackgroundFast) * k);
    co_await engine::NextFrame();
  }
  SetBackgroundSpeed(kBackgroundRest);
  cameraMoving_ = false;
}

engine::Routine InGameSceneManager::MoveCameraOpening() {
  if (cameraTransform == nullptr) co_return;
  engine::Vector3 end = cameraTransform->localPosition;
  end.z = kCameraZ;
  co_await MoveCamera({kOpeningStartX, end.y, kCameraZ}, end);
}

engine::Routine InGameSceneManager::MoveCameraFinishing() {
  if (cameraTransform == nullptr) co_return;
  engine::Vector3 start = cameraTransform->localPosition;
  co_await MoveCamera(start, {kFinishingEndX, start.y, kCameraZ});
}

void InGameSceneManager::ClearLevel() {
  if (placeholdersFather == nullptr) return;
  for (engine::Transform* child : placeholdersFather->transform().children())
    engine::Destroy(child->gameObject());
}

// ---------------------------------------------------------------- strokes and the hole

void InGameSceneManager::ShootTheBall() {
  strokes += 1;
  ReportPlayEvent(PlayEvent::Kind::Stroke);
}

void InGameSceneManager::EndOfStrokes() {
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

bool InGameSceneManager::finishCountdownRunning() const { return countdown_.running(); }

bool InGameSceneManager::FinishCountdownRule() {
  if (timeFinished) return false;
  if (countdown_.running()) {
    StopRoutine(countdown_);
    countdown_ = {};
    if (Seams().showFinishCountdown) Seams().showFinishCountdown(-1);
    timeFinished = true;
    return true;
  }
  countdown_ = StartRoutine(FinishCountdown(), "FinishCountdown");
  return false;
}

engine::Routine InGameSceneManager::FinishCountdown() {
  countdownLeft_ = kFinishCountdown;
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
    const bool finishNow = versus && FinishCountdownRule();
    co_await engine::Seconds(1);
    if (finishNow) FinishVersusModeLevel();
    co_return;
  }
  localHasCompleted = true;
  finishFirst = !remoteHasCompleted;
  bool callFinish = false;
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

void InGameSceneManager::WhatToDoToNextScene(bool callFinish) {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  if (gm->testingLevel) {
    const int32_t count = static_cast<int32_t>(gm->CurrentWorld().Levels.size());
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
  gm->testingLevel = false;
  gm->currentLevelInSequence() = 0;
  gm->playLevelSequnce = false;
  LoadScene(kSceneName);
}

void InGameSceneManager::CompletExploreLevel() {
  thisLevelPerformance.levelID = thisLevelData.id;
  thisLevelPerformance.levelState = static_cast<int32_t>(LevelState::Completed);
  thisLevelPerformance.gotPar = thisLevelData.par >= strokes;
  thisLevelPerformance.collectedCoins = coinsInScene == collectedCoins;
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
  SavedLevelData* saved = gm->GetSavedLevelData(thisLevelData);
  levelResult = LevelResult{saved != nullptr ? *saved : SavedLevelData{}, thisLevelPerformance};
  PayLevelResult(*gm, *levelResult);
  if (saved != nullptr) {
    saved->levelState = static_cast<int32_t>(LevelState::Completed);
    saved->gotPar = saved->gotPar || thisLevelPerformance.gotPar;
    saved->collectedCoins = saved->collectedCoins || thisLevelPerformance.collectedCoins;
  }
  const auto& levels = gm->CurrentWorld().Levels;
  const int32_t last = gm->GetSequencedLevelCount(static_cast<int32_t>(levels.size()) - 1);
  if (gm->currentLevelInSequence() < last) {
    const int32_t next = gm->currentLevelInSequence() + 1;
    if (const LevelData* nextLevel = gm->GetSequencedLevelData(next)) {
      if (SavedLevelData* nextSaved = gm->GetSavedLevelData(*nextLevel);
          nextSaved != nullptr && nextSaved->levelState == static_cast<int32_t>(LevelState::Locked))
        nextSaved->levelState = static_cast<int32_t>(LevelState::Open);
    }
  } else {
    engine::Log::Warning("You complete this world!");
    if (SavedWorldData* world = gm->GetSavedWorldData(gm->CurrentWorldIndex())) {
      if (!world->comleted && Seams().analyticsCompleteWorld)
        Seams().analyticsCompleteWorld(gm->CurrentWorldIndex());
      world->comleted = true;
    }
  }
  gm->SavePlayerData();
}

void InGameSceneManager::PayLevelResult(GameManagerGod& gm, const LevelResult& result) {
  const int32_t level = gm.currentLevelInSequence();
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
  fx->transform().SetPosition({position.x, position.y, at.z});
  if (auto* particles = fx->GetComponent<engine::ParticleEffect>()) particles->Play();
  if (auto* flash = fx->GetComponent<engine::ScreenFlash>()) flash->Flash();
}

void InGameSceneManager::SetCoinFx(engine::Vector2 position, bool isRemoteBall) {
  if (isRemoteBall) return;
  if (!coinShineFx.empty()) {
    ShowEffect(coinShineFx[coinFxIndex_], position);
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
    if (GameManagerGod* gm = Manager()) particles->tint = PlayedWorld(*gm).waterColor;
  }
  ShowEffect(waterSplash, position);
}

const WorldData& InGameSceneManager::PlayedWorld(GameManagerGod& gm) const {
  if (gm.gameMode == GameModes::VersusMode) {
    auto worlds = gm.Worlds();
    const int32_t w = gm.WorldIndexToPlayVersusLevel;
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
  if (gm->totalPowerupRewinder() < 1 || strokes <= 0 || ball->usedRewinder) return;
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
  if (gm->totalPowerupTrajectory() < 1 || ball->powerupBallTrajectory) return;
  ball->ActiveTrajectoryPowerUp();
  gm->totalPowerupTrajectory() -= 1;
  PublishPowerupUsed(Powerup::Trajectory);
  PlaySound("powerup");
  ReportQuest(1, QuestType::UsePowerUp);
  if (Seams().analyticsUsePowerUp)
    Seams().analyticsUsePowerUp(PowerupName(Powerup::Trajectory), gm->currentLevelInSequence());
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
  engine::Time::SetTimeScale(1);
  LoadScene(kSceneName);
}

void InGameSceneManager::RestartSceneWithoutAds() {
  loseLastPlay() = true;
  RestartScene();
}

void InGameSceneManager::Home() {
  engine::Time::SetTimeScale(1);
  if (GameManagerGod* gm = Manager()) gm->sceneToLoad = "InitialScene";
  PlaySound("confirmInteraction");
  LoadScene("LoadingScene");
}

void InGameSceneManager::NextScene() {
  GameManagerGod* gm = Manager();
  if (gm == nullptr) return;
  const auto& levels = gm->CurrentWorld().Levels;
  const int32_t last = gm->GetSequencedLevelCount(static_cast<int32_t>(levels.size()) - 1);
  if (gm->currentLevelInSequence() < last) {
    gm->currentLevelInSequence() += 1;
    RestartScene();
  } else {
    gm->CurrentWorldIndex(gm->CurrentWorldIndex() + 1);
    Home();
  }
}

void InGameSceneManager::ViewReplay() {
  isReplay = true;
  StartRoutine(ReplayRoutine(), "Replay");
}

void InGameSceneManager::StopReplay() {
  const bool showing = Seams().attemptReplayShowing && Seams().attemptReplayShowing();
  if (showing && Seams().stopAttemptReplay) Seams().stopAttemptReplay();
}

engine::Routine InGameSceneManager::ReplayRoutine() {
  // The result of the attempt stands; the replay's coins do not count again.
  const int32_t coins = coinsInScene;
  const int32_t collected = collectedCoins;
  ClearLevel();
  if (Seams().hideFinishLevelScreen) Seams().hideFinishLevelScreen();
  BuildLevel(thisLevelData, false);
  PublishBanner(maxStrokes);
  PlaySound("gameStart");
  co_await engine::NextFrame();  // the new ball starts
  if (Ball::ball != nullptr && Seams().showAttemptReplay) {
    Seams().showAttemptReplay(*Ball::ball);
    co_await engine::While(
        [] { return Seams().attemptReplayShowing && Seams().attemptReplayShowing(); });
  }
  coinsInScene = coins;
  collectedCoins = collected;
  // The result was counted when the level was done: shown again, it earns nothing new.
  if (GameManagerGod* gm = Manager()) {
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

engine::Routine InGameSceneManager::ChangeScene(std::string levelName) {
  std::shared_ptr<engine::AsyncOperation> op = engine::App::Get().LoadSceneAsync(levelName);
  bool& lost = loseLastPlay();
  if (!lost) {
    if (GameManagerGod* gm = Manager()) {
      if (gm->playerData.battlesPlayed > 1 && gm->isUnlockedInterstitial() &&
          Seams().showInterstitial) {
        if (gm->gameMode != GameModes::VersusMode)
          Seams().showInterstitial("ExploreMode");
        else if (gm->winSequence() > 0)
          Seams().showInterstitial("VersusMode");
      }
    }
  }
  lost = false;
  // g++ 12 destroys a lambda given in the co_await expression itself twice, so one that owns
  // something (the operation's shared pointer) is made into a named awaiter first.
  auto loaded = engine::Until([op] { return op->isDone; });
  co_await loaded;
}

}  // namespace golf
