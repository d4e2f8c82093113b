#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One picture of a tile set; drawn over a whole cell.
struct TileSetTile {
  std::string name;
  /// Asset path of the PNG, e.g. "art/tilesets/verdant/floor_a.png".
  std::string assetPath;
};

/// Which neighbour a condition looks at.
enum class TileSide { N, E, S, W, NE, NW, SE, SW };

/// One test of a layer rule; a layer is drawn when all its tests pass.
struct TileCondition {
  enum class Kind {
    Even,  // (x + y) even: checkerboard variation
    Odd,
    Open,        // the neighbour's brush is not among the brush's `joins`
    Closed,      // the neighbour's brush is among them
    NeighbourIs  // the neighbour has one of `brushes`
  };
  Kind kind = Kind::Even;
  TileSide side = TileSide::N;
  std::vector<uint32_t> brushes;
};

struct TileLayerRule {
  int tile = 0;  // index into TileSet::tiles()
  std::vector<TileCondition> conditions;
};

/// An auto-tiling brush: a cell painted with it draws every layer whose tests pass, bottom first.
struct TileBrush {
  uint32_t number = 0;
  std::string name;
  std::vector<uint32_t> joins;  // brushes that count as "same surface" (itself always does)
  std::vector<TileLayerRule> layers;
  bool Joins(uint32_t brush) const;
};

/// A world's tile set, read from "art/tilesets/<name>/tileset.json" (docs/art.md gives the
/// format): brushes, their pictures and the rules that pick the pictures from a cell's
/// neighbours. A cell draws from its brush alone; the tile index of its word is carried, not
/// drawn, and a brush the set does not list (0, the frame ring) draws nothing.
class TileSet {
 public:
  /// Loads the set named `name` from the assets folder; null with `error` set when the file is
  /// missing or malformed (the message names the file and the problem).
  static std::shared_ptr<TileSet> Load(const std::string& name, std::string* error = nullptr);
  /// The set named `name`, read once per game and shared by every tilemap that shows it; null
  /// (logged once) when it cannot be read. Its manifest is parsed once per process while the
  /// file's text stays the same.
  static std::shared_ptr<const TileSet> Shared(const std::string& name);
  /// Parses a manifest; `folder` is the asset folder its file names are relative to.
  static std::shared_ptr<TileSet> Parse(std::string_view json, const std::string& folder,
                                        std::string* error = nullptr);

  const std::string& name() const { return name_; }
  const std::string& displayName() const { return displayName_; }
  int tileSize() const { return tileSize_; }
  const std::vector<TileSetTile>& tiles() const { return tiles_; }
  const std::vector<TileBrush>& brushes() const { return brushes_; }
  const TileBrush* FindBrush(uint32_t number) const;

  /// Brush of the neighbour at (x + dx, y + dy); 0 for an empty cell.
  using NeighbourBrush = std::function<uint32_t(int dx, int dy)>;
  /// Appends the indices into tiles() to draw for a cell painted with `brush` at (x, y),
  /// bottom first.
  void Resolve(uint32_t brush, int x, int y, const NeighbourBrush& neighbour,
               std::vector<int>& out) const;

 private:
  static std::shared_ptr<TileSet> ParseNamed(std::string_view json, const std::string& name,
                                             std::string* error);
  int AddTile(const std::string& assetPath);
  std::string name_;
  std::string displayName_;
  int tileSize_ = 64;
  std::vector<TileSetTile> tiles_;
  std::vector<TileBrush> brushes_;
};

}  // namespace engine
