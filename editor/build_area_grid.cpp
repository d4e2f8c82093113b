/*
 * Draws the cell lines and the rim of the editor's build area, converting map corners to canvas
 * coordinates on each call, and draws nothing without an editor or a camera.
 */
#include "editor/build_area_grid.hpp"

#include <algorithm>

#include "editor/level_editor.hpp"

namespace golf {

void BuildAreaGrid::Draw(engine::RenderContext& context) {
  const LevelEditor* editor = LevelEditor::Instance;
  if (editor == nullptr || context.camera == nullptr) return;
  const int w = editor->mapWidth, h = editor->mapHeight;
  const engine::Vector2 low = context.WorldToCanvas({0, 0});
  const engine::Vector2 high =
      context.WorldToCanvas({static_cast<float>(w), static_cast<float>(h)});
  // Either corner can be the smaller one on the canvas, as its y axis may run against the map's.
  const float left = std::min(low.x, high.x), right = std::max(low.x, high.x);
  const float top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
  const float line = 2;
  // Starts at 1 and stops before `w`: a map 10 wide gets nine lines, and the outer edges are left
  // to the rim.
  for (int x = 1; x < w; ++x) {
    const float at = context.WorldToCanvas({static_cast<float>(x), 0}).x;
    context.renderer.FillRect({at - line * 0.5f, top, line, bottom - top}, lineColor);
  }
  for (int y = 1; y < h; ++y) {
    const float at = context.WorldToCanvas({0, static_cast<float>(y)}).y;
    context.renderer.FillRect({left, at - line * 0.5f, right - left, line}, lineColor);
  }
  const float rim = 4;
  context.renderer.FillRect({left - rim, top - rim, right - left + 2 * rim, rim}, rimColor);
  context.renderer.FillRect({left - rim, bottom, right - left + 2 * rim, rim}, rimColor);
  context.renderer.FillRect({left - rim, top, rim, bottom - top}, rimColor);
  context.renderer.FillRect({right, top, rim, bottom - top}, rimColor);
}

}  // namespace golf
