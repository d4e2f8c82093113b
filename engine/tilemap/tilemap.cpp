/*
 * Keeps a map's cells as one row-major block of words over a rectangle that widens as cells
 * outside it are painted. Changes raise a version number, which the collider and the renderer
 * compare with the one they last built from, so neither has to be told what changed. The
 * conversions between cells and world points go through the object's transform.
 */
#include "engine/tilemap/tilemap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/tilemap/tilemap_collider2d.hpp"

namespace engine {

Tilemap::Tilemap() { wantsUpdate = false; }

// Widens the bounds just enough to take in (x, y). From x 0..1, y 0..1, painting (-1, 3) gives
// xMin -1, width 3, height 4, and old cell (0, 0) moves from index 0 to 1. The version is left to
// the caller, SetTileWord.
void Tilemap::Grow(int x, int y) {
  if (bounds_.Contains(x, y)) return;
  CellBounds next = bounds_;
  if (bounds_.empty()) {
    next = {x, y, 1, 1};
  } else {
    int x0 = std::min(bounds_.xMin, x), y0 = std::min(bounds_.yMin, y);
    int x1 = std::max(bounds_.xMax(), x + 1), y1 = std::max(bounds_.yMax(), y + 1);
    next = {x0, y0, x1 - x0, y1 - y0};
  }
  std::vector<uint32_t> cells(static_cast<size_t>(next.width) * static_cast<size_t>(next.height),
                              TileWord::kEmpty);
  for (int cy = bounds_.yMin; cy < bounds_.yMax(); ++cy)
    for (int cx = bounds_.xMin; cx < bounds_.xMax(); ++cx)
      cells[static_cast<size_t>((cy - next.yMin) * next.width + (cx - next.xMin))] =
          cells_[static_cast<size_t>((cy - bounds_.yMin) * bounds_.width + (cx - bounds_.xMin))];
  // Replaced only after the copy, which still reads the old cells through the old bounds.
  cells_ = std::move(cells);
  bounds_ = next;
}

void Tilemap::ClearAllTiles() {
  if (bounds_.empty()) return;
  cells_.clear();
  bounds_ = {};
  ++version_;
}

void Tilemap::ClearAllTiles(CellBounds range) {
  if (range.empty()) {
    ClearAllTiles();
    return;
  }
  cells_.assign(static_cast<size_t>(range.width) * static_cast<size_t>(range.height),
                TileWord::kEmpty);
  bounds_ = range;
  ++version_;
}

void Tilemap::SetColumn(int x, int y, const uint32_t* words, size_t count) {
  if (count == 0) return;
  const int top = y + static_cast<int>(count) - 1;
  // The bounds are a rectangle, so both ends inside means the whole column is. Otherwise
  // SetTileWord grows the map, and skips empty words outside it.
  if (!bounds_.Contains(x, y) || !bounds_.Contains(x, top)) {
    for (size_t i = 0; i < count; ++i) SetTileWord(x, y + static_cast<int>(i), words[i]);
    return;
  }
  const size_t stride = static_cast<size_t>(bounds_.width);
  uint32_t* cell =
      &cells_[static_cast<size_t>((y - bounds_.yMin) * bounds_.width + (x - bounds_.xMin))];
  bool changed = false;
  for (size_t i = 0; i < count; ++i, cell += stride) {
    const uint32_t word = TileWord::Rebuild(words[i]);
    changed |= *cell != word;
    *cell = word;
  }
  if (changed) ++version_;
}

void Tilemap::Rebuild() {
  ++rebuilds_;  // the renderer sees it before its next draw
  for (auto* c : gameObject().GetComponents<TilemapCollider2D>()) c->RefreshIfChanged();
}

void Tilemap::SetTileSet(std::shared_ptr<const TileSet> set) {
  if (set == tileSet_) return;
  tileSet_ = std::move(set);
  ++version_;
}

Vector2 Tilemap::CellToWorld(int x, int y) const {
  return transform().TransformPoint({static_cast<float>(x), static_cast<float>(y)});
}

Vector2 Tilemap::GetCellCenterWorld(int x, int y) const {
  return transform().TransformPoint({x + 0.5f, y + 0.5f});
}

void Tilemap::WorldToCell(Vector2 world, int& x, int& y) const {
  Vector2 local = transform().InverseTransformPoint(world);
  // Floor, because a bare cast rounds towards zero: local x -0.5 belongs to cell -1, not 0.
  x = static_cast<int>(std::floor(local.x));
  y = static_cast<int>(std::floor(local.y));
}

}  // namespace engine
