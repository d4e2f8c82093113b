/*
 * Turns the solid cells of a tilemap into box polygons, merging neighbours greedily so that each
 * solid cell ends up in exactly one box. The map's version decides when this is done again: both
 * the check before a physics step and the map's own Rebuild end in the same comparison with the
 * version last built.
 */
#include "engine/tilemap/tilemap_collider2d.hpp"

#include <box2d/box2d.h>

#include <vector>

#include "engine/tilemap/tilemap.hpp"

namespace engine {

TilemapCollider2D::TilemapCollider2D() { wantsUpdate = false; }

// Brushes are solid unless listed here, so a newly added brush blocks until it is excluded. A word
// with a tile but brush 0 is solid too.
bool TilemapCollider2D::IsSolid(uint32_t word) {
  if (TileWord::IsEmpty(word)) return false;
  uint32_t brush = TileWord::Brush(word);
  return brush != TileWord::kFloorBrush && brush != TileWord::kWaterBrush &&
         brush != TileWord::kSandBrush;
}

Tilemap* TilemapCollider2D::tilemap() const {
  // The lookup is repeated only when the hierarchy version moves; a missing map is remembered as
  // null in the same way.
  if (const uint64_t version = HierarchyVersion(); version != tilemapVersion_) {
    tilemap_ = GetComponent<Tilemap>();
    tilemapVersion_ = version;
  }
  return tilemap_;
}

int TilemapCollider2D::solidCellCount() const {
  Tilemap* map = tilemap();
  if (!map) return 0;
  CellBounds b = map->cellBounds();
  int n = 0;
  for (int y = b.yMin; y < b.yMax(); ++y)
    for (int x = b.xMin; x < b.xMax(); ++x) n += IsSolid(map->GetTileWord(x, y)) ? 1 : 0;
  return n;
}

void TilemapCollider2D::OnEnable() {
  Collider2D::OnEnable();
  CallBeforeEachStep(true);
}

void TilemapCollider2D::OnDisable() {
  CallBeforeEachStep(false);
  Collider2D::OnDisable();
}

void TilemapCollider2D::OnDestroy() {
  CallBeforeEachStep(false);
  Collider2D::OnDestroy();
}

void TilemapCollider2D::RefreshIfChanged() {
  // While the collider is inactive the built version stays behind, so the change is still noticed
  // at the first check after it becomes active.
  if (Tilemap* map = tilemap(); map && map->version() != builtVersion_ && isActiveAndEnabled())
    Refresh();
}

void TilemapCollider2D::BuildShapes(const BodySpace& space, ShapeSink& sink) const {
  Tilemap* map = tilemap();
  if (!map) return;
  // Recorded before the return for empty bounds, so a cleared map counts as built and is not
  // refreshed again at the next check.
  builtVersion_ = map->version();
  CellBounds b = map->cellBounds();
  if (b.empty()) return;
  const int w = b.width, h = b.height;
  // Holds 1 for a solid cell that no box has covered yet, and 0 for the rest.
  std::vector<uint8_t> open(static_cast<size_t>(w) * static_cast<size_t>(h));
  // A map holds a few words many times over: each is judged once for as long as it repeats.
  uint32_t lastWord = TileWord::kEmpty;
  bool lastSolid = IsSolid(lastWord);
  // The map's words are stored row by row over its bounds, as `open` is laid out.
  const std::vector<uint32_t>& words = map->words();
  for (size_t i = 0; i < open.size(); ++i) {
    if (words[i] != lastWord) {
      lastWord = words[i];
      lastSolid = IsSolid(lastWord);
    }
    open[i] = lastSolid;
  }
  auto at = [&](int x, int y) -> uint8_t& { return open[static_cast<size_t>(y * w + x)]; };
  Vector2 o = offset();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!at(x, y)) continue;
      int runEnd = x;
      while (runEnd < w && at(runEnd, y)) ++runEnd;
      int top = y + 1;
      while (top < h) {
        bool full = true;
        // A row joins the box only if it is solid across the whole run. With x 0..2 solid in row 0
        // and only x 0 in row 1, the result is a 3×1 box and a 1×1 box.
        for (int i = x; i < runEnd && full; ++i) full = at(i, top) != 0;
        if (!full) break;
        ++top;
      }
      // Cleared so that the scan of the rows above does not box these cells a second time.
      for (int yy = y; yy < top; ++yy)
        for (int xx = x; xx < runEnd; ++xx) at(xx, yy) = 0;
      float x0 = float(b.xMin + x), x1 = float(b.xMin + runEnd);
      float y0 = float(b.yMin + y), y1 = float(b.yMin + top);
      b2Vec2 v[4];
      Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (int i = 0; i < 4; ++i) {
        Vector2 p = space.Map(o + corners[i]);
        v[i].Set(p.x, p.y);
      }
      b2PolygonShape box;
      box.Set(v, 4);
      sink.Add(box);
      // The loop's own increment then lands on runEnd, the first cell after the run.
      x = runEnd - 1;
    }
  }
}

}  // namespace engine
