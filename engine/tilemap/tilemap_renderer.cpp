#include "engine/tilemap/tilemap_renderer.hpp"

#include <cmath>

#include "engine/tilemap/tilemap.hpp"

namespace engine {

TilemapRenderer::TilemapRenderer() { sortingOrder = -100; }

void TilemapRenderer::RebuildMesh() {
  cells_.clear();
  Tilemap* map = GetComponent<Tilemap>();
  if (!map) return;
  builtVersion_ = map->version();
  builtRebuild_ = map->rebuildCount();
  const TileSet* set = map->tileSet().get();
  if (builtSet_ != set) textures_.clear();
  builtSet_ = set;
  if (!set) return;
  CellBounds b = map->cellBounds();
  for (int y = b.yMin; y < b.yMax(); ++y) {
    for (int x = b.xMin; x < b.xMax(); ++x) {
      uint32_t word = map->GetTileWord(x, y);
      if (TileWord::IsEmpty(word)) continue;
      Cell cell{x, y, {}};
      set->Resolve(
          TileWord::Brush(word), x, y,
          [&](int dx, int dy) { return map->GetBrush(x + dx, y + dy); }, cell.tiles);
      if (!cell.tiles.empty()) cells_.push_back(std::move(cell));
    }
  }
}

void TilemapRenderer::Draw(RenderContext& ctx) {
  Tilemap* map = GetComponent<Tilemap>();
  if (!map || !ctx.camera) return;
  if (map->version() != builtVersion_ || map->rebuildCount() != builtRebuild_ ||
      map->tileSet().get() != builtSet_)
    RebuildMesh();
  const TileSet* set = map->tileSet().get();
  if (!set) return;
  if (textures_.size() != set->tiles().size()) textures_.assign(set->tiles().size(), nullptr);
  constexpr float kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;
  // Cell edges snap to whole output pixels (the canvas is scaled to the window), so
  // neighbours share an edge and never leave a hairline between them.
  float scale = std::min(ctx.renderer.outputWidth() / kW, ctx.renderer.outputHeight() / kH);
  if (!(scale > 0)) scale = 1;
  auto snap = [scale](float v) { return std::round(v * scale) / scale; };
  for (const Cell& cell : cells_) {
    Vector2 a = ctx.WorldToCanvas(map->CellToWorld(cell.x, cell.y));
    Vector2 b = ctx.WorldToCanvas(map->CellToWorld(cell.x + 1, cell.y + 1));
    float left = snap(std::min(a.x, b.x)), right = snap(std::max(a.x, b.x));
    float top = snap(std::min(a.y, b.y)), bottom = snap(std::max(a.y, b.y));
    if (right < 0 || left > kW || bottom < 0 || top > kH) continue;
    Rect dst{left, top, right - left, bottom - top};
    for (int t : cell.tiles) {
      TextureRef& tex = textures_[static_cast<size_t>(t)];
      if (!tex) tex = ctx.renderer.LoadTexture(set->tiles()[static_cast<size_t>(t)].assetPath);
      if (tex) ctx.renderer.Draw(*tex, {}, dst, 0, {}, false, false, color);
    }
  }
}

}  // namespace engine
