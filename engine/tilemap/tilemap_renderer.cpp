/*
 * Draws a tilemap in two stages. The cells are first resolved into lists of picture indices, which
 * are kept until the map's version, its rebuild count or its tile set changes. They are then
 * painted into one texture for the whole map, which later frames draw as a single picture; where
 * that is not possible, each cell is drawn on its own. Pictures are loaded the first time a cell
 * needs them.
 */
#include "engine/tilemap/tilemap_renderer.hpp"

#include <cmath>

#include "engine/tilemap/tilemap.hpp"

namespace engine {

namespace {
constexpr float kW = Renderer::kLogicalWidth, kH = Renderer::kLogicalHeight;
// Beyond this many pixels a side, a map draws cell by cell (an editor map zoomed far in).
constexpr int kMaxCacheSide = 4096;
}  // namespace

TilemapRenderer::TilemapRenderer() { sortingOrder = -100; }

void TilemapRenderer::RebuildMesh() {
  cells_.clear();
  // Counted before the early returns, so a texture painted from the previous cell list is
  // recognised as stale even when the new list is empty.
  ++meshBuilds_;
  Tilemap* map = GetComponent<Tilemap>();
  if (!map) return;
  builtVersion_ = map->version();
  builtRebuild_ = map->rebuildCount();
  const TileSet* set = map->tileSet().get();
  // Textures are held by tile index, so they belong to one set. The size check in Draw would miss
  // a switch between two sets with equally many pictures.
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
      // Cells whose brush gives no layers are left out, so the list can be empty although the
      // map's bounds are not.
      if (!cell.tiles.empty()) cells_.push_back(std::move(cell));
    }
  }
}

// Needs textures_ already sized to the set, which Draw sees to. A slot that stays null after
// loading is tried again on the next call.
const TextureRef& TilemapRenderer::TileTexture(Renderer& renderer, const TileSet& set, int tile) {
  TextureRef& tex = textures_[static_cast<size_t>(tile)];
  if (!tex) tex = renderer.LoadTexture(set.tiles()[static_cast<size_t>(tile)].assetPath);
  return tex;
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
  // False means the single texture cannot be used; a map with nothing to show returns true, so it
  // does not fall through to the cell loop.
  if (!DrawCached(ctx, *map, *set)) DrawCells(ctx, *map, *set);
}

void TilemapRenderer::DrawCells(RenderContext& ctx, const Tilemap& map, const TileSet& set) {
  // Cell edges snap to whole output pixels (the canvas is scaled to the window), so
  // neighbours share an edge and never leave a hairline between them.
  float scale = ctx.renderer.outputScale();
  // Written as a negation so that NaN is caught as well as zero and negative values.
  if (!(scale > 0)) scale = 1;
  auto snap = [scale](float v) { return std::round(v * scale) / scale; };
  for (const Cell& cell : cells_) {
    Vector2 a = ctx.WorldToCanvas(map.CellToWorld(cell.x, cell.y));
    Vector2 b = ctx.WorldToCanvas(map.CellToWorld(cell.x + 1, cell.y + 1));
    // World y runs up and canvas y down, so the corners are sorted before use.
    float left = snap(std::min(a.x, b.x)), right = snap(std::max(a.x, b.x));
    float top = snap(std::min(a.y, b.y)), bottom = snap(std::max(a.y, b.y));
    if (right < 0 || left > kW || bottom < 0 || top > kH) continue;
    Rect dst{left, top, right - left, bottom - top};
    for (int t : cell.tiles)
      if (const TextureRef& tex = TileTexture(ctx.renderer, set, t))
        ctx.renderer.Draw(*tex, {}, dst, 0, {}, false, false, color);
  }
}

bool TilemapRenderer::DrawCached(RenderContext& ctx, const Tilemap& map, const TileSet& set) {
  Renderer& renderer = ctx.renderer;
  if (!renderer.drawingToOutput()) return false;
  const Transform& t = map.transform();
  const Vector2 s = t.lossyScale();
  // One upright texture with a single cell size can stand only for an unrotated map scaled
  // equally, and positively, on both axes.
  if (t.rotation() != 0 || s.x != s.y || s.x <= 0) return false;
  const CellBounds b = map.cellBounds();
  if (b.empty() || cells_.empty()) return true;
  const float outScale = renderer.outputScale();
  if (!(outScale > 0)) return false;
  // At 64 pixels per unit, scale 1 and output scale 1.5 a cell takes 96 pixels: a map 30 cells
  // wide needs 2880, while one 50 wide needs 4800 and is drawn cell by cell.
  const float cellPx = ctx.pixelsPerUnit() * s.x * outScale;  // output pixels per cell
  const int texW = static_cast<int>(std::lround(b.width * cellPx));
  const int texH = static_cast<int>(std::lround(b.height * cellPx));
  if (texW <= 0 || texH <= 0 || texW > kMaxCacheSide || texH > kMaxCacheSide) return false;

  // The cell size is compared as well as the texture size, because two sizes can round to the same
  // texture: 30 cells at 40 or at 40.01 pixels both give 1200.
  if (!cache_ || cache_->width != texW || cache_->height != texH || cacheMesh_ != meshBuilds_ ||
      cacheCellPx_ != cellPx || cacheEpoch_ != renderer.targetEpoch()) {
    if (!cache_ || cache_->width != texW || cache_->height != texH)
      cache_ = renderer.CreateTarget(texW, texH);
    if (!cache_) return false;
    // Rounds the shared edge, not the cell's width, so cells meet without gaps. At 10.5 pixels the
    // edges are 0, 11 and 21, giving widths of 11 and 10.
    auto edge = [cellPx](int cells) { return std::round(cells * cellPx); };
    const bool drawn = renderer.DrawInto(*cache_, [&] {
      for (const Cell& cell : cells_) {
        const float left = edge(cell.x - b.xMin), right = edge(cell.x + 1 - b.xMin);
        // Rows are flipped: the map's top row, y = yMax - 1, starts at texture row 0.
        const float top = edge(b.yMax() - cell.y - 1), bottom = edge(b.yMax() - cell.y);
        const Rect dst{left, top, right - left, bottom - top};
        // The cell's first layer replaces the transparent start, so the layers' edges keep
        // their own alpha instead of darkening against it.
        bool first = true;
        for (int tile : cell.tiles)
          if (const TextureRef& tex = TileTexture(renderer, set, tile)) {
            // Painted in white because the tint is applied when the finished texture is drawn, so
            // a colour change needs no repainting.
            renderer.Draw(*tex, {}, dst, 0, {}, false, false, Color::White(), first);
            first = false;
          }
      }
    });
    if (!drawn) {
      cache_.reset();
      return false;
    }
    // Noted only after a successful paint; a failed one drops the texture, and the next frame
    // starts over.
    cacheMesh_ = meshBuilds_;
    cacheCellPx_ = cellPx;
    cacheEpoch_ = renderer.targetEpoch();
  }
  // The texture's top-left is the top-left corner of the map's cells, snapped to an output
  // pixel so the texture lands pixel for pixel.
  const Vector2 corner = ctx.WorldToCanvas(map.CellToWorld(b.xMin, b.yMax()));
  const Rect dst{std::round(corner.x * outScale) / outScale,
                 std::round(corner.y * outScale) / outScale, texW / outScale, texH / outScale};
  // Off the canvas there is nothing to draw, yet the map counts as handled.
  if (dst.x + dst.width < 0 || dst.x > kW || dst.y + dst.height < 0 || dst.y > kH) return true;
  renderer.Draw(*cache_, {}, dst, 0, {}, false, false, color);
  return true;
}

}  // namespace engine
