#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace golf::editor_rules {

// Brushes the editor paints with.
inline constexpr uint32_t kFrameBrush = 0;   // outermost ring around a cleared map
inline constexpr uint32_t kFloorBrush = 1;   // objects stand only on floor
inline constexpr uint32_t kBorderBrush = 2;  // what the eraser paints
inline constexpr uint32_t kWaterBrush = 3;
inline constexpr uint32_t kSandBrush = 4;

inline constexpr int32_t kMinVelocity = 0;
inline constexpr int32_t kMaxVelocity = 3;

struct Cell {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const Cell&) const = default;
};

// The cell holding a world point: each coordinate truncated toward zero.
Cell CellAt(engine::Vector2 world);
constexpr int32_t CellId(Cell cell, int32_t mapHeight) { return cell.y + cell.x * mapHeight; }
constexpr engine::Vector2 CellCenter(Cell cell) {
  return {static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f};
}
// Strictly inside (0, 0)-(mapWidth, mapHeight), on the unrounded point.
constexpr bool IsInsideBuildArea(engine::Vector2 world, int32_t mapWidth, int32_t mapHeight) {
  return world.x > 0 && world.x < static_cast<float>(mapWidth) && world.y > 0 &&
         world.y < static_cast<float>(mapHeight);
}

// The brush a tap paints with the palette's selection (2 erases back to the border).
constexpr uint32_t PaintBrush(int32_t tileTypeSelected) {
  return tileTypeSelected == static_cast<int32_t>(kBorderBrush)
             ? kBorderBrush
             : static_cast<uint32_t>(tileTypeSelected);
}

// What a cleared map holds at (x, y), for x in -2..mapWidth+1 and y in -2..mapHeight+1: the
// frame brush on the outermost ring, the border brush everywhere inside it.
constexpr uint32_t ClearedBrush(int32_t x, int32_t y, int32_t mapWidth, int32_t mapHeight) {
  const bool outer = x == -2 || x == mapWidth + 1 || y == -2 || y == mapHeight + 1;
  return outer ? kFrameBrush : kBorderBrush;
}

// Par and chances (the stroke limit) move together so that 1 <= par <= maxStrokes.
struct ParChances {
  int32_t par = 3;
  int32_t maxStrokes = 3;
  constexpr bool operator==(const ParChances&) const = default;
};
ParChances ChangePar(ParChances current, int32_t delta);
ParChances ChangeChances(ParChances current, int32_t delta);

// A speed step moved by `delta` and kept within 0..3.
int32_t StepVelocity(int32_t current, int32_t delta);

// Whether the level can be played, as the localisation term of the first problem found, or
// empty when it can: a ball, then a hole, then exactly two portals of each colour used.
std::string_view CheckLevel(bool ballCreated, bool holeCreated,
                            const std::vector<int32_t>& portalColors);

// Rotation steps of the turning placeholders (degrees, clockwise).
// Cannons and shooters keep counting (play reads the value as an angle).
constexpr int32_t NextCannonRotation(int32_t r) { return r + 90; }
constexpr int32_t NextRayRotation(int32_t r) { return r == 270 ? 0 : r + 90; }
constexpr int32_t NextQuarterTurn(int32_t r) { return r + 90 >= 360 ? 0 : r + 90; }

}  // namespace golf::editor_rules
