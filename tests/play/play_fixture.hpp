#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/game_manager_god.hpp"
#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "menus/in_game_canvas.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/play_events.hpp"
#include "play/play_seams.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {

// A course drawn as text, top row first: '#' wall, '.' floor, '~' water, ':' sand, ' ' empty,
// 'B' the ball's start and 'H' the hole (both on floor), 'C' a coin-less floor cell kept for
// objects placed by hand.
inline LevelData Course(const std::vector<std::string>& rows, int32_t par = 3,
                        int32_t strokes = 5) {
  LevelData level;
  level.name = "Test course";
  level.par = par;
  level.strokes = strokes;
  level.mapHeight = static_cast<int32_t>(rows.size());
  level.mapWidth = static_cast<int32_t>(rows.empty() ? 0 : rows[0].size());
  level.levelTileMapData.assign(static_cast<size_t>(level.mapWidth * level.mapHeight),
                                engine::TileWord::kEmpty);
  for (int32_t row = 0; row < level.mapHeight; ++row) {
    const int32_t y = level.mapHeight - 1 - row;
    for (int32_t x = 0; x < level.mapWidth; ++x) {
      const char c = rows[static_cast<size_t>(row)][static_cast<size_t>(x)];
      uint32_t brush = 0;
      switch (c) {
        case '#': brush = engine::TileWord::kBorderBrush; break;
        case '~': brush = engine::TileWord::kWaterBrush; break;
        case ':': brush = engine::TileWord::kSandBrush; break;
        case ' ': brush = 0; break;
        default: brush = engine::TileWord::kFloorBrush; break;
      }
      level.levelTileMapData[static_cast<size_t>(
          engine::TileWord::CellIndex(x, y, level.mapHeight))] =
          brush == 0 ? engine::TileWord::kEmpty : engine::TileWord::Make(0, brush);
      if (c == 'B' || c == 'H') {
        ObjectData o;
        o._id = c == 'B' ? 0 : 1;
        o._position = {x + 0.5f, y + 0.5f};
        level.objectsData.push_back(o);
      }
    }
  }
  return level;
}

// A headless game with the shipped content whose in-game scene plays a given level, with the
// game's in-game canvas over it.
class PlayGame {
 public:
  HeadlessGame game;
  GameManagerGod* gm = nullptr;
  // Interstitials asked for, by placement.
  std::vector<std::string> interstitials;
  std::vector<PlayEvent> events;

  explicit PlayGame(engine::AppOptions options = {}, bool withCanvas = true) : game(options) {
    gm = EnsureGameManager();
    gm->currentTutorialStep(std::nullopt);
    if (withCanvas) InstallInGameCanvas();
    RegisterInGameScene(*game.app);
    Seams().showInterstitial = [this](std::string_view p) { interstitials.emplace_back(p); };
    news_ = PlayEvents().Subscribe([this](const PlayEvent& e) { events.push_back(e); });
  }

  // Plays `level` as the only level of solo world 0 (or, in battles, of versus world 0).
  void Start(const LevelData& level, GameModes mode = GameModes::ExploreMode) {
    gm->gameMode = mode;
    if (mode == GameModes::VersusMode) {
      gm->versusWorlds.at(0).Levels = {level};
      gm->WorldIndexToPlayVersusLevel = 0;
      gm->currentLevelRelative = 0;
      gm->playerData.battlesPlayed = 2;
    } else {
      gm->worlds.at(0).Levels = {level};
      gm->CurrentWorldIndex(0);
      gm->currentLevelInSequence() = 0;
    }
    game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  }

  InGameSceneManager& manager() { return *InGameSceneManager::Instance; }
  Ball& ball() { return *Ball::ball; }

  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    return game.app->StepUntil(done, static_cast<long>(seconds * 60));
  }
  void Step(long frames) { game.app->Step(frames); }

  // Until the level is built, the camera has settled and the ball can be shot.
  bool StepUntilReady() {
    return StepUntil([] {
      auto* m = InGameSceneManager::Instance;
      Ball* b = Ball::ball;
      return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
             b->canBeShooted && b->canInteract && b->ballState == Ball::BallState::Stoped;
    });
  }
  bool StepUntilStopped() {
    return StepUntil([this] { return Ball::ball != nullptr && Ball::ball->canBeShooted; });
  }

  // A shot as a release of the finger makes it.
  void Shoot(engine::Vector2 direction, float force) {
    dynamic_cast<PlayerBall&>(ball()).ShootFromRelease({gm->CurrentClub().id, direction, force});
  }

  int Count(PlayEvent::Kind kind) const {
    int n = 0;
    for (const PlayEvent& e : events) n += e.kind == kind;
    return n;
  }
  // The first event of `kind`, or null.
  const PlayEvent* First(PlayEvent::Kind kind) const {
    for (const PlayEvent& e : events)
      if (e.kind == kind) return &e;
    return nullptr;
  }

 private:
  engine::Signal<const PlayEvent&>::Subscription news_;
};

}  // namespace golf::testing
