#pragma once

#include "engine/render/render_system.hpp"
#include "play/drawing_order.hpp"

namespace golf {

// Thin lines over the editor's build area, one per cell edge, and a brighter rim around it,
// so that the cell a tap lands on is plain to see.
class BuildAreaGrid : public engine::Renderable {
 public:
  static constexpr int kDrawingOrder = drawing_order::kEditorGrid;
  engine::Color lineColor{1, 1, 1, 0.10f};
  engine::Color rimColor{0.22f, 0.91f, 1, 0.55f};

  BuildAreaGrid() { sortingOrder = kDrawingOrder; }
  void Draw(engine::RenderContext& context) override;
};

}  // namespace golf
