#pragma once

#include <cstdint>

namespace golf {

// One cell of a level's tile grid as the tilemap stores it:
// bits 0-15 tile index (0xFFFF none), 16-27 brush, 28 the tilemap's update mark,
// 29 turned 90 degrees, 30 mirrored horizontally, 31 mirrored vertically.
namespace tile_word {

inline constexpr uint32_t kEmpty = 0xFFFFFFFFu;
inline constexpr uint16_t kNoTile = 0xFFFF;

inline constexpr uint32_t kUpdateMark = 1u << 28;
inline constexpr uint32_t kRotated90 = 1u << 29;
inline constexpr uint32_t kFlipX = 1u << 30;
inline constexpr uint32_t kFlipY = 1u << 31;
inline constexpr uint32_t kFlagMask = kRotated90 | kFlipX | kFlipY;

// Brushes the game acts on; others are painted as they are.
inline constexpr uint32_t kFloorBrush = 1;
inline constexpr uint32_t kBorderBrush = 2;
inline constexpr uint32_t kWaterBrush = 3;
inline constexpr uint32_t kSandBrush = 4;

constexpr uint16_t Tile(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
constexpr uint32_t Brush(uint32_t word) { return (word >> 16) & 0xFFFu; }
constexpr uint32_t Flags(uint32_t word) { return word & kFlagMask; }
// The stored empty word, or any word that has neither brush nor tile.
constexpr bool IsEmpty(uint32_t word) {
  return word == kEmpty || (Brush(word) == 0 && Tile(word) == kNoTile);
}

// A cell with neither brush nor tile is the empty word; otherwise the update mark is cleared.
constexpr uint32_t Make(uint16_t tile, uint32_t brush, uint32_t flags = 0) {
  if (brush == 0 && tile == kNoTile) return kEmpty;
  return uint32_t{tile} | ((brush & 0xFFFu) << 16) | (flags & kFlagMask);
}

// The grid is stored column by column from the bottom-left cell.
constexpr int32_t CellIndex(int32_t x, int32_t y, int32_t mapHeight) { return y + x * mapHeight; }

}  // namespace tile_word
}  // namespace golf
