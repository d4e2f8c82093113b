#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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

  static constexpr auto Fields() {
    using R = ObjectData;
    return std::tuple{
        json_io::Field{"_id", &R::_id},           json_io::Field{"_position", &R::_position},
        json_io::Field{"rotation", &R::rotation}, json_io::Field{"isActive", &R::isActive},
        json_io::Field{"color", &R::color},       json_io::Field{"velocity", &R::velocity}};
  }
  bool operator==(const ObjectData& o) const { return json_io::SameFields(*this, o); }
};

// One node of a bot path: nodeType 0 is where the ball comes to rest after a stroke.
struct BotNode {
  int32_t nodeType = 0;
  engine::Vector2 nextPos;

  static constexpr auto Fields() {
    return std::tuple{json_io::Field{"nodeType", &BotNode::nodeType},
                      json_io::Field{"nextPos", &BotNode::nextPos}};
  }
  bool operator==(const BotNode& o) const { return json_io::SameFields(*this, o); }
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

  static constexpr auto Fields() {
    using R = LevelData;
    using json_io::Field;
    return std::tuple{Field{"name", &R::name},
                      Field{"id", &R::id},
                      Field{"order", &R::order},
                      Field{"difficulty", &R::difficulty},
                      Field{"par", &R::par},
                      Field{"strokes", &R::strokes},
                      Field{"mapWidth", &R::mapWidth},
                      Field{"mapHeight", &R::mapHeight},
                      Field{"tileSet", &R::tileSet},
                      Field{"easyPath", &R::easyPath},
                      Field{"normalPath", &R::normalPath},
                      Field{"hardPath", &R::hardPath},
                      Field{"levelTileMapData", &R::levelTileMapData},
                      Field{"objectsData", &R::objectsData},
                      Field{"levelThumbnail", &R::levelThumbnail}};
  }

  // Levels are the same level when their ids match, whatever else differs.
  bool operator==(const LevelData& other) const { return id == other.id; }
  // Every field equal, for checks that a stored copy is intact.
  bool SameContent(const LevelData& other) const { return json_io::SameFields(*this, other); }

  // Text form for logs.
  const std::string& ToString() const { return id; }

  // The level text; fails, naming the field, when a position is not a finite number.
  ParseResult<std::string> ToJson() const;
  // The record in a level text: keys by name, defaults for missing keys; the tile list must
  // fill the map. Whether the level may be played is LevelProblems' business (level_check).
  static ParseResult<LevelData> FromJson(std::string_view text);

  // Tile word of cell (x, y); the empty word outside the grid or a short list.
  uint32_t TileAt(int32_t x, int32_t y) const;
};

}  // namespace golf

template <>
struct std::hash<golf::LevelData> {
  size_t operator()(const golf::LevelData& level) const noexcept {
    return std::hash<std::string>{}(level.id);
  }
};
