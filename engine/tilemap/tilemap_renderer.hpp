#pragma once

#include <vector>

#include "engine/render/render_system.hpp"

namespace engine {

class Tilemap;

/// Draws the Tilemap on its object with the tile set's brushes: each painted cell draws the
/// layers its brush picks from its neighbours (auto-tiling), clipped to the camera's view.
class TilemapRenderer : public Renderable {
 public:
  TilemapRenderer();
  Color color = Color::White();
  void Draw(RenderContext& context) override;
  /// Re-resolves every cell now (Tilemap::Rebuild calls it through the version).
  void RebuildMesh();

 private:
  struct Cell {
    int x = 0;
    int y = 0;
    std::vector<int> tiles;
  };
  std::vector<Cell> cells_;
  std::vector<TextureRef> textures_;  // per tile of the set, loaded on first draw
  uint64_t builtRebuild_ = ~0ull;
  uint64_t builtVersion_ = ~0ull;
  const void* builtSet_ = nullptr;
};

}  // namespace engine
