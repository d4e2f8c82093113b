/*
 * Turns a tile set's JSON manifest into brushes, each an ordered list of layer rules, and picks
 * the tiles that a map cell shows. Shared() looks in the running game's cache first, then reads
 * the manifest text and has it parsed through a store common to the process; Load() skips both and
 * builds a new set. Parsing rejects the whole manifest at the first error and never hands out a
 * half-filled set. Resolve() then works on the finished set alone, asking its caller for the
 * neighbouring brushes.
 */
#include "engine/tilemap/tile_set.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/parsed_files.hpp"

namespace engine {

namespace {

constexpr int kFormatVersion = 1;

// The sets a game has read, by name; a set that could not be read is kept as null, so that it is
// reported once a game.
struct TileSetCache {
  std::map<std::string, std::shared_ptr<const TileSet>, std::less<>> sets;
};

// Accepts a null `error`, so a caller that does not want the reason can leave it out.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Compares the whole text, so "ne" is not taken for "n" and an unknown side leaves `side` as it
// was.
bool ParseSide(std::string_view text, TileSide& side) {
  static const std::pair<std::string_view, TileSide> kSides[] = {
      {"n", TileSide::N},   {"e", TileSide::E},   {"s", TileSide::S},   {"w", TileSide::W},
      {"ne", TileSide::NE}, {"nw", TileSide::NW}, {"se", TileSide::SE}, {"sw", TileSide::SW}};
  for (auto& [name, value] : kSides)
    if (text == name) {
      side = value;
      return true;
    }
  return false;
}

// Reads brush numbers separated by bars, so "0|2" appends 0 and 2. An empty text or an empty part
// fails, and numbers read before the failure stay in `out`, so use it only on success.
bool ParseBrushList(std::string_view text, std::vector<uint32_t>& out) {
  while (!text.empty()) {
    size_t bar = text.find('|');
    std::string_view part = text.substr(0, bar);
    // The digit check and the limit of four digits come before stoul, which therefore can neither
    // throw nor overflow: the largest value is 9999.
    if (part.empty() || part.size() > 4 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    out.push_back(static_cast<uint32_t>(std::stoul(std::string(part))));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
    if (text.empty()) return false;  // a trailing bar
  }
  return !out.empty();
}

// "even", "odd", "open-n", "closed-e", "n:2", "w:0|2".
bool ParseCondition(std::string_view text, TileCondition& c) {
  if (text == "even") {
    c.kind = TileCondition::Kind::Even;
    return true;
  }
  if (text == "odd") {
    c.kind = TileCondition::Kind::Odd;
    return true;
  }
  for (auto [prefix, kind] : {std::pair{std::string_view("open-"), TileCondition::Kind::Open},
                              std::pair{std::string_view("closed-"), TileCondition::Kind::Closed}})
    if (text.substr(0, prefix.size()) == prefix) {
      c.kind = kind;
      return ParseSide(text.substr(prefix.size()), c.side);
    }
  // What is left must be a side, a colon and a list: "w:0|2" splits at index 1 into side W and
  // brushes 0 and 2.
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  c.kind = TileCondition::Kind::NeighbourIs;
  return ParseSide(text.substr(0, colon), c.side) &&
         ParseBrushList(text.substr(colon + 1), c.brushes);
}

// The step from a cell to its neighbour, with y growing to the north, so SE is (1, -1).
void Offset(TileSide side, int& dx, int& dy) {
  dx = dy = 0;
  switch (side) {
    case TileSide::N: dy = 1; break;
    case TileSide::S: dy = -1; break;
    case TileSide::E: dx = 1; break;
    case TileSide::W: dx = -1; break;
    case TileSide::NE:
      dx = 1;
      dy = 1;
      break;
    case TileSide::NW:
      dx = -1;
      dy = 1;
      break;
    case TileSide::SE:
      dx = 1;
      dy = -1;
      break;
    case TileSide::SW:
      dx = -1;
      dy = -1;
      break;
  }
}

// "../common/shadow_n.png" relative to "art/tilesets/verdant" → "art/tilesets/common/...".
std::string JoinAsset(const std::string& folder, const std::string& file) {
  // Works on the text of the path without touching the disk. Folding the ".." parts gives files
  // reached from different folders one spelling, which AddTile needs to recognise them as the same
  // tile.
  std::filesystem::path p = std::filesystem::path(folder) / file;
  return p.lexically_normal().generic_string();
}

}  // namespace

// A brush joins itself without being listed. The test looks at this brush's list only, so A may
// join B while B does not join A.
bool TileBrush::Joins(uint32_t brush) const {
  return brush == number || std::find(joins.begin(), joins.end(), brush) != joins.end();
}

namespace {

// The manifest of the set `name` (what Load reads), or nothing with `error` set.
std::optional<std::string> ReadManifest(const std::string& name, const std::string& file,
                                        std::string* error) {
  // The name becomes one folder in the manifest's path, so a separator or ".." would lead to a
  // different folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    Fail(error, "tile set name '" + name + "' is not a folder name");
    return std::nullopt;
  }
  if (!App::Current()) {
    Fail(error, file + ": no game is running to read it from");
    return std::nullopt;
  }
  auto text = Resources::LoadText(file);
  if (!text) Fail(error, file + ": not found");
  return text;
}

std::string ManifestFile(const std::string& name) {
  return "art/tilesets/" + name + "/tileset.json";
}

// Every game of a process shows the same few sets: each manifest is parsed once.
ParsedFiles<TileSet>& SharedSets() {
  static ParsedFiles<TileSet> sets;
  return sets;
}

}  // namespace

// Adds the manifest's path to a parse error, since Parse knows only the folder and the text.
std::shared_ptr<TileSet> TileSet::ParseNamed(std::string_view text, const std::string& name,
                                             std::string* error) {
  std::string why;
  auto set = Parse(text, "art/tilesets/" + name, &why);
  if (!set) {
    Fail(error, ManifestFile(name) + ": " + why);
    return nullptr;
  }
  set->name_ = name;
  return set;
}

std::shared_ptr<TileSet> TileSet::Load(const std::string& name, std::string* error) {
  const std::string file = ManifestFile(name);
  auto text = ReadManifest(name, file, error);
  return text ? ParseNamed(*text, name, error) : nullptr;
}

// The result is const because its holders share one object; Load gives a set of the caller's own.
std::shared_ptr<const TileSet> TileSet::Shared(const std::string& name) {
  App* app = App::Current();
  // Without a game Load fails as well, so this returns null, and nothing is logged or cached.
  if (app == nullptr) return Load(name);
  auto& sets = app->Context<TileSetCache>().sets;
  if (auto it = sets.find(name); it != sets.end()) return it->second;
  std::string error;
  const std::string file = ManifestFile(name);
  std::shared_ptr<const TileSet> set;
  if (auto text = ReadManifest(name, file, &error))
    set = SharedSets().Get(file, *text, [&](const std::string& t) {
      return std::shared_ptr<const TileSet>(ParseNamed(t, name, &error));
    });
  if (!set) Log::Error("Tile set \"{}\" could not be read: {}", name, error);
  // A null set is stored too: the next call finds it above and returns before reading or logging
  // again.
  sets.emplace(name, set);
  return set;
}

// Gives the index of the tile with this path, adding it if it is new. Brushes that use the same
// file share one entry. Layer rules store these indices, so entries must not be reordered or
// removed.
int TileSet::AddTile(const std::string& assetPath) {
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].assetPath == assetPath) return static_cast<int>(i);
  std::string stem = std::filesystem::path(assetPath).stem().string();
  tiles_.push_back({stem, assetPath});
  return static_cast<int>(tiles_.size() - 1);
}

std::shared_ptr<TileSet> TileSet::Parse(std::string_view text, const std::string& folder,
                                        std::string* error) {
  using nlohmann::json;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Fail(error, "not a JSON object");
    return nullptr;
  }
  auto set = std::make_shared<TileSet>();
  set->name_ = std::filesystem::path(folder).filename().string();
  // A manifest without a version is accepted, as is an older number; only a newer one is refused.
  if (auto v = doc.find("version"); v != doc.end()) {
    if (!v->is_number_integer()) {
      Fail(error, "'version' is not a whole number");
      return nullptr;
    }
    if (v->get<int>() > kFormatVersion) {
      Fail(error, "format version " + std::to_string(v->get<int>()) + " is newer than " +
                      std::to_string(kFormatVersion) + ", which this game reads");
      return nullptr;
    }
  }
  if (auto v = doc.find("name"); v != doc.end() && v->is_string()) set->displayName_ = *v;
  if (auto v = doc.find("tileSize"); v != doc.end()) {
    if (!v->is_number_integer() || v->get<int>() <= 0) {
      Fail(error, "'tileSize' must be a positive whole number");
      return nullptr;
    }
    set->tileSize_ = v->get<int>();
  }
  auto brushes = doc.find("brushes");
  if (brushes == doc.end() || !brushes->is_object()) {
    Fail(error, "no 'brushes' object");
    return nullptr;
  }
  for (auto& [key, b] : brushes->items()) {
    std::string where = "brush " + key;
    std::vector<uint32_t> number;
    // The list parser doubles as the number check: "7" gives one number and passes, "1|2" gives
    // two and is refused, and "4096" is over the limit of 0xFFF.
    if (!ParseBrushList(key, number) || number.size() != 1 || number[0] > 0xFFF) {
      Fail(error, where + ": the key must be a brush number 0-4095");
      return nullptr;
    }
    if (!b.is_object()) {
      Fail(error, where + " is not an object");
      return nullptr;
    }
    TileBrush brush;
    brush.number = number[0];
    if (auto v = b.find("name"); v != b.end() && v->is_string()) brush.name = *v;
    if (auto v = b.find("joins"); v != b.end()) {
      if (!v->is_array()) {
        Fail(error, where + ": 'joins' is not a list");
        return nullptr;
      }
      for (auto& j : *v) {
        if (!j.is_number_unsigned()) {
          Fail(error, where + ": 'joins' holds something that is not a brush number");
          return nullptr;
        }
        brush.joins.push_back(j.get<uint32_t>());
      }
    }
    auto tiles = b.find("tiles");
    if (tiles == b.end() || !tiles->is_object()) {
      Fail(error, where + ": no 'tiles' object");
      return nullptr;
    }
    // Maps this brush's tile keys to indices in the whole set. It starts empty for each brush, so
    // layers can name only tiles of their own brush, and two brushes may use the same key for
    // different files.
    std::vector<std::pair<std::string, int>> keys;
    for (auto& [tileKey, file] : tiles->items()) {
      if (!file.is_string()) {
        Fail(error, where + ": tile '" + tileKey + "' is not a file name");
        return nullptr;
      }
      keys.emplace_back(tileKey, set->AddTile(JoinAsset(folder, file.get<std::string>())));
    }
    auto layers = b.find("layers");
    if (layers == b.end() || !layers->is_array()) {
      Fail(error, where + ": no 'layers' list");
      return nullptr;
    }
    for (size_t i = 0; i < layers->size(); ++i) {
      const json& l = (*layers)[i];
      std::string at = where + " layer " + std::to_string(i);
      // Calling find before the object check is fine: on a JSON value that is not an object it
      // returns end() instead of throwing.
      auto tile = l.find("tile");
      if (!l.is_object() || tile == l.end() || !tile->is_string()) {
        Fail(error, at + ": no 'tile' name");
        return nullptr;
      }
      auto found = std::find_if(keys.begin(), keys.end(),
                                [&](auto& k) { return k.first == tile->get<std::string>(); });
      if (found == keys.end()) {
        Fail(error, at + ": tile '" + tile->get<std::string>() + "' is not in 'tiles'");
        return nullptr;
      }
      TileLayerRule rule;
      rule.tile = found->second;
      // A layer without "if" keeps an empty condition list and is then drawn in every cell of the
      // brush.
      if (auto cond = l.find("if"); cond != l.end()) {
        if (!cond->is_string()) {
          Fail(error, at + ": 'if' is not a text");
          return nullptr;
        }
        TileCondition c;
        if (!ParseCondition(cond->get<std::string>(), c)) {
          Fail(error, at + ": unknown condition '" + cond->get<std::string>() + "'");
          return nullptr;
        }
        rule.conditions.push_back(std::move(c));
      }
      brush.layers.push_back(std::move(rule));
    }
    set->brushes_.push_back(std::move(brush));
  }
  return set;
}

// The pointer leads into the set's own storage, so it must not outlive the set. Null means that
// the set has no such brush.
const TileBrush* TileSet::FindBrush(uint32_t number) const {
  for (const TileBrush& b : brushes_)
    if (b.number == number) return &b;
  return nullptr;
}

// Appends to `out` without clearing it, in the order of the manifest's layers. An unknown brush
// adds nothing. `neighbour` is called with offsets from the cell, not with map positions.
void TileSet::Resolve(uint32_t brushNumber, int x, int y, const NeighbourBrush& neighbour,
                      std::vector<int>& out) const {
  const TileBrush* brush = FindBrush(brushNumber);
  if (!brush) return;
  for (const TileLayerRule& rule : brush->layers) {
    bool pass = true;
    for (const TileCondition& c : rule.conditions) {
      int dx = 0, dy = 0;
      Offset(c.side, dx, dy);
      switch (c.kind) {
        // The lowest bit also works for negative positions: cell (-1, 0) sums to -1, whose lowest
        // bit is 1, so it is odd.
        case TileCondition::Kind::Even: pass = ((x + y) & 1) == 0; break;
        case TileCondition::Kind::Odd: pass = ((x + y) & 1) == 1; break;
        // Open and Closed are opposites, both judged by the joins of the brush being drawn, not by
        // those of the neighbour.
        case TileCondition::Kind::Open: pass = !brush->Joins(neighbour(dx, dy)); break;
        case TileCondition::Kind::Closed: pass = brush->Joins(neighbour(dx, dy)); break;
        case TileCondition::Kind::NeighbourIs: {
          uint32_t n = neighbour(dx, dy);
          // Compares plain numbers and ignores joins: a neighbour that joins this brush still
          // fails unless the condition lists it.
          pass = std::find(c.brushes.begin(), c.brushes.end(), n) != c.brushes.end();
          break;
        }
      }
      // All conditions must hold. Stopping here keeps a later one from overwriting the failed
      // result in `pass`.
      if (!pass) break;
    }
    if (pass) out.push_back(rule.tile);
  }
}

}  // namespace engine
