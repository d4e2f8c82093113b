/*
 * Paints a fixed course of floor, walls, water and sand, dresses it with a backdrop, hole, flag,
 * coins and a ball, then keeps changing the tile set it is drawn with. BuildArtPreviewScene
 * creates the objects and hands plain pointers to a director component, which swaps the set, puts
 * the ball back at its start and replays the particles. The course text, the tile coordinates and
 * the sprite positions share one grid, one unit per tile with y upwards, so moving something in
 * one means checking the others.
 */
#include "app/art_preview_scene.hpp"

#include <array>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/tilemap/tilemap_collider2d.hpp"
#include "engine/tilemap/tilemap_renderer.hpp"

namespace golf {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Vector2;

// These count the playable cells only. PaintCourse adds two rings around them, so x runs from -2
// to 12 and y from -2 to 21, 15 by 24 tiles in all.
constexpr int kWidth = 11;
constexpr int kHeight = 20;
constexpr float kSecondsPerSet = 2.0f;
constexpr float kBallRadius = 0.2f;
const std::array<const char*, 3> kTileSets = {"verdant", "nebula", "lunar"};

// The course from the top row down: '.' floor, '#' wall, '~' water, ':' sand.
constexpr std::array<const char*, kHeight> kCourse = {
    "...........",  // y = 19
    "...........", "..::.......", ".:::::.....", "..:::......", "...........",
    "####.....##", "...........", ".....~~~...", "....~~~~~..",
    "....~~~~...",  // y = 9
    "...........", "..##...#...", "..##...#...", "...........", "........::.",
    ".......:::.", "...........", "...........",
    "...........",  // y = 0
};

// The text lists the top row first while y grows upwards, so the row is flipped: BrushAt(1, 16)
// reads string 20 - 1 - 16 = 3, character 1, which is ':' and gives sand. x must be 0 to 10 and y
// 0 to 19; PaintCourse asks only for cells inside both rings.
uint32_t BrushAt(int x, int y) {
  switch (kCourse[static_cast<size_t>(kHeight - 1 - y)][x]) {
    case '#': return engine::TileWord::kBorderBrush;
    case '~': return engine::TileWord::kWaterBrush;
    case ':': return engine::TileWord::kSandBrush;
    default: return engine::TileWord::kFloorBrush;
  }
}

// As the level builder paints a course: a frame ring of brush 0, the border ring, the cells.
void PaintCourse(engine::Tilemap& map) {
  for (int x = -2; x <= kWidth + 1; ++x)
    for (int y = -2; y <= kHeight + 1; ++y) {
      // The outer test has to win: the cell (-2, -1) satisfies both, and taking `inner` first
      // would put border tiles into the frame ring.
      bool outer = x == -2 || y == -2 || x == kWidth + 1 || y == kHeight + 1;
      bool inner = x == -1 || y == -1 || x == kWidth || y == kHeight;
      uint32_t brush = outer ? 0 : inner ? engine::TileWord::kBorderBrush : BrushAt(x, y);
      map.SetTile(x, y, 0, brush);
    }
  // Once, after all 360 tiles are set, not per tile.
  map.Rebuild();
}

/// Shows the course in each tile set in turn and re-launches the ball each time.
class ArtPreviewDirector : public engine::Component {
 public:
  // Filled in by BuildArtPreviewScene after the component is added. All of these must be set
  // before Start, because Show uses them without testing for null.
  engine::Tilemap* map = nullptr;
  engine::Rigidbody2D* ball = nullptr;
  engine::TrailRenderer* trail = nullptr;
  std::vector<engine::ParticleEffect*> shines;

  void Start() override { Show(0); }
  void Update() override {
    // Whole two-second turns, wrapped round the three sets: at 5 s, 5 / 2 = 2.5 is cut to 2, the
    // last set; at 6 s, 3 % 3 is 0 again.
    int index = static_cast<int>(engine::Time::time() / kSecondsPerSet) %
                static_cast<int>(kTileSets.size());
    // Only on a change of index; calling Show each frame would hold the ball at its starting
    // point.
    if (index != shown_) Show(index);
  }

 private:
  void Show(int index) {
    shown_ = index;
    std::string error;
    auto set = engine::TileSet::Load(kTileSets[static_cast<size_t>(index)], &error);
    if (!set) engine::Log::Error("Art preview: {}", error);
    map->SetTileSet(set);
    map->Rebuild();
    // A shot from the bottom left that banks off the right wall, seen a moment after it.
    ball->SetPosition({1.5f, 1.6f});
    ball->SetVelocity({27.0f, 12.5f});
    // Comes after the ball is moved, so that the trail does not draw a streak from where the last
    // shot ended to the new start.
    trail->Clear();
    for (auto* s : shines) s->Play();
  }
  // -1 is a value no index can take, so it means that nothing has been shown yet.
  int shown_ = -1;
};

// `position` is relative to `parent`, so a sprite parented to a moving object follows it, as the
// ball's shadow does. The object is returned so that callers can adjust its renderer or add
// components.
GameObject& MakeSprite(const std::string& name, const std::string& art, Vector2 position,
                       Vector2 size, int order, engine::Transform* parent = nullptr) {
  GameObject& go = engine::CreateObject(name, parent);
  go.transform().SetLocalPosition(position);
  auto& r = go.AddComponent<SpriteRenderer>(Sprite(art));
  r.size = size;
  r.sortingOrder = order;
  return go;
}

}  // namespace

void BuildArtPreviewScene(engine::Scene& scene) {
  // The in-level camera: half-height 11.7, centred on the floor.
  GameObject& cam = scene.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().SetLocalPosition({kWidth * 0.5f, kHeight * 0.5f, -10});
  auto& camera = cam.AddComponent<engine::Camera>();
  // The view is 23.4 units high and the course with its border ring 22, which leaves 0.7 above and
  // below. In a 540x960 window it is 23.4 * 540 / 960 = 13.16 wide, so the 13.5 by 24 backdrop
  // just covers it.
  camera.orthographicSize = 11.7f;
  camera.backgroundColor = Color::FromBytes(10, 7, 38);

  // Space behind the course: the backdrop fills the view, planets peek out at the edges.
  MakeSprite("Space", "art/backgrounds/space.png", {kWidth * 0.5f, kHeight * 0.5f}, {13.5f, 24.0f},
             -1000);
  // Order -990 lies between the backdrop at -1000 and the tiles at -100, so the course hides
  // whatever part of the planets it overlaps.
  MakeSprite("Planet", "art/backgrounds/planet_ringed.png", {12.6f, 21.4f}, {4.5f, 4.5f}, -990);
  MakeSprite("Moon", "art/backgrounds/planet_small.png", {-1.6f, -1.9f}, {2.2f, 2.2f}, -990);

  GameObject& level = scene.CreateObject("Level");
  auto& map = level.AddComponent<engine::Tilemap>();
  level.AddComponent<engine::TilemapRenderer>().sortingOrder = -100;
  level.AddComponent<engine::TilemapCollider2D>().SetMaterial({0.1f, 0.75f});
  PaintCourse(map);

  // The hole and its flag, at the top right of the course.
  const Vector2 hole{8.5f, 16.5f};
  MakeSprite("Hole", "art/sprites/hole.png", hole, {0.75f, 0.75f}, 2, &level.transform());
  // Flag and coins sort by height, so that things lower on the course are drawn in front: the flag
  // gets 100 - 16 + 1 = 85, a coin at y 7.5 gets 93. Trail, shadow and ball, at 105, 110 and 120,
  // stay above them all.
  GameObject& flag =
      MakeSprite("Flag", "art/sprites/flag.png", hole + Vector2{0.05f, 0.05f}, {0.8f, 1.6f},
                 100 - static_cast<int>(hole.y) + 1, &level.transform());
  // With the pivot near the picture's bottom edge the flag stands up from the hole instead of
  // being centred on it.
  flag.GetComponent<SpriteRenderer>()->sprite.pivot = {0.31f, 0.05f};

  // Coins glinting along the way.
  std::vector<engine::ParticleEffect*> shines;
  for (Vector2 at : {Vector2{2.5f, 12.5f}, Vector2{6.5f, 7.5f}, Vector2{9.5f, 10.5f}}) {
    GameObject& coin = MakeSprite("Coin", "art/sprites/coin.png", at, {0.7f, 0.7f},
                                  100 - static_cast<int>(at.y), &level.transform());
    auto& fx = coin.AddComponent<engine::ParticleEffect>(engine::ParticleEffect::CoinShine());
    fx.settings.burst = 6;
    fx.settings.emitRate = 5;
    fx.settings.duration = 1000;
    fx.settings.speedMax = 1.0f;
    fx.settings.sizeStart = 0.35f;
    // The director keeps this address, so the coins must live as long as it does.
    shines.push_back(&fx);
  }

  // The ball: shadow, body and a trail in a club's colours.
  GameObject& ball = engine::CreateObject("Ball", &level.transform());
  ball.transform().SetLocalPosition({1.5f, 1.6f});
  auto& rb = ball.AddComponent<engine::Rigidbody2D>();
  // The launch velocity of (27, 12.5) is about 29.75 units a second. A step of 1/60 s would move
  // the ball about 0.5, more than its width of 0.4, far enough to jump past a thin edge between
  // two steps.
  rb.SetBullet(true);
  rb.SetDrag(0.6f);
  // The shadow is a child with a fixed offset, so a turning ball would swing it around.
  rb.SetFreezeRotation(true);
  ball.AddComponent<engine::CircleCollider2D>().SetRadius(kBallRadius);
  ball.GetComponent<engine::CircleCollider2D>()->SetMaterial({0.1f, 0.75f});
  // 0.4 * 64 / 54 is about 0.474: the picture is drawn that much larger so that the ball inside
  // its margin matches the 0.4 wide collider.
  const float drawn = 2 * kBallRadius * 64.0f / 54.0f;  // the picture has a margin round it
  auto& body = ball.AddComponent<SpriteRenderer>(Sprite("art/sprites/ball.png"));
  body.size = {drawn, drawn};
  body.sortingOrder = 120;
  GameObject& shadow = MakeSprite("Shadow", "art/sprites/ball_shadow.png", {0.07f, -0.08f},
                                  {drawn, drawn}, 110, &ball.transform());
  shadow.GetComponent<SpriteRenderer>()->color.a = 0.8f;
  auto& trail = ball.AddComponent<engine::TrailRenderer>();
  trail.time = 0.45f;
  trail.startWidth = 2 * kBallRadius * 0.9f;
  trail.endWidth = 0.02f;
  trail.sortingOrder = 105;
  trail.colorGradient = engine::Gradient({{0, Color::FromBytes(56, 232, 255, 230)},
                                          {0.5f, Color::FromBytes(255, 79, 216, 150)},
                                          {1, Color::FromBytes(255, 79, 216, 0)}});

  GameObject& director = scene.CreateObject("Director");
  auto& d = director.AddComponent<ArtPreviewDirector>();
  d.map = &map;
  d.ball = &rb;
  d.trail = &trail;
  d.shines = shines;
}

}  // namespace golf
