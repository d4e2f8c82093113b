#pragma once

#include "engine/core/math.hpp"
#include "engine/ui/rect_transform.hpp"

namespace golf {

// Elements of different parents (and different root canvases, which share one scale) meet in
// canvas units.

// Centre of the element on its canvas.
engine::Vector2 CanvasCenter(const engine::ui::RectTransform& element);
// Size of the element on its canvas, scales applied.
engine::Vector2 CanvasSize(const engine::ui::RectTransform& element);
// Moves the element so that its pivot lands on `canvasPoint`.
void PlaceAtCanvasPoint(engine::ui::RectTransform& element, engine::Vector2 canvasPoint);
// Gives the element a canvas size of `canvasSize` (its parents' scales taken out).
void SetCanvasSize(engine::ui::RectTransform& element, engine::Vector2 canvasSize);

}  // namespace golf
