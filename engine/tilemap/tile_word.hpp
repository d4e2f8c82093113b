#pragma once

#include <cstdint>

namespace engine {

/// The tilemap's 32-bit cell word: bits 0-15 tile index (0xFFFF none), 16-27 brush,
/// 28 an internal update mark (ignored on reading), 29 turned 90°, 30 mirrored
/// horizontally, 31 mirrored vertically.
namespace TileWord {

inline constexpr uint32_t kEmpty = 0xFFFFFFFFu;
inline constexpr uint16_t kNoTile = 0xFFFF;
inline constexpr uint32_t kUpdateMark = 1u << 28;
inline constexpr uint32_t kRotated90 = 1u << 29;
inline constexpr uint32_t kFlipX = 1u << 30;
inline constexpr uint32_t kFlipY = 1u << 31;
inline constexpr uint32_t kFlagMask = kRotated90 | kFlipX | kFlipY;

/// Brushes the game gives a meaning to.
inline constexpr uint32_t kFloorBrush = 1;
inline constexpr uint32_t kBorderBrush = 2;
inline constexpr uint32_t kWaterBrush = 3;
inline constexpr uint32_t kSandBrush = 4;

/// The parts of a word. The empty word 0xFFFFFFFF reads as no tile, brush 0, no flags.
struct TileData {
  uint16_t tile = kNoTile;
  uint32_t brush = 0;
  uint32_t flags = 0;
  constexpr bool operator==(const TileData&) const = default;
};

constexpr TileData Decode(uint32_t word) {
  if (word == kEmpty) return {};
  return {static_cast<uint16_t>(word & 0xFFFFu), (word >> 16) & 0xFFFu, word & kFlagMask};
}
constexpr uint16_t Tile(uint32_t word) { return Decode(word).tile; }
constexpr uint32_t Brush(uint32_t word) { return Decode(word).brush; }
constexpr uint32_t Flags(uint32_t word) { return Decode(word).flags; }
constexpr bool Rotated90(uint32_t word) { return (Flags(word) & kRotated90) != 0; }
constexpr bool FlipX(uint32_t word) { return (Flags(word) & kFlipX) != 0; }
constexpr bool FlipY(uint32_t word) { return (Flags(word) & kFlipY) != 0; }

/// The word made from its parts: brush 0 with no tile is the empty word; otherwise
/// tile | brush << 16 | the three flag bits, with the update mark cleared.
constexpr uint32_t Make(uint16_t tile, uint32_t brush, uint32_t flags = 0) {
  if (brush == 0 && tile == kNoTile) return kEmpty;
  return uint32_t{tile} | ((brush & 0xFFFu) << 16) | (flags & kFlagMask);
}
constexpr uint32_t Encode(const TileData& d) { return Make(d.tile, d.brush, d.flags); }
/// A stored word read back through its parts (drops the update mark).
constexpr uint32_t Rebuild(uint32_t word) { return Encode(Decode(word)); }
/// A cell with neither brush nor tile holds nothing.
constexpr bool IsEmpty(uint32_t word) { return Rebuild(word) == kEmpty; }

/// Levels store the grid column by column from the bottom-left cell.
constexpr int32_t CellIndex(int32_t x, int32_t y, int32_t mapHeight) { return y + x * mapHeight; }

}  // namespace TileWord

}  // namespace engine
