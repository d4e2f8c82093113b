#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "engine/core/math.hpp"

namespace golf {

// One placed object of a level. `_id` is the kind: an index into the object template table.
struct ObjectData {
  int32_t _id = 0;
  engine::Vector2 _position;  // tile units; cell (x, y) covers x..x+1, y..y+1
  int32_t rotation = 0;       // degrees, clockwise
  bool isActive = false;
  int32_t color = 0;
  int32_t velocity = 0;  // 1-based speed step; 0 keeps still

  bool operator==(const ObjectData&) const = default;
};

// One node of a bot path: nodeType 0 is where the ball comes to rest after a stroke.
struct BotNode {
  int32_t nodeType = 0;
  engine::Vector2 nextPos;

  bool operator==(const BotNode&) const = default;
};

struct LevelData {
  std::string name;
  std::string id;  // fresh 22-character identifier for a new record
  int32_t order = 0;
  int32_t difficulty = 0;
  int32_t par = 3;
  int32_t strokes = 3;
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;
  int32_t tileSet = 0;
  std::vector<BotNode> easyPath;
  std::vector<BotNode> normalPath;
  std::vector<BotNode> hardPath;
  std::vector<uint32_t> levelTileMapData;  // mapWidth * mapHeight words (engine::TileWord)
  std::vector<ObjectData> objectsData;
  std::vector<uint8_t> levelThumbnail;  // never filled; kept so the key stays in the text

  LevelData();

  // Levels are the same level when their ids match, whatever else differs.
  bool operator==(const LevelData& other) const { return id == other.id; }
  // Every field equal, for checks that a stored copy is intact.
  bool SameContent(const LevelData& other) const;

  // Text form for logs.
  const std::string& ToString() const { return id; }

  std::string ToJson() const;
  nlohmann::ordered_json ToJsonObject() const;
  static ParseResult<LevelData> FromJson(std::string_view text);

  // Tile word of cell (x, y); the empty word outside the grid or a short list.
  uint32_t TileAt(int32_t x, int32_t y) const;
};

void ReadJson(const json_io::Json& j, std::string_view path, ObjectData& out);
void ReadJson(const json_io::Json& j, std::string_view path, BotNode& out);
void ReadJson(const json_io::Json& j, std::string_view path, LevelData& out);

}  // namespace golf

template <>
struct std::hash<golf::LevelData> {
  size_t operator()(const golf::LevelData& level) const noexcept {
    return std::hash<std::string>{}(level.id);
  }
};
