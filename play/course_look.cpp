#include "play/course_look.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "engine/tilemap/tile_word.hpp"
#include "engine/tilemap/tilemap.hpp"

namespace golf {

namespace {
namespace tw = engine::TileWord;

enum Ground : uint8_t { kSolid, kOpen, kPassable };

// Open ground (floor, water, sand) is where the ball rolls; an empty cell lets the flood
// through; anything else is what the walls' collider counts as solid.
Ground Classify(uint32_t word) {
  if (tw::IsEmpty(word)) return kPassable;
  const uint32_t brush = tw::Brush(word);
  return brush == tw::kFloorBrush || brush == tw::kWaterBrush || brush == tw::kSandBrush ? kOpen
                                                                                         : kSolid;
}
}  // namespace

void DrawOutOfReachAsSpace(engine::Tilemap& map, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // The painted block (the map and its two rings), held with one more ring of solid cells
  // around it so that no step needs a bounds check.
  const int32_t x0 = -2, y0 = -2;
  const int32_t w = width + 4, h = height + 4;
  const int32_t stride = w + 2;
  const size_t cells = static_cast<size_t>(stride) * static_cast<size_t>(h + 2);
  std::vector<uint32_t> words(cells, 0);
  std::vector<Ground> kind(cells, kSolid);
  std::vector<uint8_t> reached(cells, 0);
  for (int32_t y = 0; y < h; ++y) {
    size_t i = static_cast<size_t>(y + 1) * static_cast<size_t>(stride) + 1;
    for (int32_t x = 0; x < w; ++x, ++i) {
      const uint32_t word = map.GetTileWord(x0 + x, y0 + y);
      words[i] = word;
      kind[i] = Classify(word);
      reached[i] = kind[i] == kOpen;
    }
  }
  // From the open ground through every cell that is not solid: all open ground is reached
  // already, so only empty cells are left to find.
  const std::array<ptrdiff_t, 4> steps = {1, -1, stride, -stride};
  std::vector<size_t> frontier;
  auto spread = [&](size_t from) {
    for (const ptrdiff_t d : steps) {
      const size_t n = static_cast<size_t>(static_cast<ptrdiff_t>(from) + d);
      if (kind[n] != kPassable || reached[n]) continue;
      reached[n] = 1;
      frontier.push_back(n);
    }
  };
  for (size_t i = 0; i < cells; ++i)
    if (kind[i] == kOpen) spread(i);
  while (!frontier.empty()) {
    const size_t i = frontier.back();
    frontier.pop_back();
    spread(i);
  }
  auto touchable = [&](size_t i) {
    for (const ptrdiff_t row : {-static_cast<ptrdiff_t>(stride), ptrdiff_t{0}, ptrdiff_t{stride}})
      for (ptrdiff_t d = -1; d <= 1; ++d)
        if (reached[static_cast<size_t>(static_cast<ptrdiff_t>(i) + row + d)]) return true;
    return false;
  };
  for (int32_t y = 0; y < h; ++y) {
    size_t i = static_cast<size_t>(y + 1) * static_cast<size_t>(stride) + 1;
    for (int32_t x = 0; x < w; ++x, ++i) {
      const uint32_t word = words[i];
      if (tw::IsEmpty(word) || tw::Brush(word) != tw::kBorderBrush || touchable(i)) continue;
      map.SetTile(x0 + x, y0 + y, tw::Tile(word), 0, tw::Flags(word));
    }
  }
}

}  // namespace golf
