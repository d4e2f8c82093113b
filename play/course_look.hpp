#pragma once

#include <cstdint>

namespace engine {
class Tilemap;
}

namespace golf {

// Paints the walls no ball can touch as the space around the course: a wall cell (brush 2:
// the border ring or a wall of the level) none of whose eight neighbours the ball can reach
// keeps its tile but loses its brush, so it stays solid and draws nothing. The course then
// stands in space with a rim of wall around it, and cells outside the course show the space
// they are instead of windows cut in a board. A ball reaches the open ground (floor, water,
// sand) and every cell without a tile joined to it; `width` x `height` is the level's map,
// painted with its two rings.
void DrawOutOfReachAsSpace(engine::Tilemap& map, int32_t width, int32_t height);

}  // namespace golf
