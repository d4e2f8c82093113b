#pragma once

#include "engine/core/scene.hpp"

namespace golf {

/// Every UI control on one screen, in the game's look (`golf --scene ui-preview`).
void BuildUiPreviewScene(engine::Scene& scene);

}  // namespace golf
