#include "core/level_data.hpp"

#include "core/identifier.hpp"
#include "engine/tilemap/tile_word.hpp"

#include <fmt/format.h>

namespace golf {

using json_io::Json;
using json_io::OrderedJson;
using json_io::ReadField;

namespace {

OrderedJson WriteObject(const ObjectData& o) {
  OrderedJson j = OrderedJson::object();
  j["_id"] = o._id;
  j["_position"] = json_io::WriteValue(o._position);
  j["rotation"] = o.rotation;
  j["isActive"] = o.isActive;
  j["color"] = o.color;
  j["velocity"] = o.velocity;
  return j;
}

OrderedJson WritePath(const std::vector<BotNode>& path) {
  OrderedJson j = OrderedJson::array();
  for (const BotNode& node : path) {
    OrderedJson n = OrderedJson::object();
    n["nodeType"] = node.nodeType;
    n["nextPos"] = json_io::WriteValue(node.nextPos);
    j.push_back(std::move(n));
  }
  return j;
}

}  // namespace

LevelData::LevelData() : id(NewIdentifier()) {}

bool LevelData::SameContent(const LevelData& o) const {
  return name == o.name && id == o.id && order == o.order && difficulty == o.difficulty &&
         par == o.par && strokes == o.strokes && mapWidth == o.mapWidth &&
         mapHeight == o.mapHeight && tileSet == o.tileSet && easyPath == o.easyPath &&
         normalPath == o.normalPath && hardPath == o.hardPath &&
         levelTileMapData == o.levelTileMapData && objectsData == o.objectsData &&
         levelThumbnail == o.levelThumbnail;
}

OrderedJson LevelData::ToJsonObject() const {
  OrderedJson j = OrderedJson::object();
  j["name"] = name;
  j["id"] = id;
  j["order"] = order;
  j["difficulty"] = difficulty;
  j["par"] = par;
  j["strokes"] = strokes;
  j["mapWidth"] = mapWidth;
  j["mapHeight"] = mapHeight;
  j["tileSet"] = tileSet;
  j["easyPath"] = WritePath(easyPath);
  j["normalPath"] = WritePath(normalPath);
  j["hardPath"] = WritePath(hardPath);
  OrderedJson tiles = OrderedJson::array();
  tiles.get_ref<OrderedJson::array_t&>().reserve(levelTileMapData.size());
  for (uint32_t word : levelTileMapData) tiles.push_back(word);
  j["levelTileMapData"] = std::move(tiles);
  OrderedJson objects = OrderedJson::array();
  for (const ObjectData& o : objectsData) objects.push_back(WriteObject(o));
  j["objectsData"] = std::move(objects);
  OrderedJson thumbnail = OrderedJson::array();
  for (uint8_t byte : levelThumbnail) thumbnail.push_back(byte);
  j["levelThumbnail"] = std::move(thumbnail);
  return j;
}

std::string LevelData::ToJson() const { return json_io::Dump(ToJsonObject()); }

ParseResult<LevelData> LevelData::FromJson(std::string_view text) {
  return json_io::ParseText<LevelData>(text, [](const Json& j) {
    LevelData level;
    ReadJson(j, "", level);
    if (level.mapWidth < 0 || level.mapHeight < 0) {
      throw json_io::ReadError("'mapWidth' and 'mapHeight' must not be negative");
    }
    const auto cells = static_cast<int64_t>(level.mapWidth) * level.mapHeight;
    if (static_cast<int64_t>(level.levelTileMapData.size()) != cells) {
      throw json_io::ReadError(
          fmt::format("'levelTileMapData' has {} words but the map is {} x {} ({} cells)",
                      level.levelTileMapData.size(), level.mapWidth, level.mapHeight, cells));
    }
    return level;
  });
}

uint32_t LevelData::TileAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return engine::TileWord::kEmpty;
  const auto index = static_cast<size_t>(engine::TileWord::CellIndex(x, y, mapHeight));
  return index < levelTileMapData.size() ? levelTileMapData[index] : engine::TileWord::kEmpty;
}

void ReadJson(const Json& j, std::string_view path, ObjectData& out) {
  ReadField(j, path, "_id", out._id);
  ReadField(j, path, "_position", out._position);
  ReadField(j, path, "rotation", out.rotation);
  ReadField(j, path, "isActive", out.isActive);
  ReadField(j, path, "color", out.color);
  ReadField(j, path, "velocity", out.velocity);
}

void ReadJson(const Json& j, std::string_view path, BotNode& out) {
  ReadField(j, path, "nodeType", out.nodeType);
  ReadField(j, path, "nextPos", out.nextPos);
}

void ReadJson(const Json& j, std::string_view path, LevelData& out) {
  ReadField(j, path, "name", out.name);
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "order", out.order);
  ReadField(j, path, "difficulty", out.difficulty);
  ReadField(j, path, "par", out.par);
  ReadField(j, path, "strokes", out.strokes);
  ReadField(j, path, "mapWidth", out.mapWidth);
  ReadField(j, path, "mapHeight", out.mapHeight);
  ReadField(j, path, "tileSet", out.tileSet);
  ReadField(j, path, "easyPath", out.easyPath);
  ReadField(j, path, "normalPath", out.normalPath);
  ReadField(j, path, "hardPath", out.hardPath);
  ReadField(j, path, "levelTileMapData", out.levelTileMapData);
  ReadField(j, path, "objectsData", out.objectsData);
  ReadField(j, path, "levelThumbnail", out.levelThumbnail);
}

}  // namespace golf
