#pragma once

#include <vector>

#include "engine/render/render_system.hpp"

namespace engine {

class Tilemap;
class TileSet;

/// Draws the Tilemap on its object with the tile set's brushes: each painted cell draws the
/// layers its brush picks from its neighbours (auto-tiling), clipped to the camera's view.
/// On screen the cells are drawn once into a texture at the output's resolution and that
/// texture is drawn each frame; it is drawn again when the map, the tile set, the zoom or the
/// output scale changes. Turned or mirrored maps, maps too large for one texture and drawings
/// into other targets (thumbnails) draw cell by cell.
class TilemapRenderer : public Renderable {
 public:
  TilemapRenderer();
  Color color = Color::White();
  void Draw(RenderContext& context) override;
  /// Re-resolves every cell now (Draw does when the map changed or was told to rebuild).
  void RebuildMesh();

 private:
  struct Cell {
    int x = 0;
    int y = 0;
    std::vector<int> tiles;
  };
  void DrawCells(RenderContext& ctx, const Tilemap& map, const TileSet& set);
  bool DrawCached(RenderContext& ctx, const Tilemap& map, const TileSet& set);
  const TextureRef& TileTexture(Renderer& renderer, const TileSet& set, int tile);

  std::vector<Cell> cells_;
  std::vector<TextureRef> textures_;  // per tile of the set, loaded on first draw
  uint64_t builtRebuild_ = ~0ull;
  uint64_t builtVersion_ = ~0ull;
  const void* builtSet_ = nullptr;
  // The cells drawn into one texture, and what it was drawn for.
  TextureRef cache_;
  uint64_t cacheMesh_ = ~0ull;  // meshBuilds_ when drawn
  float cacheCellPx_ = 0;       // output pixels per cell
  uint64_t cacheEpoch_ = ~0ull;
  uint64_t meshBuilds_ = 0;
};

}  // namespace engine
