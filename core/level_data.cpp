/*
 * Converts levels to and from JSON text and looks up single tiles. FromJson accepts only a text
 * whose tile list matches its map size, while TileAt still copes with records that were filled in
 * by hand.
 */
#include "core/level_data.hpp"

#include <fmt/format.h>

#include "core/identifier.hpp"
#include "engine/tilemap/tile_word.hpp"

namespace golf {

LevelData::LevelData() : id(NewIdentifier()) {}

ParseResult<std::string> LevelData::ToJson() const { return json_io::WriteText(*this); }

ParseResult<LevelData> LevelData::FromJson(std::string_view text) {
  auto parsed = json_io::ReadText<LevelData>(text);
  if (!parsed) return parsed;
  const LevelData& level = *parsed.value;
  if (level.mapWidth < 0 || level.mapHeight < 0)
    return ParseResult<LevelData>::Fail("'mapWidth' and 'mapHeight' must not be negative");
  // Widened before multiplying: 100000 x 100000 is 10^10 cells, which would overflow 32 bits.
  const auto cells = static_cast<int64_t>(level.mapWidth) * level.mapHeight;
  if (static_cast<int64_t>(level.levelTileMapData.size()) != cells) {
    return ParseResult<LevelData>::Fail(
        fmt::format("'levelTileMapData' has {} words but the map is {} x {} ({} cells)",
                    level.levelTileMapData.size(), level.mapWidth, level.mapHeight, cells));
  }
  return parsed;
}

uint32_t LevelData::TileAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return engine::TileWord::kEmpty;
  const auto index = static_cast<size_t>(engine::TileWord::CellIndex(x, y, mapHeight));
  // The fields are public, so the list may be shorter than the map says; the index is checked
  // again here.
  return index < levelTileMapData.size() ? levelTileMapData[index] : engine::TileWord::kEmpty;
}

}  // namespace golf
