// The in-game scene's level construction: what each mode builds when the scene opens, the
// level's tiles and objects, and the camera moves that open and close it.
#include <algorithm>
#include <limits>

#include "core/game_manager_god.hpp"
#include "core/tutorial_step.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "play/community_play.hpp"
#include "play/course_look.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "play/space_backdrop.hpp"

namespace golf {

namespace {

// The opening move starts at this x and ends where the level's framing left the camera; the
// finishing move runs from there out to kFinishingEndX.
constexpr float kOpeningStartX = -15;
constexpr float kFinishingEndX = 30;
constexpr float kCameraSpeed = 3;  // the camera moves take a third of a second
constexpr float kBackgroundFast = 50;
constexpr float kBackgroundSlowing = 5;
constexpr float kBackgroundRest = 0.5f;

GameManagerGod* Manager() { return GameManagerGod::Instance; }

// An installed hook takes the speed in place of the backdrop; with neither present the call does
// nothing.
void SetBackgroundSpeed(float speed) {
  if (Seams().setBackgroundSpeed)
    Seams().setBackgroundSpeed(speed);
  else if (SpaceBackdrop::Instance != nullptr)
    SpaceBackdrop::Instance->scrollSpeed = speed;
}

}  // namespace

// Runs the steps in order: the tutorial's wait, the mode's level, then the closing step. An early
// return skips CloseSceneSetUp, so sceneReady_ is not set here and onScreneCreated is not
// published for a scene that was not built.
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

// `leavesScene` refers to a local of SetScene; it stays valid because SetScene awaits this routine
// to its end.
engine::Routine InGameSceneManager::RunTutorialOpening(GameManagerGod& gm, bool& leavesScene) {
  engine::Instantiate(Seams().tutorialOverlay, "TutorialOverlay");
  engine::Log::Warning("Waiting select character!");
  GameManagerGod* manager = &gm;
  co_await engine::While(
      [manager] { return manager->currentTutorialStep() == TutorialStep::ChooseAvatar; });
  auto step = gm.currentTutorialStep();
  // The step is read again after the avatar choice. On level index 4 the two waits follow each
  // other: EndSoloTraining must pass, then VersusMode. If the step is already VersusMode, the
  // first wait has nothing to wait for. With another step or level the routine ends here and the
  // level is built as usual.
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
  // A mode outside the three cases builds nothing but still counts as set up, so SetScene goes on
  // to its closing step.
  return true;
}

bool InGameSceneManager::SetSoloLevel(GameManagerGod& gm) {
  // Cleared before BuildLevel places the objects, so that nothing counted while they are set up is
  // lost.
  strokes = 0;
  coinsInScene = 0;
  collectedCoins = 0;
  PublishOpening(GameModes::ExploreMode);
  // A Community level goes before the world's sequence. The raw pointer is needed just until the
  // copy into thisLevelData below; the building and the banner then read that copy.
  const LevelData* level = CommunityLevelToPlay() != nullptr
                               ? CommunityLevelToPlay().get()
                               : gm.GetSequencedLevelData(gm.currentLevelInSequence());
  if (level == nullptr) {
    engine::Log::Error("No level {} in the current world; nothing is built",
                       gm.currentLevelInSequence());
    return false;
  }
  thisLevelData = *level;
  SetLevelMaxStrokes();
  BuildLevel(thisLevelData, false);
  // Started after BuildLevel, because the opening move takes the position that the framing gave
  // the camera as its end.
  StartRoutine(MoveCameraOpening(), "MoveCamera");
  PublishBanner(thisLevelData.strokes);
  PlaySound("gameStart");
  return true;
}

// The battle's level: the tutorial's for the first two battles, else the chosen one.
const LevelData* InGameSceneManager::BattleLevel(GameManagerGod& gm) const {
  // With 0 or 1 battles played the tutorial's level is used; from 2 on, the chosen world and level
  // indices count, and one out of range gives null, which SetBattleLevels reports.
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
  // The same level is built twice, the player's copy first. The opponent's pass returns before the
  // camera is touched, so the view stays on the player's course.
  BuildLevel(thisLevelData, false);
  BuildLevel(thisLevelData, true);
  StartRoutine(MoveCameraOpening(), "MoveCamera");
  PlaySound("gameStart");
  return true;
}

void InGameSceneManager::SetEditorScene(GameManagerGod& gm) {
  const LevelData* underTest = Seams().levelTestData ? Seams().levelTestData() : nullptr;
  // Test play takes its own path and leaves setEditorMode uncalled.
  if (gm.testingLevel) {
    SetTestLevel(gm, underTest);
    return;
  }
  if (Seams().setEditorMode) Seams().setEditorMode();
  // A map width of 0 counts as no level to show, and the editor's map is cleared instead.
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
  // In sequence play the world's level replaces the one under edit, even when the index is out of
  // range: the level is then null and the empty one below is built.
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

void InGameSceneManager::CloseSceneSetUp(GameManagerGod& /*gm*/) {
  // Set before publishing, so that subscribers already find the scene ready; the match is reset
  // after they have run.
  sceneReady_ = true;
  if (onScreneCreated.hasSubscribers()) onScreneCreated.Publish();
  if (RecordsMatch() && Seams().resetMatch) Seams().resetMatch();
}

void InGameSceneManager::PublishOpening(GameModes mode) {
  PlayEvent event;
  event.kind = PlayEvent::Kind::Opening;
  event.mode = mode;
  PublishPlayEvent(std::move(event));
}

// Name and par come from thisLevelData, so the level must have been copied there before this is
// called.
void InGameSceneManager::PublishBanner(int32_t strokesShown) {
  PlayEvent event;
  event.kind = PlayEvent::Kind::Banner;
  event.levelName = thisLevelData.name;
  event.strokes = strokesShown;
  event.par = thisLevelData.par;
  PublishPlayEvent(std::move(event));
}

// Call it after thisLevelData is set and before maxStrokes is shown. A battle replaces the level's
// own limit with kVersusMaxStrokes.
void InGameSceneManager::SetLevelMaxStrokes() {
  maxStrokes = thisLevelData.strokes;
  if (Manager() != nullptr && Manager()->gameMode == GameModes::VersusMode)
    maxStrokes = kVersusMaxStrokes;
}

// Taken from the tilemap itself, so objects land on the copy wherever the scene put that map;
// without the map it is 0.
float InGameSceneManager::OpponentOffset() const {
  return tileMapOpponent != nullptr ? tileMapOpponent->transform().position().x : 0.0f;
}

// Works column by column: writes the rings and the level's words, makes a patch for each sand and
// water cell whose template is set, and gathers the extent of the floor. `bounds` is both input
// and output: it is widened, never reset, and holds cell numbers without `offset`.
void InGameSceneManager::PaintLevel(const LevelData& level, engine::Tilemap& map, float offset,
                                    const std::string& suffix, engine::GameObject& sandContainer,
                                    float bounds[4]) {
  const int32_t w = level.mapWidth;
  const int32_t h = level.mapHeight;
  // For a level of 10 x 6 this is 14 x 10 cells, x from -2 to 11 and y from -2 to 7.
  // DrawOutOfReachAsSpace reads the stored words directly when the map's bounds are exactly this
  // block.
  map.ClearAllTiles({-2, -2, w + 4, h + 4});  // the level and its two rings
  const std::vector<uint32_t>& words = level.levelTileMapData;
  const uint32_t space = engine::TileWord::Make(0, 0);
  const uint32_t border = engine::TileWord::Make(0, engine::TileWord::kBorderBrush);
  constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  // The minimum starts above the maximum, so a level without floor cells fails the test after the
  // loop and leaves `bounds` as it came.
  int32_t floorMin[2] = {kNone, kNone}, floorMax[2] = {-kNone, -kNone};
  // Cell (3, 2) has its centre at (3.5, 2.5), or at (53.5, 2.5) with an offset of 50.
  auto centre = [offset](int32_t x, int32_t y) {
    return engine::Vector3{offset + x + 0.5f, y + 0.5f, 0};
  };
  // The cells' colliders make their shapes together when the painting ends, in the order the
  // cells were made, before the walls' (Rebuild, below).
  engine::App& app = engine::App::Get();
  app.BeginBuild();
  for (int32_t x = -2; x <= w + 1; ++x) {
    // The outer ring is space, the inner one border; the level's cells lie within.
    if (x == -2 || x == w + 1) {
      for (int32_t y = -2; y <= h + 1; ++y) map.SetTileWord(x, y, space);
      continue;
    }
    map.SetTileWord(x, -2, space);
    if (x == -1 || x == w) {
      for (int32_t y = -1; y <= h; ++y) map.SetTileWord(x, y, border);
      map.SetTileWord(x, h + 1, space);
      continue;
    }
    map.SetTileWord(x, -1, border);
    // The level's words of this column, bottom up (what TileAt reads, one cell at a time); a
    // short grid leaves the rest of the column empty.
    const size_t column = static_cast<size_t>(engine::TileWord::CellIndex(x, 0, h));
    // With h = 6 and four words left from `column`, `stored` is 4: rows 0 to 3 come from the
    // level, and rows 4 and 5 are written empty. The size is compared first because the unsigned
    // subtraction would wrap for a column past the end.
    const int32_t stored =
        column < words.size()
            ? static_cast<int32_t>(std::min(words.size() - column, static_cast<size_t>(h)))
            : 0;
    // The guard also keeps &words[column] from being formed for a column that has no words.
    if (stored > 0) map.SetColumn(x, 0, &words[column], static_cast<size_t>(stored));
    for (int32_t y = stored; y < h; ++y) map.SetTileWord(x, y, engine::TileWord::kEmpty);
    for (int32_t y = 0; y < stored; ++y) {
      switch (engine::TileWord::Brush(words[column + static_cast<size_t>(y)])) {
        case engine::TileWord::kSandBrush:
          if (sandTile)
            engine::Instantiate(sandTile, "Sand", &sandContainer.transform(), centre(x, y));
          break;
        case engine::TileWord::kWaterBrush:
          if (water) {
            auto& patch =
                engine::Instantiate(water, "Water", &placeholdersFather->transform(), centre(x, y));
            // Water has no container like the sand's, so the patch itself takes the suffix that
            // marks the opponent's copy; for the player it is empty.
            patch.tag += suffix;
          }
          break;
        case engine::TileWord::kFloorBrush:
          floorMin[0] = std::min(floorMin[0], x);
          floorMin[1] = std::min(floorMin[1], y);
          floorMax[0] = std::max(floorMax[0], x);
          floorMax[1] = std::max(floorMax[1], y);
          break;
        default: break;
      }
    }
    map.SetTileWord(x, h, border);
    map.SetTileWord(x, h + 1, space);
  }
  app.EndBuild();
  if (floorMin[0] <= floorMax[0]) {
    bounds[0] = std::min(bounds[0], static_cast<float>(floorMin[0]));
    bounds[1] = std::min(bounds[1], static_cast<float>(floorMin[1]));
    bounds[2] = std::max(bounds[2], static_cast<float>(floorMax[0]));
    bounds[3] = std::max(bounds[3], static_cast<float>(floorMax[1]));
  }
  GameManagerGod* gm = Manager();
  if (gm == nullptr || gm->gameMode != GameModes::EditorMode || gm->testingLevel)
    DrawOutOfReachAsSpace(map, w, h);  // the editor shows every cell as painted
  // Comes after the out-of-reach walls have been repainted, so that the map is rebuilt from its
  // final words.
  map.Rebuild();
}

// In play, each record becomes a real object from the templates; in the editor it becomes a
// placeholder. A record with no template or placeholder is logged and skipped, and the rest of the
// level is still built.
void InGameSceneManager::PlaceObjects(const LevelData& level, float offset,
                                      const std::string& suffix) {
  GameManagerGod* gm = Manager();
  const bool inPlay = gm == nullptr || gm->gameMode != GameModes::EditorMode || gm->testingLevel;
  for (const ObjectData& data : level.objectsData) {
    const ObjectKind* kind = FindObjectKind(data._id);
    const std::string name = kind != nullptr ? std::string(kind->name) : "Object";
    if (inPlay) {
      // The id comes from level data and is used as an index, so both ends are checked, and then
      // that the slot holds a template.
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
      // BuildLevel finds the opponent's ball by this suffixed tag.
      object.tag += suffix;
      // Read after SetObjectState, so the offset is added to whatever position the record gave: x
      // = 4.5 becomes 54.5 on a copy 50 to the right.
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
        // The placeholder just made is taken to be the father's last child, so nothing else may be
        // added under the father between the two steps.
        auto* last = placeholdersFather->transform().GetChild(
            placeholdersFather->transform().childCount() - 1);
        Seams().setPlaceholderData(last->gameObject(), data);
      }
    }
  }
}

// Builds one copy of the level: sand container, tile set, tiles, objects. It then either hands the
// opponent's ball to the replay or frames the player's course.
void InGameSceneManager::BuildLevel(const LevelData& loadedLevel, bool isOpponent) {
  engine::Tilemap* map = isOpponent ? tileMapOpponent : tileMap;
  if (map == nullptr) {
    engine::Log::Error("The in-game scene has no {} tilemap", isOpponent ? "opponent" : "player");
    return;
  }
  const float offset = isOpponent ? OpponentOffset() : 0.0f;
  const std::string suffix = isOpponent ? kRemoteSuffix : "";

  // The container hangs under placeholdersFather like the water and the objects, so ClearLevel
  // removes it with them.
  engine::GameObject& sand =
      sandFather ? engine::Instantiate(sandFather, "SandFather", &placeholdersFather->transform())
                 : engine::CreateObject("SandFather", &placeholdersFather->transform());
  sand.transform().SetPosition({0, 0, 0});
  sand.tag += suffix;

  if (GameManagerGod* gm = Manager()) {
    // A battle's course wears its own world's look.
    const WorldData& world = PlayedWorld(*gm);
    // Set before the painting; a world without a tileset name leaves the map's present one in
    // place.
    if (!world.tileset.empty()) map->SetTileSet(engine::TileSet::Shared(world.tileset));
  }

  // Starts inverted so that the first floor cell sets it. Floor from (2, 1) to (9, 5) gives {2, 1,
  // 9, 5}, and FrameCourse gets the cell centres 2.5, 1.5, 9.5 and 5.5. Without floor it stays
  // inverted, which FrameCourse recognises.
  float bounds[4] = {100, 100, 0, 0};  // min x, min y, max x, max y of the floor
  PaintLevel(loadedLevel, *map, offset, suffix, sand, bounds);
  PlaceObjects(loadedLevel, offset, suffix);

  GameManagerGod* gm = Manager();
  if (isOpponent) {
    // The search needs the objects placed and tagged, so it follows PlaceObjects. With no ball or
    // no replay hook the copy just stands there.
    engine::GameObject* remote = engine::FindWithTag(std::string("Ball") + kRemoteSuffix);
    Ball* remoteBallObject = remote != nullptr ? remote->GetComponent<Ball>() : nullptr;
    if (remoteBallObject != nullptr && Seams().showOpponentReplay)
      Seams().showOpponentReplay(*remoteBallObject,
                                 gm != nullptr ? gm->botMatchTrackingData : nullptr, offset);
    return;
  }
  const bool inPlay = gm == nullptr || gm->gameMode != GameModes::EditorMode || gm->testingLevel;
  if (inPlay)
    FrameCourse(bounds[0] + 0.5f, bounds[1] + 0.5f, bounds[2] + 0.5f, bounds[3] + 0.5f);
  else
    UpdateCamera(0, 0, static_cast<float>(loadedLevel.mapWidth),
                 static_cast<float>(loadedLevel.mapHeight));
}

void InGameSceneManager::UpdateCamera(float minX, float minY, float maxX, float maxY) {
  if (cameraTransform == nullptr) return;
  if (auto* camera = cameraTransform->gameObject().GetComponent<engine::Camera>())
    camera->orthographicSize = kCameraHalfHeight;
  // The midpoint of the range: 2.5 to 9.5 gives x = 6.
  cameraTransform->SetLocalPosition(
      {(maxX - minX) * 0.5f + minX, (maxY - minY) * 0.5f + minY, kCameraZ});
}

// Works out the camera position and zoom that fit the course into `view`, a rectangle in canvas
// units. It changes nothing itself; FrameCourse applies the result.
InGameSceneManager::CameraFrame InGameSceneManager::FrameFor(float minX, float minY, float maxX,
                                                             float maxY, const engine::Rect& view) {
  CameraFrame frame;
  frame.position = {(maxX - minX) * 0.5f + minX, (maxY - minY) * 0.5f + minY};
  // An inverted range or an empty view would lead to a meaningless or infinite scale, so the frame
  // keeps its default half height.
  if (maxX < minX || maxY < minY || view.width <= 0 || view.height <= 0) return frame;
  // The course's extent: the floor cells (their centres +- half a cell) and the rim of walls.
  const float width = maxX - minX + 1 + 2 * kCourseRim;
  const float height = maxY - minY + 1 + 2 * kCourseRim;
  // The tighter direction decides, so the course fits in both. Floor centres from 2.5 to 9.5 span
  // 8 cells, plus the rim on both sides.
  const float pixelsPerUnit = std::min(view.width / width, view.height / height);
  // kCameraHalfHeight is the lower limit: a small course is not enlarged beyond the usual zoom, a
  // large one makes the camera show more.
  frame.halfHeight = std::max(kCameraHalfHeight, kScreenHeight * 0.5f / pixelsPerUnit);
  // The course's centre goes to the view's centre, which sits off the screen's centre when the
  // display over the course is taller at one edge than at the other.
  const float scale = kScreenHeight * 0.5f / frame.halfHeight;  // canvas units per world unit
  const engine::Vector2 offset{view.x + view.width * 0.5f - kScreenWidth * 0.5f,
                               view.y + view.height * 0.5f - kScreenHeight * 0.5f};
  // The camera moves against the offset: with the view's centre 60 canvas units right of the
  // screen's and 30 units per world unit, it goes 2 to the left, and the course appears that far
  // to the right.
  frame.position = frame.position - offset / scale;
  return frame;
}

void InGameSceneManager::FrameCourse(float minX, float minY, float maxX, float maxY) {
  // Gives the plain centring and zoom, which remain in force when there is no floor to frame.
  UpdateCamera(minX, minY, maxX, maxY);
  if (cameraTransform == nullptr || maxX < minX || maxY < minY) return;
  const CameraFrame frame = FrameFor(minX, minY, maxX, maxY, courseView);
  if (auto* camera = cameraTransform->gameObject().GetComponent<engine::Camera>())
    camera->orthographicSize = frame.halfHeight;
  cameraTransform->SetLocalPosition({frame.position.x, frame.position.y, kCameraZ});
}

// Does not check cameraTransform; both callers return first when it is null.
engine::Routine InGameSceneManager::MoveCamera(engine::Vector3 start, engine::Vector3 end) {
  cameraMoving_ = true;
  SetBackgroundSpeed(kBackgroundFast);
  cameraTransform->SetLocalPosition(start);
  float t = 0;
  for (;;) {
    // Tested before the step, so the step that takes t to 1 or past it is still drawn. At 60
    // frames a second t grows by 0.05 a frame, about twenty frames in all.
    if (t >= 1) break;
    t += engine::Time::deltaTime() * kCameraSpeed;
    // The curve may go above 1, which carries the camera a little past `end` and back. Without
    // curve keys the move is linear and held at 1.
    const float k = curve.length() > 0 ? curve.Evaluate(t) : std::min(t, 1.0f);
    cameraTransform->SetLocalPosition(start + (end - start) * k);
    SetBackgroundSpeed(kBackgroundFast + (kBackgroundSlowing - kBackgroundFast) * k);
    co_await engine::NextFrame();
  }
  SetBackgroundSpeed(kBackgroundRest);
  cameraMoving_ = false;
}

engine::Routine InGameSceneManager::MoveCameraOpening() {
  if (cameraTransform == nullptr) co_return;
  // The end is wherever the camera stands now, so the course must be framed before this routine
  // starts.
  engine::Vector3 end = cameraTransform->localPosition();
  end.z = kCameraZ;
  co_await MoveCamera({kOpeningStartX, end.y, kCameraZ}, end);
}

engine::Routine InGameSceneManager::MoveCameraFinishing() {
  if (cameraTransform == nullptr) co_return;
  engine::Vector3 start = cameraTransform->localPosition();
  co_await MoveCamera(start, {kFinishingEndX, start.y, kCameraZ});
}

// Removes what both copies placed under the father; the tiles stay until PaintLevel clears them
// for the next level.
void InGameSceneManager::ClearLevel() {
  if (placeholdersFather == nullptr) return;
  for (engine::Transform* child : placeholdersFather->transform().children())
    engine::Destroy(child->gameObject());
}

}  // namespace golf
