#pragma once

#include "engine/core/app.hpp"

namespace golf {

/// An 11 × 20 course painted with floor, border, water and sand, a ball rolling with its trail
/// and the hole: how the tile sets and sprites look in play. The course is shown in each tile
/// set in turn, two seconds each (`--frames` picks which one a screenshot catches: 30 the
/// first, 150 the second, 270 the third at the headless 60 frames per second).
void BuildArtPreviewScene(engine::Scene& scene);

}  // namespace golf
