// Tile words, the tilemap grid, tile sets and auto-tiling, and the merged tilemap collider.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/files.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/tilemap/tilemap_collider2d.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace engine;
namespace TW = engine::TileWord;
using golf::testing::HeadlessGame;

TEST(TileWords, PartsRoundTripAndTheUpdateMarkIsIgnored) {
  struct Case {
    uint32_t word;
    uint16_t tile;
    uint32_t brush;
    uint32_t flags;
    uint32_t rebuilt;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 0xFFFF, 0, 0, 0xFFFFFFFFu},  // the empty cell
      {0x00010000u, 0, 1, 0, 0x00010000u},       // tile 0, floor
      {0x10020000u, 0, 2, 0, 0x00020000u},       // update mark dropped
      {0x0FFF0007u, 7, 0xFFF, 0, 0x0FFF0007u},   // widest brush
      {0xE0030005u, 5, 3, TW::kFlagMask, 0xE0030005u},
      {0x5004FFFFu, 0xFFFF, 4, TW::kFlipX, 0x4004FFFFu},
      {0x1000FFFFu, 0xFFFF, 0, 0, 0xFFFFFFFFu},  // no brush, no tile: empty
      {0x0000FFFFu, 0xFFFF, 0, 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    EXPECT_EQ(TW::Tile(c.word), c.tile);
    EXPECT_EQ(TW::Brush(c.word), c.brush);
    EXPECT_EQ(TW::Flags(c.word), c.flags);
    EXPECT_EQ(TW::Rebuild(c.word), c.rebuilt);
    EXPECT_EQ(TW::Make(c.tile, c.brush, c.flags), c.rebuilt);
    EXPECT_EQ(TW::Rebuild(TW::Rebuild(c.word)), c.rebuilt);
  }
  EXPECT_TRUE(TW::Rotated90(TW::Make(1, 1, TW::kRotated90)));
  EXPECT_TRUE(TW::FlipY(TW::Make(1, 1, TW::kFlipY)));
  EXPECT_FALSE(TW::FlipX(TW::Make(1, 1, TW::kFlipY)));
}

TEST(TileWords, GridIsStoredColumnByColumnFromTheBottomLeft) {
  EXPECT_EQ(TW::CellIndex(2, 0, 5), 10);
  EXPECT_EQ(TW::CellIndex(0, 4, 5), 4);
  EXPECT_EQ(TW::CellIndex(3, 2, 7), 23);
}

TEST(TilemapGrid, CellsAnywhereGrowTheBoundsAndStoreRebuiltWords) {
  HeadlessGame g;
  g.Load("Map", [](Scene&) {});
  auto& map = CreateObject("map").AddComponent<Tilemap>();
  EXPECT_EQ(map.GetTileWord(0, 0), TW::kEmpty);
  map.SetTileWord(3, 4, 0x10010002u);
  map.SetTile(-2, -2, 0, 0);
  EXPECT_EQ(map.GetTileWord(3, 4), 0x00010002u);
  EXPECT_EQ(map.GetBrush(3, 4), 1u);
  EXPECT_EQ(map.GetTile(3, 4), 2u);
  EXPECT_EQ(map.GetTileWord(-2, -2), 0u);  // tile 0, brush 0 is a painted cell
  EXPECT_TRUE(map.HasTile(-2, -2));
  EXPECT_FALSE(map.HasTile(0, 0));
  CellBounds b = map.cellBounds();
  EXPECT_EQ(b.xMin, -2);
  EXPECT_EQ(b.yMin, -2);
  EXPECT_EQ(b.width, 6);
  EXPECT_EQ(b.height, 7);
  uint64_t v = map.version();
  map.SetTileWord(3, 4, 0x00010002u);  // the same word: no change
  EXPECT_EQ(map.version(), v);
  map.ClearAllTiles();
  EXPECT_EQ(map.GetTileWord(3, 4), TW::kEmpty);
  EXPECT_TRUE(map.cellBounds().empty());
  // Cleared to a range: every cell of it empty and painted in place; the range is the bounds
  // and a cell beyond it still grows them.
  map.SetTile(9, 9, 0, 1);
  v = map.version();
  map.ClearAllTiles({-1, -2, 4, 3});
  EXPECT_GT(map.version(), v);
  EXPECT_EQ(map.GetTileWord(9, 9), TW::kEmpty);
  EXPECT_EQ(map.GetTileWord(-1, -2), TW::kEmpty);
  map.SetTile(2, 0, 0, 1);
  map.SetTile(-1, -2, 5, 2);
  EXPECT_EQ(map.GetBrush(2, 0), 1u);
  EXPECT_EQ(map.GetTile(-1, -2), 5u);
  b = map.cellBounds();
  EXPECT_EQ((std::array{b.xMin, b.yMin, b.width, b.height}), (std::array{-1, -2, 4, 3}));
  map.SetTile(3, 1, 0, 1);
  b = map.cellBounds();
  EXPECT_EQ((std::array{b.xMin, b.yMin, b.width, b.height}), (std::array{-1, -2, 5, 4}));
  EXPECT_EQ(map.GetTile(-1, -2), 5u);  // kept through the growth
  map.ClearAllTiles({0, 0, 0, 3});     // an empty range clears to nothing
  EXPECT_TRUE(map.cellBounds().empty());
  // Cell and world coordinates through the map's transform (the opponent's copy is offset).
  map.transform().SetLocalPosition({40, 0});
  int x = 0, y = 0;
  map.WorldToCell({41.5f, -0.5f}, x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(map.GetCellCenterWorld(1, -1), (Vector2{41.5f, -0.5f}));
}

TEST(TileSets, ShippedSetsLoadWithFourBrushes) {
  HeadlessGame g;
  for (const char* name : {"verdant", "nebula", "lunar"}) {
    SCOPED_TRACE(name);
    std::string error;
    auto set = TileSet::Load(name, &error);
    ASSERT_NE(set, nullptr) << error;
    EXPECT_EQ(set->tileSize(), 64);
    for (uint32_t brush : {1u, 2u, 3u, 4u}) EXPECT_NE(set->FindBrush(brush), nullptr);
    EXPECT_EQ(set->FindBrush(0), nullptr);
    for (const TileSetTile& t : set->tiles())
      EXPECT_FALSE(Resources::Locate(t.assetPath).empty()) << t.assetPath;
  }
}

TEST(TileSets, MalformedManifestsAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"[1]", "not a JSON object"},
      {R"({"version": 2, "brushes": {}})", "format version 2 is newer"},
      {R"({"version": 1})", "no 'brushes' object"},
      {R"({"brushes": {"x": {}}})", "brush x: the key must be a brush number"},
      {R"({"brushes": {"1": {"layers": []}}})", "brush 1: no 'tiles' object"},
      {R"({"brushes": {"1": {"tiles": {"a": "a.png"}, "layers": [{"tile": "b"}]}}})",
       "brush 1 layer 0: tile 'b' is not in 'tiles'"},
      {R"({"brushes": {"1": {"tiles": {"a": "a.png"}, "layers": [{"tile": "a", "if": "up:2"}]}}})",
       "unknown condition 'up:2'"},
      {R"({"brushes": {"1": {"tiles": {"a": "a.png"}, "layers": [{"tile": "a", "if": "n:2|"}]}}})",
       "unknown condition 'n:2|'"},
      {R"({"tileSize": 0, "brushes": {}})", "'tileSize' must be a positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_EQ(TileSet::Parse(c.json, "art/tilesets/test", &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  HeadlessGame g;
  std::string error;
  EXPECT_EQ(TileSet::Load("../secrets", &error), nullptr);
  EXPECT_NE(error.find("not a folder name"), std::string::npos) << error;
  EXPECT_EQ(TileSet::Load("no-such-set", &error), nullptr);
  EXPECT_NE(error.find("art/tilesets/no-such-set/tileset.json: not found"), std::string::npos);
}

TEST(TileSets, EveryGameSeesTheManifestAsItIsWhenItStarts) {
  golf::testing::TempDir assets;
  const auto folder = assets.path() / "art" / "tilesets" / "test";
  std::filesystem::create_directories(folder);
  auto write = [&](const char* brush) {
    std::ofstream(folder / "tileset.json", std::ios::trunc)
        << R"({"brushes": {")" << brush
        << R"(": {"tiles": {"a": "a.png"}, "layers": [{"tile": "a"}]}}})";
  };
  auto options = golf::testing::HeadlessOptions(assets.path() / "data");
  options.assetsDir = assets.path();
  auto brushesOfANewGame = [&]() -> std::vector<uint32_t> {
    engine::App app(options);
    auto set = TileSet::Shared("test");
    if (!set) return {};
    std::vector<uint32_t> numbers;
    for (const TileBrush& b : set->brushes()) numbers.push_back(b.number);
    return numbers;
  };
  write("1");
  EXPECT_EQ(brushesOfANewGame(), std::vector<uint32_t>{1});
  EXPECT_EQ(brushesOfANewGame(), std::vector<uint32_t>{1});
  write("2");
  EXPECT_EQ(brushesOfANewGame(), std::vector<uint32_t>{2}) << "a changed file is read anew";
  std::ofstream(folder / "tileset.json", std::ios::trunc) << "{";
  EXPECT_TRUE(brushesOfANewGame().empty()) << "not the last set that could be read";
}

TEST(TileSets, CellsDrawTheLayersTheirNeighboursSelect) {
  const char* json = R"({
    "brushes": {
      "1": {"joins": [3], "tiles": {"a": "a.png", "b": "b.png", "sh": "../common/sh.png"},
            "layers": [{"tile": "a", "if": "even"}, {"tile": "b", "if": "odd"},
                       {"tile": "sh", "if": "n:0|2"}]},
      "2": {"tiles": {"block": "block.png", "edge": "edge.png", "face": "face.png"},
            "layers": [{"tile": "block"}, {"tile": "edge", "if": "open-n"},
                       {"tile": "face", "if": "open-s"}]}
    }})";
  std::string error;
  auto set = TileSet::Parse(json, "art/tilesets/test", &error);
  ASSERT_NE(set, nullptr) << error;
  auto name = [&](int t) { return set->tiles()[static_cast<size_t>(t)].name; };
  EXPECT_EQ(set->tiles()[2].assetPath, "art/tilesets/common/sh.png");
  // A map: a row of border (2) over a row of floor (1) next to water (3).
  auto brushAt = [](int x, int y) -> uint32_t {
    if (y == 1) return 2;
    if (y == 0) return x == 1 ? 3 : 1;
    return 0;
  };
  struct Case {
    int x, y;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, 0, {"a", "sh"}},                // even floor with the wall above
      {3, 0, {"b", "sh"}},                // odd floor
      {1, 0, {}},                         // water: the set has no brush 3
      {0, 1, {"block", "edge", "face"}},  // wall: open above (0) and below (floor)
      {5, 3, {}},                         // brush 0 draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    std::vector<int> out;
    set->Resolve(
        brushAt(c.x, c.y), c.x, c.y, [&](int dx, int dy) { return brushAt(c.x + dx, c.y + dy); },
        out);
    std::vector<std::string> names;
    for (int t : out) names.push_back(name(t));
    EXPECT_EQ(names, c.expected);
  }
  // Floor joins water: no shadow rule fires for a water neighbour, and the odd checker shows.
  std::vector<int> out;
  set->Resolve(
      1, 2, 1, [](int, int dy) { return dy == 1 ? 3u : 1u; }, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(name(out[0]), "b");
}

/// Paints a w × h course like the level builder: an outer ring of brush 0, an inner ring of
/// border (2) and the inside from `inside(x, y)`.
void PaintCourse(Tilemap& map, int w, int h, const std::function<uint32_t(int, int)>& inside) {
  for (int x = -2; x <= w + 1; ++x)
    for (int y = -2; y <= h + 1; ++y) {
      if (x == -2 || y == -2 || x == w + 1 || y == h + 1)
        map.SetTile(x, y, 0, 0);
      else if (x == -1 || y == -1 || x == w || y == h)
        map.SetTile(x, y, 0, 2);
      else
        map.SetTile(x, y, 0, inside(x, y));
    }
  map.Rebuild();
}

TEST(TilemapCollider, SolidCellsAreEverythingButFloorWaterAndSand) {
  HeadlessGame g;
  g.Load("Map", [](Scene&) {});
  GameObject& go = CreateObject("map");
  auto& map = go.AddComponent<Tilemap>();
  auto& collider = go.AddComponent<TilemapCollider2D>();
  // Inside: columns by brush: 1 floor, 3 water, 4 sand, 2 border, 7 another brush, then an
  // empty cell (no tile at all).
  const uint32_t brushes[] = {1, 3, 4, 2, 7, 0xFFFF};
  PaintCourse(map, 6, 1, [&](int x, int) { return brushes[x] == 0xFFFF ? 0u : brushes[x]; });
  map.SetTileWord(5, 0, TW::kEmpty);
  g.app->Step(2);
  const bool solid[] = {false, false, false, true, true, false};
  for (int x = 0; x < 6; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(TilemapCollider2D::IsSolid(map.GetTileWord(x, 0)), solid[x]);
    EXPECT_EQ(Physics2D::OverlapPoint({x + 0.5f, 0.5f}) != nullptr, solid[x]);
  }
  EXPECT_NE(Physics2D::OverlapPoint({-0.5f, 0.5f}), nullptr);  // the border ring
  EXPECT_NE(Physics2D::OverlapPoint({-1.5f, 0.5f}), nullptr);  // the outer ring (brush 0)
  EXPECT_EQ(Physics2D::OverlapPoint({-2.5f, 0.5f}), nullptr);  // nothing painted
  // A painted cell is solid after the next fixed step, or at once after Rebuild().
  map.SetTile(0, 0, 0, 2);
  g.app->Step(2);
  EXPECT_NE(Physics2D::OverlapPoint({0.5f, 0.5f}), nullptr);
  map.SetTile(1, 0, 0, 2);
  map.Rebuild();
  EXPECT_NE(Physics2D::OverlapPoint({1.5f, 0.5f}), nullptr);
  EXPECT_GT(collider.shapeCount(), 0);
  // Disabled, the collider follows nothing; enabled again it is made from the map as it is
  // then, and follows the next change at the next step.
  collider.SetEnabled(false);
  map.SetTile(2, 0, 0, 2);
  g.app->Step(2);
  EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 0.5f}), nullptr);
  collider.SetEnabled(true);
  EXPECT_NE(Physics2D::OverlapPoint({2.5f, 0.5f}), nullptr);
  map.SetTile(2, 0, 0, 1);
  g.app->Step(2);
  EXPECT_EQ(Physics2D::OverlapPoint({2.5f, 0.5f}), nullptr);
}

TEST(TilemapCollider, ThirtyByThirtyCourseNeedsFarFewerShapesThanCells) {
  HeadlessGame g;
  g.Load("Map", [](Scene&) {});
  GameObject& go = CreateObject("map");
  auto& map = go.AddComponent<Tilemap>();
  auto& collider = go.AddComponent<TilemapCollider2D>();
  // Scattered walls: bars, a block, single posts, with water and sand between them.
  auto inside = [](int x, int y) -> uint32_t {
    if (y == 10 && x >= 3 && x < 20) return 2;            // a long bar
    if (x == 24 && y >= 4 && y < 26) return 2;            // a tall bar
    if (x >= 8 && x < 12 && y >= 18 && y < 23) return 2;  // a block
    if ((x * 7 + y * 3) % 29 == 0 && y > 12) return 2;    // scattered posts
    if (x >= 14 && x < 18 && y >= 2 && y < 6) return 3;
    if (x >= 2 && x < 6 && y >= 24 && y < 28) return 4;
    return 1;
  };
  PaintCourse(map, 30, 30, inside);
  int solidCells = collider.solidCellCount();
  ASSERT_GT(solidCells, 4 * 33);  // the rings alone
  // The two rings are four boxes; each bar, the block and each post one more.
  EXPECT_LT(collider.shapeCount(), solidCells / 8);
  EXPECT_LT(collider.shapeCount(), 40);
  // Merging keeps every solid cell solid and every open cell open.
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 30; ++y) {
      bool solid = TilemapCollider2D::IsSolid(map.GetTileWord(x, y));
      ASSERT_EQ(collider.OverlapPoint({x + 0.5f, y + 0.5f}), solid) << x << "," << y;
    }
}

TEST(TilemapCollider, BallBouncesAroundACourseAndNeverLeavesIt) {
  golf::testing::TempDir dir;
  auto o = golf::testing::HeadlessOptions(dir.path());
  o.headlessFrameStep = Time::fixedDeltaTime;
  App app(o);
  app.RegisterScene("Course", [](Scene&) {});
  app.LoadSceneImmediate("Course");
  GameObject& go = CreateObject("map");
  auto& map = go.AddComponent<Tilemap>();
  go.AddComponent<TilemapCollider2D>().SetMaterial({0.1f, 0.8f});
  PaintCourse(map, 11, 20, [](int x, int y) { return (x == 5 && y > 6 && y < 13) ? 2u : 1u; });
  GameObject& ball = CreateObject("ball");
  ball.transform().SetLocalPosition({2.5f, 2.5f});
  auto& rb = ball.AddComponent<Rigidbody2D>();
  rb.SetBullet(true);
  ball.AddComponent<CircleCollider2D>().SetRadius(0.2f);
  rb.SetVelocity({30, 21});
  for (int i = 0; i < 300; ++i) {
    app.Step(1);
    Vector3 p = ball.transform().position();
    ASSERT_GT(p.x, 0.15f);
    ASSERT_LT(p.x, 10.85f);
    ASSERT_GT(p.y, 0.15f);
    ASSERT_LT(p.y, 19.85f);
    ASSERT_FALSE(p.x > 4.85f && p.x < 6.15f && p.y > 6.85f && p.y < 13.15f) << "inside the bar";
  }
}

}  // namespace

namespace {

TEST(TilemapCollider, BallSlidingAcrossASeamBetweenBoxesNeitherBumpsNorEntersAgain) {
  golf::testing::TempDir dir;
  auto o = golf::testing::HeadlessOptions(dir.path());
  o.headlessFrameStep = Time::fixedDeltaTime;
  App app(o);
  app.RegisterScene("Seam", [](Scene&) {});
  app.LoadSceneImmediate("Seam");
  GameObject& go = CreateObject("map");
  auto& map = go.AddComponent<Tilemap>();
  auto& collider = go.AddComponent<TilemapCollider2D>();
  collider.SetMaterial({0, 0});
  // Row 0 is solid from x 0 to 9 and row -1 under its left half only: the merge makes two
  // boxes whose tops meet at x = 5.
  for (int x = 0; x < 10; ++x) map.SetTile(x, 0, 0, 2);
  for (int x = 0; x < 5; ++x) map.SetTile(x, -1, 0, 2);
  map.Rebuild();
  ASSERT_EQ(collider.shapeCount(), 2);

  class Hits : public Component {
   public:
    int hits = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++hits; }
  };
  GameObject& ball = CreateObject("ball");
  ball.transform().SetLocalPosition({1, 1.26f});
  auto& rb = ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>().SetRadius(0.25f);
  ball.GetComponent<Collider2D>()->SetMaterial({0, 0});
  auto& hits = ball.AddComponent<Hits>();
  for (int i = 0; i < 80; ++i) {
    rb.SetVelocity({5, std::min(rb.velocity().y, 0.0f) - 0.3f});  // pressed onto the top
    app.Step(1);
    ASSERT_LT(std::fabs(ball.transform().position().y - 1.25f), 0.02f) << "step " << i;
  }
  EXPECT_GT(ball.transform().position().x, 8.0f);
  EXPECT_EQ(hits.hits, 1);
}

}  // namespace
