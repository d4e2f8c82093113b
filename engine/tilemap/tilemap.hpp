#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/tilemap/tile_set.hpp"
#include "engine/tilemap/tile_word.hpp"

namespace engine {

/// Inclusive-exclusive range of cells: x in [xMin, xMin + width), y likewise.
struct CellBounds {
  int xMin = 0;
  int yMin = 0;
  int width = 0;
  int height = 0;
  int xMax() const { return xMin + width; }
  int yMax() const { return yMin + height; }
  bool Contains(int x, int y) const { return x >= xMin && x < xMax() && y >= yMin && y < yMax(); }
  bool empty() const { return width <= 0 || height <= 0; }
};

/// A grid of tile words on its object's transform. Cell (x, y) covers x..x+1, y..y+1 in the
/// object's space (one world unit per cell); any integer cell, negative ones included.
/// Words are stored rebuilt from their parts (the update mark is dropped).
class Tilemap : public Component {
 public:
  Tilemap();

  void SetTileWord(int x, int y, uint32_t word) {
    word = TileWord::Rebuild(word);
    if (!bounds_.Contains(x, y)) {
      if (word == TileWord::kEmpty) return;  // nothing to store outside the painted range
      Grow(x, y);
    }
    uint32_t& cell =
        cells_[static_cast<size_t>((y - bounds_.yMin) * bounds_.width + (x - bounds_.xMin))];
    if (cell == word) return;
    cell = word;
    ++version_;
  }
  /// The empty word for a cell never painted.
  uint32_t GetTileWord(int x, int y) const {
    if (!bounds_.Contains(x, y)) return TileWord::kEmpty;
    return cells_[static_cast<size_t>((y - bounds_.yMin) * bounds_.width + (x - bounds_.xMin))];
  }
  void SetTile(int x, int y, uint16_t tile, uint32_t brush, uint32_t flags = 0) {
    SetTileWord(x, y, TileWord::Make(tile, brush, flags));
  }
  uint16_t GetTile(int x, int y) const { return TileWord::Tile(GetTileWord(x, y)); }
  uint32_t GetBrush(int x, int y) const { return TileWord::Brush(GetTileWord(x, y)); }
  bool HasTile(int x, int y) const { return !TileWord::IsEmpty(GetTileWord(x, y)); }
  void ClearAllTiles();
  /// Clears every cell and makes `range` the painted range (each cell empty), so that a
  /// painter about to fill it stores each cell once instead of growing the map cell by cell.
  void ClearAllTiles(CellBounds range);

  /// Tells the collider to rebuild now and the renderer to rebuild before it next draws (both
  /// also catch up on their own after any change); a map that is never drawn never resolves
  /// its tiles.
  void Rebuild();

  const std::shared_ptr<const TileSet>& tileSet() const { return tileSet_; }
  void SetTileSet(std::shared_ptr<const TileSet> set);

  /// Stores `count` words up the column `x` from (x, y), as SetTileWord would one by one.
  void SetColumn(int x, int y, const uint32_t* words, size_t count);

  /// The smallest range holding every cell that has been painted (empty cells included).
  CellBounds cellBounds() const { return bounds_; }
  /// Every cell of cellBounds(), row by row from its bottom row: what GetTileWord reads, for
  /// passes over the whole map.
  const std::vector<uint32_t>& words() const { return cells_; }
  /// Grows on every change of a cell or of the tile set.
  uint64_t version() const { return version_; }
  uint64_t rebuildCount() const { return rebuilds_; }

  /// World point of the cell's bottom-left corner, and of its centre.
  Vector2 CellToWorld(int x, int y) const;
  Vector2 GetCellCenterWorld(int x, int y) const;
  /// The cell holding a world point (floor of the local coordinates).
  void WorldToCell(Vector2 world, int& x, int& y) const;

 private:
  void Grow(int x, int y);
  std::vector<uint32_t> cells_;  // row-major over bounds_
  CellBounds bounds_;
  std::shared_ptr<const TileSet> tileSet_;
  uint64_t version_ = 0;
  uint64_t rebuilds_ = 0;
};

}  // namespace engine
