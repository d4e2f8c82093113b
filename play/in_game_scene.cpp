/*
 * Builds the objects of the playing scene in code and registers that builder under the scene's
 * name. BuildInGameScene makes the camera and the two tilemaps first, then hands pointers to them,
 * the object templates and the effects to the scene manager, which builds the level from them
 * later. The canvas hook runs last, when all of these exist.
 */
#include "play/in_game_scene.hpp"

#include "engine/anim/curve.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_system.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/tilemap/tilemap_collider2d.hpp"
#include "engine/tilemap/tilemap_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/game_bootstrap.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/object_kinds.hpp"
#include "play/physics_content.hpp"
#include "play/play_seams.hpp"
#include "play/shake_effect.hpp"
#include "play/space_backdrop.hpp"

namespace golf {

void BuildWaterPatch(engine::GameObject& object);
void BuildSandPatch(engine::GameObject& object);

namespace {

constexpr int kCoinFxPool = 3;
constexpr int kDustFxPool = 4;

// Starts a game manager when the scene opens without one (run straight into a level).
class GameBootstrap : public engine::Component {
 public:
  GameBootstrap() { wantsUpdate = false; }
  // A manager that already runs is simply returned, so opening the scene from the menus starts no
  // second one.
  void Awake() override { EnsureGameManager(); }
};

// The level code reads this x back as the offset of the copy's objects, so tiles and objects shift
// together: 0 for the player, kOpponentOffset for the opponent.
engine::Tilemap& MakeTilemap(engine::Scene& scene, const char* name, float x) {
  auto& object = scene.CreateObject(name);
  object.transform().SetLocalPosition({x, 0, 0});
  auto& map = object.AddComponent<engine::Tilemap>();
  auto& look = object.AddComponent<engine::TilemapRenderer>();
  look.sortingOrder = drawing_order::kTilemap;
  auto& walls = object.AddComponent<engine::TilemapCollider2D>();
  walls.SetMaterial({physics_content::kWallFriction, physics_content::kWallBounciness});
  return map;
}

engine::GameObject& MakeEffect(engine::Scene& scene, const char* name,
                               engine::ParticleSettings settings, int order) {
  auto& object = scene.CreateObject(name);
  auto& fx = object.AddComponent<engine::ParticleEffect>(std::move(settings));
  fx.sortingOrder = order;
  return object;
}

// The camera moves: a quick start that overshoots a little and settles.
engine::AnimationCurve CameraCurve() {
  return engine::AnimationCurve::FromEase(engine::Ease::OutBack, 24);
}

}  // namespace

void BuildInGameScene(engine::Scene& scene) {
  scene.CreateObject("GameBootstrap").AddComponent<GameBootstrap>();

  scene.CreateObject("Backdrop").AddComponent<SpaceBackdrop>();

  // The camera hangs under this holder, and the camera moves set its local position, so a movement
  // of the holder adds to them instead of being overwritten.
  auto& shakeHolder = scene.CreateObject("CameraShake");
  shakeHolder.AddComponent<ShakeEffect>();
  auto& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.tag = "MainCamera";
  cameraObject.transform().SetParent(&shakeHolder.transform(), false);
  cameraObject.transform().SetLocalPosition({0, 0, InGameSceneManager::kCameraZ});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.orthographicSize = InGameSceneManager::kCameraHalfHeight;

  engine::Tilemap& playerMap = MakeTilemap(scene, "TileMap", 0);
  engine::Tilemap& opponentMap = MakeTilemap(scene, "TileMapOpponent", kOpponentOffset);

  auto& managerObject = scene.CreateObject("InGameSceneManager");
  auto& manager = managerObject.AddComponent<InGameSceneManager>();
  manager.tileMap = &playerMap;
  manager.tileMapOpponent = &opponentMap;
  // PlaceObjects uses an object's id as the index into this list, so its order must match the ids
  // in the level data.
  manager.objectsToInstatiate = ObjectTemplates();
  manager.water = BuildWaterPatch;
  manager.sandTile = BuildSandPatch;
  // The tag sits on the container of the sand patches; BuildLevel appends the opponent's suffix to
  // it.
  manager.sandFather = [](engine::GameObject& object) { object.tag = "Sand"; };
  manager.cameraTransform = &cameraObject.transform();
  manager.curve = CameraCurve();

  // The effects are made with the scene and handed over as fixed pools, three coin shines and four
  // dusts.
  for (int i = 0; i < kCoinFxPool; ++i)
    manager.coinShineFx.push_back(&MakeEffect(
        scene, "CoinShineFx", engine::ParticleEffect::CoinShine(), drawing_order::kSparkle));
  for (int i = 0; i < kDustFxPool; ++i)
    manager.dustFx.push_back(
        &MakeEffect(scene, "DustFx", engine::ParticleEffect::Dust(), drawing_order::kDust));
  manager.waterSplash =
      &MakeEffect(scene, "WaterSplash", engine::ParticleEffect::Splash(), drawing_order::kDust);
  manager.finalExplosion = &MakeEffect(scene, "FinalExplosion", engine::ParticleEffect::Explosion(),
                                       drawing_order::kFinalExplosion);
  auto& flash = scene.CreateObject("CanvasFlashFx");
  flash.AddComponent<engine::ScreenFlash>();
  manager.canvasFlashFx = &flash;

  // Optional: with no hook installed the scene is built without its canvas.
  if (const auto& canvas = Seams().buildInGameCanvas) canvas(scene);
}

void RegisterInGameScene(engine::App& app) {
  app.RegisterScene(InGameSceneManager::kSceneName, BuildInGameScene);
}

}  // namespace golf
