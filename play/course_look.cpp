#include "play/course_look.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "engine/tilemap/tile_word.hpp"
#include "engine/tilemap/tilemap.hpp"

namespace golf {

namespace {
namespace tw = engine::TileWord;

// kReached: open ground (floor, water, sand), where the ball rolls, or an empty cell joined to
// it; an empty cell not yet found lets the flood through; anything else is what the walls'
// collider counts as solid.
enum Ground : uint8_t { kSolid, kPassable, kReached };

Ground Classify(uint32_t word) {
  if (tw::IsEmpty(word)) return kPassable;
  const uint32_t brush = tw::Brush(word);
  return brush == tw::kFloorBrush || brush == tw::kWaterBrush || brush == tw::kSandBrush ? kReached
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
  // The painter fills exactly the block: its rows are then read as they are stored.
  const engine::CellBounds bounds = map.cellBounds();
  const uint32_t* stored =
      bounds.xMin == x0 && bounds.yMin == y0 && bounds.width == w && bounds.height == h
          ? map.words().data()
          : nullptr;
  auto word = [&](int32_t x, int32_t y) {
    return stored != nullptr
               ? stored[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
               : map.GetTileWord(x0 + x, y0 + y);
  };
  std::vector<uint8_t> ground(cells, kSolid);
  // A map holds a few words many times over: each is judged once for as long as it repeats.
  uint32_t lastWord = tw::kEmpty;
  Ground lastGround = Classify(lastWord);
  auto classifyRow = [&](uint8_t* row, auto&& read) {
    for (int32_t x = 0; x < w; ++x) {
      if (const uint32_t here = read(x); here != lastWord) {
        lastWord = here;
        lastGround = Classify(here);
      }
      row[x] = lastGround;
    }
  };
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = &ground[static_cast<size_t>(y + 1) * static_cast<size_t>(stride) + 1];
    if (stored != nullptr) {
      const uint32_t* words = stored + static_cast<size_t>(y) * static_cast<size_t>(w);
      classifyRow(row, [words](int32_t x) { return words[x]; });
    } else {
      classifyRow(row, [&](int32_t x) { return map.GetTileWord(x0 + x, y0 + y); });
    }
  }
  // The flood starts at the empty cells beside open ground and runs through empty cells.
  const std::array<ptrdiff_t, 4> steps = {1, -1, stride, -stride};
  std::vector<size_t> frontier;
  for (size_t i = static_cast<size_t>(stride); i + static_cast<size_t>(stride) < cells; ++i) {
    if (ground[i] != kPassable) continue;
    for (const ptrdiff_t d : steps)
      if (ground[static_cast<size_t>(static_cast<ptrdiff_t>(i) + d)] == kReached) {
        ground[i] = kReached;
        frontier.push_back(i);
        break;
      }
  }
  while (!frontier.empty()) {
    const size_t from = frontier.back();
    frontier.pop_back();
    for (const ptrdiff_t d : steps) {
      const size_t n = static_cast<size_t>(static_cast<ptrdiff_t>(from) + d);
      if (ground[n] != kPassable) continue;
      ground[n] = kReached;
      frontier.push_back(n);
    }
  }
  auto touchable = [&](size_t i) {
    for (const ptrdiff_t row : {-static_cast<ptrdiff_t>(stride), ptrdiff_t{0}, ptrdiff_t{stride}})
      for (ptrdiff_t d = -1; d <= 1; ++d)
        if (ground[static_cast<size_t>(static_cast<ptrdiff_t>(i) + row + d)] == kReached)
          return true;
    return false;
  };
  // Each cell is read before it is painted, and the rest read `ground`: painting in place is safe.
  for (int32_t y = 0; y < h; ++y) {
    size_t i = static_cast<size_t>(y + 1) * static_cast<size_t>(stride) + 1;
    for (int32_t x = 0; x < w; ++x, ++i) {
      if (ground[i] != kSolid) continue;
      const uint32_t here = word(x, y);
      if (tw::IsEmpty(here) || tw::Brush(here) != tw::kBorderBrush || touchable(i)) continue;
      map.SetTile(x0 + x, y0 + y, tw::Tile(here), 0, tw::Flags(here));
    }
  }
}

}  // namespace golf
