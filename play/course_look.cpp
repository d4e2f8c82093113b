#include "play/course_look.hpp"

#include <vector>

#include "engine/tilemap/tile_word.hpp"
#include "engine/tilemap/tilemap.hpp"

namespace golf {

namespace {
namespace tw = engine::TileWord;

bool IsOpenGround(uint32_t word) {
  const uint32_t brush = tw::Brush(word);
  return !tw::IsEmpty(word) &&
         (brush == tw::kFloorBrush || brush == tw::kWaterBrush || brush == tw::kSandBrush);
}

// What the walls' collider counts as solid: a tile that is not open ground.
bool IsSolid(uint32_t word) { return !tw::IsEmpty(word) && !IsOpenGround(word); }
}  // namespace

void DrawOutOfReachAsSpace(engine::Tilemap& map, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // The painted block: the map and its two rings.
  const int32_t x0 = -2, y0 = -2;
  const int32_t w = width + 4, h = height + 4;
  auto index = [&](int32_t x, int32_t y) { return static_cast<size_t>((y - y0) * w + (x - x0)); };
  std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<char> reached(words.size(), 0);
  std::vector<std::pair<int32_t, int32_t>> frontier;
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) {
      const uint32_t word = map.GetTileWord(x, y);
      words[index(x, y)] = word;
      if (IsOpenGround(word)) {
        reached[index(x, y)] = 1;
        frontier.emplace_back(x, y);
      }
    }
  }
  // From the open ground through every cell that is not solid.
  while (!frontier.empty()) {
    const auto [x, y] = frontier.back();
    frontier.pop_back();
    const int32_t next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : next) {
      if (n[0] < x0 || n[0] >= x0 + w || n[1] < y0 || n[1] >= y0 + h) continue;
      const size_t i = index(n[0], n[1]);
      if (reached[i] || IsSolid(words[i])) continue;
      reached[i] = 1;
      frontier.emplace_back(n[0], n[1]);
    }
  }
  auto touchable = [&](int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < x0 || nx >= x0 + w || ny < y0 || ny >= y0 + h) continue;
        if (reached[index(nx, ny)]) return true;
      }
    return false;
  };
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) {
      const uint32_t word = words[index(x, y)];
      if (tw::IsEmpty(word) || tw::Brush(word) != tw::kBorderBrush || touchable(x, y)) continue;
      map.SetTile(x, y, tw::Tile(word), 0, tw::Flags(word));
    }
  }
}

}  // namespace golf
