#pragma once

#include "engine/core/app.hpp"

namespace golf {

/// A starry title card; the first scene until the menus exist, and a cheap scene for
/// headless frame runs.
void BuildSplashScene(engine::Scene& scene);

}  // namespace golf
